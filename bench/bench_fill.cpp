#include <benchmark/benchmark.h>

#include <memory>

#include "bitmap/cursor_routines.h"
#include "bitmap/fills.h"
#include "editor/editor.h"
#include "platform/headless_host.h"
#include "platform/machine.h"

namespace korvidex {
namespace {

// Ctrl-F on the first cell of an empty drawing window framed by colour 3: the snapshot, the
// ticks and the solid fill of all 296 x 184 pixels, as the draw loop does it.
void BM_SolidFillOfTheDrawingWindow(benchmark::State& state) {
  HeadlessHost host;
  Machine machine(host);
  auto editor = std::make_unique<Editor>(machine);
  Screen& screen = machine.screen;
  screen.SetScreenMode(ScreenMode::Graphics320);
  screen.DrawFrame(7, 7, 304, 192, 3);
  std::unique_ptr<BitmapState> empty = std::make_unique<BitmapState>();
  ExpectDone(screen.GetImage(0, 0, 319, 199, empty->screen_snapshot));
  editor->bitmap.pixel_cursor = PixelPoint{8, 8};
  for (auto _ : state) {
    state.PauseTiming();
    ExpectDone(screen.PutImage(0, 0, empty->screen_snapshot, PutMode::Replace));
    ShowPositionTicks(*editor);
    SaveUnderCursor(*editor);
    state.ResumeTiming();
    FillAtCursor(*editor, kSolidTile);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 296 * 184);
}
BENCHMARK(BM_SolidFillOfTheDrawingWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvidex
