/*
 * Times two halves of printing inside this process: building the printer stream of a corrected
 * 8-strike page, and turning a stream made with the default options back into a page picture. Both
 * use the same full drawing, built before the timed loop.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "editor/editor.h"
#include "print/page_render.h"
#include "print/print_stream.h"

namespace korvidex {
namespace {

// A full large drawing of glyphs from both sets, every glyph with dots in every row.
struct FullDrawing {
  std::unique_ptr<GlyphSets> glyphs = std::make_unique<GlyphSets>();
  std::unique_ptr<CellGrid> drawing = std::make_unique<CellGrid>();
  FullDrawing() {
    // Each fill word has 8 of its 16 bits set, so glyphs of both sets carry the same number of
    // dots per row.
    glyphs->LoadSet(GlyphSetId::Main, [](std::span<uint16_t> set) { std::fill(set.begin(), set.end(), uint16_t{0x5A3C}); });
    glyphs->LoadSet(GlyphSetId::User, [](std::span<uint16_t> set) { std::fill(set.begin(), set.end(), uint16_t{0xC3A5}); });
    for (int column = 0; column < kDrawingColumns; ++column) {
      for (int row = 0; row < kDrawingRows; ++row) {
        // Codes run from 33 and stay below 8183. Row 2, column 3 gives 14 + 39 + 33 = 86.
        drawing->At(row, column) = static_cast<GlyphCode>(33 + (row * 7 + column * 13) % 8150);
      }
    }
  }
};

void BM_CorrectedStreamEightStrikes(benchmark::State& state) {
  const FullDrawing full;
  const PrintOptions options{PrintQuality::Corrected, 8, Polarity::Negative};
  // Kept outside the loop because the stream is freed at the end of each pass; the counter reports
  // the last pass, and the input is the same in all of them.
  size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> stream = BuildPrintStream(*full.glyphs, *full.drawing, kLargeColumnLimit, Settings{}, options);
    bytes = stream.size();
    benchmark::DoNotOptimize(stream.data());
  }
  state.counters["stream_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CorrectedStreamEightStrikes)->Unit(benchmark::kMillisecond);

void BM_RenderFastPrintout(benchmark::State& state) {
  const FullDrawing full;
  // Built once, ahead of the loop, so that only reading the stream and rendering the page are
  // timed.
  const std::vector<uint8_t> stream =
      BuildPrintStream(*full.glyphs, *full.drawing, kLargeColumnLimit, Settings{}, PrintOptions{});
  for (auto _ : state) {
    // A new report for each pass, so nothing carries over from the one before.
    PageReport report;
    const PagePicture picture = RenderPagePicture(ReadPrinterStream(stream, report));
    benchmark::DoNotOptimize(picture.rgb.data());
  }
}
BENCHMARK(BM_RenderFastPrintout)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvidex
