#pragma once

// A fresh editor with synthetic glyphs on a scripted machine with drive A, and a small driver
// that routes the file commands as the program does.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/dos_error.h"
#include "editor/command_loop.h"
#include "editor/editor_fixture.h"
#include "editor/editor_screen.h"
#include "files/directory.h"
#include "files/drawing_files.h"
#include "files/exit_sequence.h"
#include "files/pcx_export.h"
#include "support/editor_writes.h"
#include "support/test_support.h"

namespace korvidex::testing {

// Records the message-box interior each time an error text pauses on screen, and reports the
// close requests a test asks for.
class MessageRecordingHost : public HeadlessHost {
 public:
  void Pace(double seconds) override {
    if (const Screen* screen = last_presented()) messages.push_back(TextAt(*screen, 23, 10, 21));
    HeadlessHost::Pace(seconds);
  }
  // Reports a close request at the first key poll after `keys` keys of the script were
  // handed over; requests are reported in the order asked, one a poll.
  void CloseAfterKeys(int keys) { closes_after_keys_.push_back(keys); }
  void PumpInput(Keyboard& keyboard) override {
    if (!closes_after_keys_.empty() && closes_after_keys_.front() <= keys_handed_) {
      closes_after_keys_.erase(closes_after_keys_.begin());
      ReportCloseRequest();
      return;
    }
    HeadlessHost::PumpInput(keyboard);
    if (keyboard.HasKey()) ++keys_handed_;
  }
  std::vector<std::string> messages;

 private:
  std::vector<int> closes_after_keys_;
  int keys_handed_ = 0;
};

// Cells with values of both byte orders' worth: negative, above 255 and above 32767.
inline void FillPattern(CellGrid& grid, int seed) {
  for (int column = 0; column < kDrawingColumns; ++column) {
    for (int row = 0; row < kDrawingRows; ++row) {
      grid.At(row, column) = static_cast<GlyphCode>((row * 2311 + column * 7919 + seed * 104729) % 65536 - 32768);
    }
  }
}

class FilesTest : public ::testing::Test {
 protected:
  FilesTest() : machine(host), editor(std::make_unique<Editor>(machine)), drive(machine, 'A') {
    for (int code = 0; code <= kLastUserCode; ++code) {
      SetGlyphRow(*editor, code, 0, static_cast<uint16_t>(code));
      SetGlyphRow(*editor, code, 1, kGlyphTag);
    }
    editor->cursor_cell = Cell{14, 22};  // under the box
    editor->saved_cursor_cell = editor->cursor_cell;
    RedrawEditorScreen(*editor);
  }

  const CellGrid& Drawing(int drawing) const { return editor->document.Drawing(drawing); }
  const CellGrid& Active() const { return Drawing(editor->active_drawing); }
  // Every cell of a drawing from FillPattern.
  void FillDrawing(int drawing, int seed) {
    CellGrid grid;
    FillPattern(grid, seed);
    editor->document.SetCells(drawing, grid);
  }

  // Runs the program from `start` on the keys of `script` until the script ends or the
  // program quits, through the program's step loop: full redraws and the file commands are
  // carried out, a failure goes to the handler in force, and any other command returns at
  // once to the loop top.
  void Run(std::string_view script, Resume start = Resume::LoopTop) {
    host.AddScript(script);
    const StepLoop loop{[](Editor& editor_in, Resume where) { return Step(editor_in, where); },
                        [this](int code) { failures.push_back(code); },
                        [this](Resume next) {
                          resumes.push_back(next);
                          return true;
                        }};
    try {
      quit = RunSteps(*editor, start, loop) == Resume::Quit;
    } catch (const RunEnded&) {
    }
  }

  static Resume Step(Editor& editor_in, Resume where) {
    switch (where) {
      case Resume::LoopTop: return CommandLoop(editor_in);
      case Resume::Redraw: return RedrawEditorScreen(editor_in);
      case Resume::Directory: return ShowDirectory(editor_in);
      case Resume::LoadDrawing: return LoadDrawing(editor_in);
      case Resume::SaveDrawing: return SaveDrawing(editor_in);
      case Resume::ExitSequence: return ExitSequence(editor_in);
      case Resume::PcxExport: return ExportScreenPcx(editor_in);
      default: return Resume::LoopTop;
    }
  }

  // The glyph codes shown in `length` cells of a screen row.
  std::vector<int> ShownRow(int column, int row, int length) {
    std::vector<int> shown;
    for (int i = 0; i < length; ++i) shown.push_back(Shown(machine.screen, column + i, row));
    return shown;
  }
  // What glyph text shows: each character as its own code, blanks as blank cells.
  static std::vector<int> AsShown(std::string_view text) {
    std::vector<int> shown;
    for (const char ch : text) shown.push_back(ch == ' ' ? kBlankCell : static_cast<unsigned char>(ch));
    return shown;
  }
  // Whether the box area (cells 8..30 of rows 21..23) shows the active drawing again. The
  // cursor cell is left out: the loop blinks it once it runs again.
  bool BoxAreaShowsDrawing() {
    for (int row = 21; row <= 23; ++row) {
      for (int column = 8; column <= 30; ++column) {
        if (Cell{static_cast<int16_t>(column), static_cast<int16_t>(row)} == editor->cursor_cell) continue;
        const int code = Active().At(editor->view_origin.row + row, editor->view_origin.column + column);
        const int expected = code == 0 || code == 32 ? kBlankCell : (GlyphSets::HasGlyph(code) ? code : kBadCell);
        if (Shown(machine.screen, column, row) != expected) return false;
      }
    }
    return true;
  }

  MessageRecordingHost host;
  Machine machine;
  std::unique_ptr<Editor> editor;
  TempDrive drive;
  std::vector<int> failures;
  std::vector<Resume> resumes;
  bool quit = false;
};

// A drawing file written from the format alone: header (mark, two arbitrary location words,
// the length) and the cells as little-endian words, column after column.
inline std::vector<uint8_t> DrawingFileFromCells(const CellGrid& cells, int columns, uint16_t segment = 0xB800) {
  const size_t length = static_cast<size_t>(columns) * kDrawingRows * 2;
  std::vector<uint8_t> file{253, static_cast<uint8_t>(segment & 0xFF), static_cast<uint8_t>(segment >> 8), 0x34, 0x12,
                            static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
  for (int column = 0; column < columns; ++column) {
    for (int row = 0; row < kDrawingRows; ++row) {
      const auto word = static_cast<uint16_t>(cells.At(row, column));
      file.push_back(static_cast<uint8_t>(word & 0xFF));
      file.push_back(static_cast<uint8_t>(word >> 8));
    }
  }
  return file;
}


}  // namespace korvidex::testing
