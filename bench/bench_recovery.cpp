// What keeping the recovery copy costs the editor: the idle loop's look at the work (done four
// times a second while the program waits), and writing a copy of eight changed drawings and
// a changed user set.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "editor/editor.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "recovery/recovery_folder.h"
#include "recovery/unsaved_work.h"

namespace korvidex {
namespace {

struct KeptEditor {
  HeadlessHost host;
  Machine machine{host};
  std::unique_ptr<Editor> editor = std::make_unique<Editor>(machine);
  std::filesystem::path folder;

  KeptEditor() {
    std::random_device random;
    folder = std::filesystem::temp_directory_path() / ("korvidex-bench-recover-" + std::to_string(random()));
    MarkAllSaved(*editor);
  }
  ~KeptEditor() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

// One look of the idle loop while the program waits with its work unchanged, the usual case.
void BM_RecoveryIdleLook(benchmark::State& state) {
  KeptEditor kept;
  RecoveryKeeper keeper(NewRecoveryCopyPath(kept.folder, NowMs()));
  keeper.Start(*kept.editor);
  double clock_s = 0.0;
  for (auto _ : state) {
    clock_s += 0.25;
    if (clock_s >= 86400.0) clock_s = 0.0;
    kept.host.SetClock(clock_s);
    keeper.Idle(*kept.editor);
  }
  if (std::filesystem::exists(keeper.own_copy())) state.SkipWithError("a copy was written for unchanged work");
}
BENCHMARK(BM_RecoveryIdleLook)->Unit(benchmark::kMicrosecond);

// A whole copy written: every drawing and the user set changed.
void BM_RecoveryWriteFullCopy(benchmark::State& state) {
  KeptEditor kept;
  RecoveryKeeper keeper(NewRecoveryCopyPath(kept.folder, NowMs()));
  keeper.Start(*kept.editor);
  GlyphCode code = 0;
  for (auto _ : state) {
    ++code;
    for (int drawing = 0; drawing < kDrawingCount; ++drawing) kept.editor->document.SetCell(drawing, 2, 2, code);
    kept.editor->document.SetUserGlyph(kFirstUserCode, GlyphImage{static_cast<uint16_t>(code)});
    if (!keeper.KeepNow(*kept.editor)) state.SkipWithError("the copy could not be written");
  }
}
BENCHMARK(BM_RecoveryWriteFullCopy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvidex
