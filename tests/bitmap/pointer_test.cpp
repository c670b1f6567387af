// In the bitmap draw loop a click on the drawing window moves the cross to the cell it lands
// on, exactly as the arrows would; the wheel and clicks outside the window do nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bitmap/bitmap_loop.h"
#include "bitmap_fixture.h"
#include "support/pointer_host.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

// One run of the draw loop with its own host, machine and editor. The order of the members
// matters: the machine is built on the host and the editor on the machine.
struct CrossRun {
  PointerHost host;
  Machine machine{host};
  std::unique_ptr<Editor> editor = std::make_unique<Editor>(machine);

  explicit CrossRun(Cell start) {
    machine.screen.SetScreenMode(ScreenMode::Graphics320);
    // The pattern spreads colours 0 to 3 over the screen, the same in both runs, so that a cross
    // put back wrongly shows; pixel (10, 5) gets 85 / 5 % 4 = 1.
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) machine.screen.PlotPixel(x, y, (x * 7 + y * 3) / 5 % 4);
    }
    editor->cursor_cell = start;
  }

  // RunEnded means that the script ran out before the loop was left. That is an expected end here,
  // and the editor and screen keep their state for the comparison.
  void Run() {
    try {
      (void)BitmapLoop(*editor);
    } catch (const RunEnded&) {
    }
  }
};

// The clicks are queued first and then the keys in after; same_as is typed in a second run from
// the same start.
struct CrossCase {
  const char* what;
  Cell start;
  std::vector<PointerEvent> clicks;
  std::string after;
  std::string same_as;
};

void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.what; }

class CrossPointerTest : public ::testing::TestWithParam<CrossCase> {};

TEST_P(CrossPointerTest, HasTheEffectOfItsArrows) {
  CrossRun clicked(GetParam().start);
  for (const PointerEvent& click : GetParam().clicks) clicked.host.Then(click);
  clicked.host.Then(GetParam().after);
  clicked.Run();
  CrossRun typed(GetParam().start);
  typed.host.Then(GetParam().same_as);
  typed.Run();

  EXPECT_EQ(clicked.editor->bitmap.pixel_cursor, typed.editor->bitmap.pixel_cursor);
  EXPECT_EQ(clicked.editor->cursor_cell, typed.editor->cursor_cell);
  EXPECT_TRUE(clicked.machine.screen.Video() == typed.machine.screen.Video()) << "the screens differ";
}

// The window takes columns 1 to 37 and rows 1 to 23. From (10, 10) a click on (37, 23) equals 27
// Right and 13 Down, and one on (1, 1) then equals 36 Left and 22 Up.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrossPointerTest,
    ::testing::Values(
        CrossCase{"cell", {10, 10}, {ClickOnCell(20, 5)}, "", Repeat("Right", 10) + Repeat("Up", 5)},
        // Anywhere inside a cell's square picks that cell.
        CrossCase{"square_corner", {10, 10}, {PointerEvent{PointerAction::Click, 7 * 8 + 7, 15 * 8}}, "",
                  Repeat("Left", 3) + Repeat("Down", 5)},
        CrossCase{"window_edges", {10, 10}, {ClickOnCell(37, 23), ClickOnCell(1, 1)}, "f",
                  Repeat("Right", 27) + Repeat("Down", 13) + Repeat("Left", 36) + Repeat("Up", 22) + "f"},
        CrossCase{"nothing",
                  {10, 10},
                  {ClickOnCell(0, 5), ClickOnCell(38, 5), ClickOnCell(5, 24), PointerEvent{PointerAction::WheelDown, 0, 0},
                   PointerEvent{PointerAction::WheelUp, 0, 0}},
                  "Right",
                  "Right"}),
    ParamName());

}  // namespace
}  // namespace korvidex::testing
