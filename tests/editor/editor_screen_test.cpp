#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/cells.h"
#include "editor/paging.h"
#include "editor_fixture.h"
#include "support/editor_writes.h"

namespace korvidex::testing {
namespace {

using EditorScreenTest = EditorTest;

struct RulerCase {
  const char* set;
  int column_origin;
  int row_origin;
  int column;
  int row;
  int glyph;
};

TEST_F(EditorScreenTest, RulersMarkColumnsAndRowsInTheStyleOfTheSet) {
  const RulerCase cases[] = {
      // Electronics, origin (0, 0).
      {"E", 0, 0, 0, 0, 11}, {"E", 0, 0, 1, 0, 7}, {"E", 0, 0, 9, 0, 7}, {"E", 0, 0, 10, 0, 12},
      {"E", 0, 0, 20, 0, 13}, {"E", 0, 0, 37, 0, 7}, {"E", 0, 0, 0, 1, 8}, {"E", 0, 0, 0, 9, 8},
      {"E", 0, 0, 0, 10, 24}, {"E", 0, 0, 0, 20, 25},
      // Electronics at the last column page: the end mark over column 130.
      {"E", 93, 0, 7, 0, 21}, {"E", 93, 0, 17, 0, 22}, {"E", 93, 0, 27, 0, 23}, {"E", 93, 0, 37, 0, 1},
      {"E", 93, 0, 0, 0, 7}, {"E", 0, 57, 0, 23, 31},
      // General.
      {"G", 0, 0, 0, 0, 11}, {"G", 0, 0, 10, 0, 2}, {"G", 0, 0, 20, 0, 12}, {"G", 0, 0, 30, 0, 2},
      {"G", 31, 0, 0, 0, 7}, {"G", 31, 0, 9, 0, 13}, {"G", 93, 0, 37, 0, 2}, {"G", 62, 0, 0, 0, 7},
      {"G", 0, 19, 0, 1, 24}, {"G", 0, 19, 0, 11, 4}, {"G", 0, 19, 0, 21, 25}, {"G", 0, 19, 0, 2, 8},
  };
  for (const RulerCase& c : cases) {
    editor->main_set_letter = c.set;
    editor->view_origin = ViewOrigin{static_cast<int16_t>(c.column_origin), static_cast<int16_t>(c.row_origin)};
    RedrawEditorScreen(*editor);
    EXPECT_EQ(Shown(screen(), c.column, c.row), c.glyph)
        << c.set << " origin " << c.column_origin << "," << c.row_origin << " cell " << c.column << "," << c.row;
  }
}

TEST_F(EditorScreenTest, FullRedrawBuildsEveryAreaAndEntersTheLoopAtTheSavedCursor) {
  At(1, 1) = 65;       // window cell (1, 1)
  At(23, 37) = 4100;   // window cell (37, 23)
  At(12, 20) = 9000;   // no glyph: shows the bad-cell marker, the redraw goes on
  At(5, 5) = 32;
  SetGlyphRow(*editor, 32, 0, 0xFFFF);  // a picture for the space must not show in the window
  editor->palette_cursor = PaletteCursor{1, 9};
  editor->saved_cursor_cell = Cell{30, 4};
  DesignateHandler(*editor, [](Editor&, int) { return Resume::Quit; }, "test");

  EXPECT_EQ(RedrawEditorScreen(*editor), Resume::LoopTop);

  EXPECT_EQ(screen().Mode(), ScreenMode::Graphics320);
  EXPECT_EQ(Shown(screen(), 1, 1), 65);
  EXPECT_EQ(Shown(screen(), 37, 23), 4100);
  EXPECT_EQ(Shown(screen(), 20, 12), kBadCell);
  EXPECT_EQ(Shown(screen(), 21, 12), kBlankCell);
  EXPECT_EQ(Shown(screen(), 5, 5), kBlankCell);
  EXPECT_EQ(Shown(screen(), 2, 2), kBlankCell);
  for (int row = 0; row <= 20; ++row) EXPECT_EQ(ShownPalette(screen(), row), 212 + 4 * row);
  EXPECT_EQ(editor->palette_cursor.row, 0);

  const std::string prompt = "hlp 2dr 3ld 4lf 5dn 6up 7rt 8pt 9sv 10ex";
  EXPECT_EQ(editor->prompt_line, prompt);
  for (int column = 0; column < 40; ++column) {
    const int ch = static_cast<unsigned char>(prompt[static_cast<size_t>(column)]);
    EXPECT_EQ(Shown(screen(), column, 24), ch == ' ' ? kBlankCell : ch) << column;
  }
  EXPECT_EQ(cursor(), (Cell{30, 4}));
  EXPECT_EQ(editor->error_handler.handler, nullptr);
}

TEST_F(EditorScreenTest, LongDrawingNameIsCutAtTheLastColumn) {
  editor->document.SetName(0, "abcdefgh");
  RedrawEditorScreen(*editor);
  const std::string shown = editor->prompt_line.substr(0, 40);
  ASSERT_EQ(shown.substr(0, 9), "abcdefgh ");
  for (int column = 0; column < 40; ++column) {
    const int ch = static_cast<unsigned char>(shown[static_cast<size_t>(column)]);
    EXPECT_EQ(Shown(screen(), column, 24), ch == ' ' ? kBlankCell : ch) << column;
  }
  EXPECT_EQ(editor->error_handler.handler, nullptr);
}

TEST_F(EditorScreenTest, RedrawKeepsTheContentsOfTheCurrentModeOnlyWhenAlreadyInIt) {
  screen().SetScreenMode(ScreenMode::Graphics320);
  screen().PlotPixel(305, 50, 2);  // in the background strip beside the palette
  RedrawEditorScreen(*editor);
  EXPECT_EQ(screen().Pixel(305, 50), 2);
  screen().SetScreenMode(ScreenMode::Graphics640);
  screen().SetScreenMode(ScreenMode::Graphics320);
  screen().PlotPixel(305, 50, 2);
  screen().SetScreenMode(ScreenMode::Graphics640);
  RedrawEditorScreen(*editor);
  EXPECT_EQ(screen().Pixel(305, 50), 0);
}

// ---- Blink ----

class BlinkTest : public EditorTest {
 protected:
  BlinkTest() {
    screen().SetScreenMode(ScreenMode::Graphics320);
    editor->palette_cursor = PaletteCursor{0, 4};
  }
  // One poll at `now`; returns what the cursor cell and the selected palette row show.
  std::pair<int, int> PollAt(double now) {
    host.SetClock(now);
    BlinkStep(*editor, Cell{12, 6}, 65, 144);
    return {Shown(screen(), 12, 6), ShownPalette(screen(), 4)};
  }
};

TEST_F(BlinkTest, CursorShowsForAQuarterSecondAndTheCellForTheRestOfTheCycle) {
  struct Poll {
    double at;
    int shown;  // in the cursor cell and, as its palette counterpart, in the palette row
  };
  const double t0 = 1000.0;
  editor->blink.blink_start = static_cast<float>(t0);
  const Poll polls[] = {
      {t0, 130},          {t0 + 0.25, 130},  {t0 + 0.3, 65},    {t0 + 0.5, 65},
      {t0 + 0.55, 65},    // past half a second: the next poll starts a new cycle
      {t0 + 0.56, 130},   {t0 + 0.7, 130},   {t0 + 0.9, 65},
  };
  for (const Poll& poll : polls) {
    const auto [cell, palette] = PollAt(poll.at);
    EXPECT_EQ(cell, poll.shown) << poll.at - t0;
    EXPECT_EQ(palette, poll.shown == 130 ? 130 : 144) << poll.at - t0;
  }
}

TEST_F(BlinkTest, LatePollDrawsNothing) {
  editor->blink.blink_start = 1000.0F;
  PollAt(1000.3);
  DrawCell(*editor, 77, 12, 6);
  EXPECT_EQ(PollAt(1000.65).first, 77);  // Elapsed 0.65: neither phase
  EXPECT_EQ(PollAt(1000.66).first, 130);  // the next poll starts a new cycle
}

TEST_F(BlinkTest, AfterMidnightTheCursorStaysOnUntilTheNextKey) {
  editor->blink.blink_start = 86399.9F;
  EXPECT_EQ(PollAt(86399.95).first, 130);
  for (double now : {0.1, 0.4, 0.8, 5.0}) EXPECT_EQ(PollAt(now).first, 130) << now;
}

TEST_F(BlinkTest, AWaitingLoopSleepsUntilTheBlinkNextChanges) {
  // Polled whenever its sleep ends, for a second: the blink goes through two cycles, and the
  // loop wakes at most three times a cycle (once more at once when a cycle is over, for the
  // poll that starts the next one).
  const double t0 = 1000.0;
  editor->blink.blink_start = static_cast<float>(t0);
  double now = t0;
  std::vector<int> phases;
  int polls = 0;
  while (now < t0 + 1.0) {
    const int shown = PollAt(now).first;
    if (phases.empty() || phases.back() != shown) phases.push_back(shown);
    ++polls;
    const double sleep_s = SecondsToBlinkChange(editor->blink, kCursorShownSeconds);
    EXPECT_TRUE(sleep_s == 0.0 || (sleep_s > 0.2 && sleep_s < 0.3)) << sleep_s;
    now += sleep_s;
  }
  EXPECT_EQ(phases, (std::vector<int>{130, 65, 130, 65}));
  EXPECT_LE(polls, 6);
}

TEST_F(BlinkTest, AStoppedBlinkIsLookedAtAgainSoon) {
  editor->blink.blink_start = 86399.9F;
  PollAt(0.2);  // past midnight: the cycle waits for a key
  EXPECT_EQ(SecondsToBlinkChange(editor->blink, kCursorShownSeconds), kBlinkIdleSeconds);
}

}  // namespace
}  // namespace korvidex::testing
