// The drawing preview of a full large drawing: 80 rows by 131 columns, every cell a glyph
// with pixels, drawn as two pixel rows per drawing row.

#include <benchmark/benchmark.h>


#include "bench/busy_editor.h"
#include "editor/editor.h"
#include "editor/editor_screen.h"
#include "editor/preview.h"

namespace korvidex {
namespace {

auto MakePreviewBench() {
  return BusyEditor([](int code, int row) { return static_cast<uint16_t>((code * 37 + row * 11) & 0x8181); },
                    [](int row, int column) { return static_cast<GlyphCode>((row * 131 + column * 7) % 8192); });
}

void BM_DrawPreviewPicture(benchmark::State& state) {
  auto bench = MakePreviewBench();
  for (auto _ : state) {
    DrawPreviewPicture(*bench.editor);
    benchmark::DoNotOptimize(bench.machine.screen.Video().data());
  }
}
BENCHMARK(BM_DrawPreviewPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvidex
