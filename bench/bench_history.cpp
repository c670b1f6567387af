// The undo history: what 10,000 typed characters cost it, and how long the undo of a paste
// of a whole drawing takes.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/busy_editor.h"
#include "editor/command_loop.h"
#include "editor/editor.h"
#include "editor/undo_command.h"

namespace korvidex {
namespace {

auto MakeHistoryEditor() {
  return BusyEditor([](int code, int row) { return static_cast<uint16_t>(code * 31 + row * 7 + 1); },
                    [](int row, int column) { return static_cast<GlyphCode>(128 + (row * 7 + column) % 4000); });
}

// 80 rows of 125 characters typed into the command loop, every one into a cell of its own:
// each row from drawing column 2, the view paged back to the left before the next.
std::string TenThousandCharacters() {
  std::string script;
  for (int row = 0; row < 80; ++row) {
    script += '"';
    for (int column = 0; column < 125; ++column) script += static_cast<char>('A' + (row + column) % 26);
    script += "\" Down Home F7 F7 F7 F7 ";
  }
  return script;
}

void BM_HistoryOfTenThousandTypedCharacters(benchmark::State& state) {
  auto bench = MakeHistoryEditor();
  Editor& editor = *bench.editor;
  const std::string script = TenThousandCharacters();
  const CellGrid untyped = editor.document.Drawing(0);
  size_t bytes = 0;
  int steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    editor.document.SetCells(0, untyped);
    state.ResumeTiming();
    editor.document_history.Restart();
    editor.view_origin = ViewOrigin{};
    editor.cursor_cell = Cell{2, 1};
    bench.host.AddScript(script);
    try {
      for (;;) benchmark::DoNotOptimize(CommandLoop(editor));
    } catch (const RunEnded&) {
    }
    // The last key's step is ended by the next pass, as the loop would.
    EndCommand(editor);
    bytes = editor.document_history.UsedBytes();
    steps = editor.document_history.UndoCount();
  }
  state.counters["history_bytes"] = static_cast<double>(bytes);
  state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_HistoryOfTenThousandTypedCharacters)->Unit(benchmark::kMillisecond);

// A paste over almost every cell of drawing 0, from window cell (1, 1) to the last row and
// column, undone; the redo between two undos is not timed.
void BM_UndoOfAFullDrawingPaste(benchmark::State& state) {
  auto bench = MakeHistoryEditor();
  Editor& editor = *bench.editor;
  for (int column = 0; column < kDrawingColumns; ++column) {
    for (int row = 0; row < kDrawingRows; ++row) editor.area_buffer.At(row, column) = static_cast<GlyphCode>(4096 + row + column);
  }
  editor.area_extent = AreaExtent{kLastRow - 1, kLargeColumnLimit - 1};
  editor.cursor_cell = Cell{1, 1};
  EndCommand(editor);
  bench.host.AddScript("Ctrl+P");
  try {
    for (;;) benchmark::DoNotOptimize(CommandLoop(editor));
  } catch (const RunEnded&) {
  }
  EndCommand(editor);
  if (editor.document_history.UndoCount() != 1) state.SkipWithError("the paste made no step");
  for (auto _ : state) {
    benchmark::DoNotOptimize(StepDocumentHistory(editor, HistoryDirection::Back));
    state.PauseTiming();
    benchmark::DoNotOptimize(StepDocumentHistory(editor, HistoryDirection::Forward));
    state.ResumeTiming();
  }
  state.counters["cells"] = static_cast<double>(kLastRow * kLargeColumnLimit);
}
BENCHMARK(BM_UndoOfAFullDrawingPaste)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvidex
