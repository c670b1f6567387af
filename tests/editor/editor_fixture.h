#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/screen.h"
#include "editor/command_loop.h"
#include "editor/editor.h"
#include "editor/editor_screen.h"
#include "editor/step_loop.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "support/editor_writes.h"

namespace korvidex::testing {

// What a screen cell shows, read back from its pixels.
inline constexpr int kBlankCell = -1;
inline constexpr int kBadCell = -2;
inline constexpr int kUnknownPicture = -3;

// Every synthetic glyph carries its code in row 0 and this tag in row 1, so that a cell can
// be read back as the code it shows.
inline constexpr uint16_t kGlyphTag = 0xA5A5;

// The row word of 8 pixels from (x, y): pixels 0..3 in the low byte, leftmost in the top bits.
inline uint16_t RowWord(const Screen& screen, int x, int y) {
  unsigned word = 0;
  for (int i = 0; i < 8; ++i) {
    const unsigned pixel = static_cast<unsigned>(screen.Pixel(x + i, y)) & 3U;
    const unsigned shift = i < 4 ? 6U - 2U * static_cast<unsigned>(i) : 14U - 2U * static_cast<unsigned>(i - 4);
    word |= pixel << shift;
  }
  return static_cast<uint16_t>(word);
}

// The glyph code shown by the 8 x 8 picture at pixel (x, y).
inline int ShownAt(const Screen& screen, int x, int y) {
  std::array<uint16_t, 8> rows{};
  bool blank = true;
  for (int r = 0; r < 8; ++r) {
    rows[static_cast<size_t>(r)] = RowWord(screen, x, y + r);
    blank = blank && rows[static_cast<size_t>(r)] == 0;
  }
  if (blank) return kBlankCell;
  if (rows[1] == kGlyphTag) return rows[0];
  if (rows[0] == 0xCCCC && rows[1] == 0x3333) return kBadCell;
  return kUnknownPicture;
}
inline int Shown(const Screen& screen, int column, int row) { return ShownAt(screen, 8 * column, 8 * row); }
inline int ShownPalette(const Screen& screen, int palette_row) { return ShownAt(screen, 311, 9 * palette_row + 1); }

// Whether a 320 x 200 text cell shows character ch of the screen font (foreground 3).
inline bool ShowsFontCharacter(const Screen& screen, int column, int row, uint8_t ch) {
  const auto& font = ScreenFont();
  for (int y = 0; y < 8; ++y) {
    const uint8_t bits = font[static_cast<size_t>(ch) * 8 + static_cast<size_t>(y)];
    for (int x = 0; x < 8; ++x) {
      const int expected = (bits & (0x80 >> x)) != 0 ? 3 : 0;
      if (screen.Pixel(8 * column + x, 8 * row + y) != expected) return false;
    }
  }
  return true;
}

// A fresh editor on a scripted machine, with synthetic glyphs in both sets.
class EditorTest : public ::testing::Test {
 protected:
  EditorTest() : machine(host), editor(std::make_unique<Editor>(machine)) {
    for (int code = 0; code <= kLastUserCode; ++code) {
      SetGlyphRow(*editor, code, 0, static_cast<uint16_t>(code));
      SetGlyphRow(*editor, code, 1, kGlyphTag);
    }
  }

  Screen& screen() { return machine.screen; }
  DocumentCell At(int drawing_row, int drawing_column) {
    return DocumentCell(editor->document, editor->active_drawing, drawing_row, drawing_column);
  }
  // The drawing cell under a window cell in the current view.
  DocumentCell Under(int column, int row) {
    return At(editor->view_origin.row + row, editor->view_origin.column + column);
  }
  void SetCursor(int column, int row) { editor->cursor_cell = Cell{static_cast<int16_t>(column), static_cast<int16_t>(row)}; }
  Cell cursor() const { return editor->cursor_cell; }

  // Builds the editor screen as the program does before the loop runs.
  void Redraw() {
    editor->saved_cursor_cell = editor->cursor_cell;
    RedrawEditorScreen(*editor);
  }

  // Runs the command loop on the keys of `script` through the program's step loop until the
  // script ends; full redraws are carried out, every other place the loop hands control to is
  // recorded and the loop goes on as if that command had returned to its top.
  void Run(std::string_view script) {
    host.AddScript(script);
    const StepLoop loop{[this](Editor& editor_in, Resume where) {
                          switch (where) {
                            case Resume::LoopTop: return CommandLoop(editor_in);
                            case Resume::Redraw: return RedrawEditorScreen(editor_in);
                            default:
                              left_to.push_back(where);
                              return Resume::LoopTop;
                          }
                        },
                        {}, {}};
    try {
      RunSteps(*editor, Resume::LoopTop, loop);
    } catch (const RunEnded&) {
    }
  }

  HeadlessHost host;
  Machine machine;
  std::unique_ptr<Editor> editor;
  std::vector<Resume> left_to;
};

}  // namespace korvidex::testing
