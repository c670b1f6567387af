// Clicks and wheel steps in the character mode have exactly the effect of the keys they stand
// for: the same screen (blink, indicators, palette) and the same editor state.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/command_loop.h"
#include "editor/editor_screen.h"
#include "support/editor_writes.h"
#include "support/pointer_host.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

// An editor with synthetic glyphs, its screen built, the cursor on (18, 11).
struct PointerRun {
  PointerHost host;
  Machine machine{host};
  std::unique_ptr<Editor> editor = std::make_unique<Editor>(machine);

  PointerRun() {
    for (int code = 0; code <= kLastUserCode; ++code) SetGlyphRow(*editor, code, 0, static_cast<uint16_t>(code * 7));
    for (int column = 0; column < kDrawingColumns; ++column) {
      for (int row = 0; row < kDrawingRows; ++row) {
        editor->document.SetCell(0, row, column, static_cast<GlyphCode>(128 + (row * 3 + column) % 300));
      }
    }
    RedrawEditorScreen(*editor);
  }

  void Run() {
    try {
      for (;;) {
        if (CommandLoop(*editor) == Resume::Redraw) RedrawEditorScreen(*editor);
      }
    } catch (const RunEnded&) {
    }
  }
};

struct Step {
  std::string keys;                     // keys typed before the report
  std::optional<PointerEvent> pointer;  // then this
  std::string after;                    // and these keys
};

struct PointerCase {
  const char* what;
  std::vector<Step> steps;
  std::string same_as;  // the key script with the same effect
};

void PrintTo(const PointerCase& c, std::ostream* os) { *os << c.what; }

class CharacterPointerTest : public ::testing::TestWithParam<PointerCase> {};

TEST_P(CharacterPointerTest, HasTheEffectOfItsKeys) {
  PointerRun clicked;
  for (const Step& step : GetParam().steps) {
    clicked.host.Then(step.keys);
    if (step.pointer) clicked.host.Then(*step.pointer);
    clicked.host.Then(step.after);
  }
  clicked.Run();
  PointerRun typed;
  typed.host.Then(GetParam().same_as);
  typed.Run();

  EXPECT_EQ(clicked.editor->cursor_cell, typed.editor->cursor_cell);
  EXPECT_EQ(clicked.editor->view_origin, typed.editor->view_origin);
  EXPECT_EQ(clicked.editor->palette_cursor.column, typed.editor->palette_cursor.column);
  EXPECT_EQ(clicked.editor->palette_cursor.row, typed.editor->palette_cursor.row);
  EXPECT_EQ(clicked.editor->last_direction, typed.editor->last_direction);
  EXPECT_EQ(clicked.editor->document.Drawing(0).cells, typed.editor->document.Drawing(0).cells);
  EXPECT_TRUE(clicked.machine.screen.Video() == typed.machine.screen.Video()) << "the screens differ";
}

constexpr PointerEvent kWheelUp{PointerAction::WheelUp, 0, 0};
constexpr PointerEvent kWheelDown{PointerAction::WheelDown, 0, 0};
// Palette row r shows at x 311..318, y 9 r + 1 .. 9 r + 8.
constexpr PointerEvent PaletteClick(int row) { return PointerEvent{PointerAction::Click, 314, 9 * row + 4}; }

std::string Times(const char* key, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) (keys += key) += ' ';
  return keys;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterPointerTest,
    ::testing::Values(
        PointerCase{"cell_up_right", {{"", ClickOnCell(25, 4), ""}}, Times("Right", 7) + Times("Up", 7)},
        PointerCase{"window_corners", {{"", ClickOnCell(1, 23), ""}, {"", ClickOnCell(37, 1), "\"x\""}},
                    Times("Left", 17) + Times("Down", 12) + Times("Right", 36) + Times("Up", 22) + "\"x\""},
        // A click after right-Shift drawing moves without drawing: its keys hold no Shift.
        PointerCase{"after_keypad_line", {{"Tab PgDn Enter RShift+KP6 RShift+KP6", ClickOnCell(10, 11), "Enter"}},
                    "Tab PgDn Enter RShift+KP6 RShift+KP6 " + Times("Left", 9) + "Enter"},
        PointerCase{"palette_entry", {{"Tab", PaletteClick(5), "Enter"}}, "Tab " + Times("PgDn", 5) + "Enter"},
        PointerCase{"palette_entry_above", {{"PgDn PgDn PgDn", PaletteClick(1), ""}}, "PgDn PgDn PgDn PgUp PgUp"},
        PointerCase{"wheel", {{"", kWheelDown, ""}, {"", kWheelDown, ""}, {"", kWheelUp, "Enter"}},
                    "PgDn PgDn PgUp Enter"},
        PointerCase{"wheel_runs_into_the_previous_column", {{"Tab", kWheelUp, ""}}, "Tab PgUp"},
        // Rulers, the prompt line, the gaps between palette entries and the palette column's
        // left edge mean nothing.
        PointerCase{"nothing",
                    {{"Right", ClickOnCell(0, 5), ""},
                     {"", ClickOnCell(20, 0), ""},
                     {"", ClickOnCell(20, 24), ""},
                     {"", PointerEvent{PointerAction::Click, 314, 9}, ""},
                     {"", PointerEvent{PointerAction::Click, 306, 40}, "Down"}},
                    "Right Down"}),
    ParamName());

}  // namespace
}  // namespace korvidex::testing
