#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/screen.h"

namespace korvidex {
namespace {

// A full editor-screen redraw's worth of cell puts: 1000 byte-aligned 8 x 8 blocks.
void BM_PutImageThousandAlignedCells(benchmark::State& state) {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics320);
  std::array<uint16_t, 10> cell = {16, 8, 0xC000, 0xC000, 0xC000, 0x3F3F, 0xC000, 0xC000, 0xC000, 0};
  for (auto _ : state) {
    for (int index = 0; index < 1000; ++index) {
      const int x = 8 * (index % 40), y = 8 * (index / 40);
      benchmark::DoNotOptimize(screen.PutImage(x, y, cell, PutMode::Replace));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PutImageThousandAlignedCells);

// The same puts at x = 8c + 2, where every row straddles three screen bytes.
void BM_PutImageThousandUnalignedCells(benchmark::State& state) {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics320);
  std::array<uint16_t, 10> cell = {16, 8, 0xC000, 0xC000, 0xC000, 0x3F3F, 0xC000, 0xC000, 0xC000, 0};
  for (auto _ : state) {
    for (int index = 0; index < 1000; ++index) {
      const int x = 8 * (index % 39) + 2, y = 8 * (index / 40);
      benchmark::DoNotOptimize(screen.PutImage(x, y, cell, PutMode::Xor));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PutImageThousandUnalignedCells);

// The floor for any redraw: copying the 16000 bytes of video memory once.
void BM_ReferenceMemcpyOfTheScreen(benchmark::State& state) {
  std::vector<uint8_t> from(kVideoBytes, 0x5A), to(kVideoBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kVideoBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kVideoBytes);
}
BENCHMARK(BM_ReferenceMemcpyOfTheScreen);

// A solid fill of the whole empty 320 x 200 screen, reset by a clear between runs.
void BM_TileFillWholeScreen(benchmark::State& state) {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics320);
  const std::array<uint8_t, 4> tile = {0xCC, 0x33, 0xCC, 0x33};
  for (auto _ : state) {
    state.PauseTiming();
    screen.ClearScreen();
    state.ResumeTiming();
    screen.TileFill(160, 100, tile, 15);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TileFillWholeScreen);

// A fill of the window inside a frame with a comb of walls: many short runs to seed.
void BM_TileFillCombedArea(benchmark::State& state) {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics320);
  screen.DrawFrame(7, 7, 303, 191, 15);
  for (int x = 16; x < 300; x += 6) screen.DrawLine(x, x % 12 == 0 ? 8 : 20, x, x % 12 == 0 ? 178 : 190, 15);
  std::vector<uint16_t> picture(ImageBlockWords(320, 200, ScreenMode::Graphics320));
  ExpectDone(screen.GetImage(0, 0, 319, 199, picture));
  const std::array<uint8_t, 4> tile = {0xC0, 0x30, 0x0C, 0x03};
  for (auto _ : state) {
    state.PauseTiming();
    ExpectDone(screen.PutImage(0, 0, picture, PutMode::Replace));
    state.ResumeTiming();
    screen.TileFill(10, 10, tile, 15);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TileFillCombedArea);

}  // namespace
}  // namespace korvidex
