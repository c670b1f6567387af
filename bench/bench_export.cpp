// One shipped sample drawn for the world outside: the cropped picture, then its SVG text or
// the layout of its PDF page (what both PDF writers draw). `make measure` times whole runs of
// `korvidex render` on a folder of 100 drawings (scripts/measure-export).

#include <benchmark/benchmark.h>

#include <memory>

#include "assets/shipped_disk.h"
#include "core/memory_image.h"
#include "tools/drawing_page.h"
#include "tools/drawing_picture.h"
#include "tools/drawing_svg.h"

namespace korvidex {
namespace {

struct Sample {
  std::unique_ptr<GlyphSets> sets = std::make_unique<GlyphSets>();
  std::unique_ptr<CellGrid> drawing = std::make_unique<CellGrid>();

  Sample() {
    sets->LoadSet(GlyphSetId::Main, [](std::span<uint16_t> set) {
      (void)ParseMemoryImage(FindShippedFile("KRV-CHR.DAE")->bytes, set);
    });
    const std::span<uint16_t> cells(reinterpret_cast<uint16_t*>(drawing->cells.data()), drawing->cells.size());
    (void)ParseMemoryImage(FindShippedFile("KRV-ART.FLT")->bytes, cells);
  }
  DrawingPicture Picture() const {
    return DrawDrawingPicture(*drawing, *sets, kLargeColumnLimit, PictureLook{PictureExtent::Crop, PictureColours::Print, "M"});
  }
};

void BM_SampleDrawingToSvg(benchmark::State& state) {
  const Sample sample;
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string svg = DrawingSvg(sample.Picture(), PixelShape::Screen, "KRV-ART.FLT");
    bytes = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["svg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SampleDrawingToSvg)->Unit(benchmark::kMicrosecond);

void BM_SampleDrawingToPdfPageLayout(benchmark::State& state) {
  const Sample sample;
  for (auto _ : state) {
    const DrawingPage page = LayOutDrawingPage(sample.Picture(), PixelShape::Screen, Paper::Letter, "KRV-ART.FLT");
    benchmark::DoNotOptimize(page.fills.data());
  }
}
BENCHMARK(BM_SampleDrawingToPdfPageLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvidex
