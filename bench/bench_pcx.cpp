// PCX encoding of a full editor screen: the image bits taken from the four-colour screen,
// the run-length items of every row and the record filler.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/screen.h"
#include "files/pcx_export.h"

namespace korvidex {
namespace {

// A screen as the editor leaves it: wide blank stretches between busy glyph cells, with all
// four colours, so that both runs and plain bytes are encoded.
Screen BusyScreen() {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics320);
  uint32_t state = 2463534242U;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < 320; ++x) {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      const bool busy_cell = ((x / 8) * 7 + (y / 8) * 3) % 5 < 2;
      if (busy_cell) screen.PlotPixel(x, y, static_cast<int>(state & 3U));
    }
  }
  return screen;
}

void BM_EncodeFullScreenPcx(benchmark::State& state) {
  const Screen screen = BusyScreen();
  size_t bytes = 0;
  for (auto _ : state) {
    const auto file = EncodePcx(screen);
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeFullScreenPcx)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvidex
