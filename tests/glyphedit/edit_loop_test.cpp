/*
 * Runs keys through bitmap edit mode and checks the box they move: its corners, its dotted outline
 * and the picture around it. PlaceBitmapCursor sets the starting cell, and Run then gives
 * kNoResult if the keys end inside the mode or BitmapTop once Esc has left it. The outline is
 * drawn over the picture one pixel outside the box, so several tests copy the screen before Run
 * and compare against that copy. Tests that loop over cases make a new editor for each case, while
 * the screen carries over.
 */
#include <gtest/gtest.h>

#include <string>

#include "glyphedit_fixture.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

TEST_F(EditModeTest, EntryFramesTheCursorCellInDots) {
  DrawPattern(11, 11, 290, 180);
  PlaceBitmapCursor(12, 10);
  const Screen before = screen();
  ASSERT_EQ(Run(""), kNoResult);
  // Cell (12, 10) covers pixels 96..103 by 80..87, and the outline lies one pixel further out on
  // each side.
  EXPECT_TRUE(ShowsDottedFrame(screen(), 95, 79, 104, 88, &before));
  EXPECT_EQ(editor->prompt_line, "edit");
}

TEST_F(EditModeTest, EscAfterMovesGivesThePictureBack) {
  DrawPattern(11, 11, 290, 180);
  PlaceBitmapCursor(12, 10);
  const Screen before = screen();
  EXPECT_EQ(Run("Down Right PgDn RShift+KP6 RShift+Down Home RShift+KP8 Esc"), static_cast<int>(Resume::BitmapTop));
  EXPECT_TRUE(SameOutsideRulersAndLabel(screen(), before));
}

struct MoveCase {
  int column, row;  // the bitmap cursor's cell at Ctrl-E
  const char* keys;
  // Both corners are inclusive, so the smallest box, 8 x 8, has x2 = x + 7.
  int x, y, x2, y2;
};

TEST_F(EditModeTest, KeysStepMoveAndResizeTheBoxWithinTheirBounds) {
  // Plain arrows step by 8 and shifted keypad arrows by 1; PgDn and Home resize both sides,
  // shifted arrows one. The limits depend on the key: from cell (2, 2), Left stays at 16, while
  // five single steps left stop at 12. From row 22, seven single steps down take y from 176 to 183
  // and the eighth is refused; RShift+Down still grows that box from 190 to 198, although PgDn
  // refuses to grow one ending at 183.
  const MoveCase cases[] = {
      {12, 10, "Down", 96, 88, 103, 95},
      {12, 10, "Up", 96, 72, 103, 79},
      {12, 10, "Right", 104, 80, 111, 87},
      {12, 10, "Left", 88, 80, 95, 87},
      {12, 10, "KP2 KP6", 104, 88, 111, 95},  // the keypad arrows step as well
      {12, 10, "PgDn PgDn", 96, 80, 119, 103},
      {12, 10, "PgDn Home", 96, 80, 103, 87},
      {12, 10, "Home", 96, 80, 103, 87},  // an 8 x 8 box does not shrink
      {12, 10, "RShift+Down RShift+Right", 96, 80, 111, 95},
      {12, 10, "RShift+Down RShift+Up RShift+Up", 96, 80, 103, 87},
      {12, 10, "RShift+Left", 96, 80, 103, 87},
      {12, 10, "RShift+KP2 RShift+KP6", 97, 81, 104, 88},
      {12, 10, "RShift+KP8 RShift+KP4", 95, 79, 102, 86},
      {1, 1, "Left Up", 8, 8, 15, 15},              // may start at 8, never steps there
      {1, 1, "RShift+KP4 RShift+KP8", 8, 8, 15, 15},
      {2, 2, "Left Up", 16, 16, 23, 23},
      {2, 2, "RShift+KP4 RShift+KP4 RShift+KP4 RShift+KP4 RShift+KP4", 12, 16, 19, 23},
      {2, 2, "RShift+KP8 RShift+KP8 RShift+KP8 RShift+KP8 RShift+KP8", 16, 12, 23, 19},
      {10, 21, "Down Down", 80, 176, 87, 183},
      {10, 22, "PgDn", 80, 176, 87, 183},  // stops at the bottom although the right is free
      {37, 10, "PgDn", 296, 80, 303, 87},  // stops at the right although the bottom is free
      {36, 10, "Right Right", 296, 80, 303, 87},
      {36, 10, "Right RShift+KP6 RShift+Right", 296, 80, 303, 87},
      {10, 22, "RShift+KP2 RShift+KP2 RShift+KP2 RShift+KP2 RShift+KP2 RShift+KP2 RShift+KP2 RShift+KP2",
       80, 183, 87, 190},
      {10, 22, "RShift+KP2 RShift+KP2 RShift+KP2 RShift+KP2 RShift+KP2 RShift+KP2 RShift+KP2 RShift+Down", 80,
       183, 87, 198},
      {5, 5, "Enter Space \"a\" F2", 40, 40, 47, 47},  // keys without a meaning move nothing
  };
  for (const MoveCase& c : cases) {
    editor = std::make_unique<Editor>(machine);
    // The new editor does not clear the screen, and the outline of the previous case would spoil
    // the frame check below.
    screen().ClearScreen();
    PlaceBitmapCursor(c.column, c.row);
    ASSERT_EQ(Run(c.keys), kNoResult) << c.keys;
    EXPECT_EQ(corner(), (PixelPoint{static_cast<int16_t>(c.x), static_cast<int16_t>(c.y)})) << c.keys;
    EXPECT_EQ(right(), c.x2) << c.keys;
    EXPECT_EQ(bottom(), c.y2) << c.keys;
    EXPECT_TRUE(ShowsDottedFrame(screen(), c.x - 1, c.y - 1, c.x2 + 1, c.y2 + 1)) << c.keys;
  }
}

TEST_F(EditModeTest, EscPutsTheCursorOnTheNearestCellWithHalvesToEven) {
  struct Case {
    const char* keys;
    Cell cell;
  };
  // From cell (2, 3) the corner starts at (16, 24). Four single steps left and up give (12, 20),
  // or 1.5 and 2.5 cells, and both become 2: rounding halves up would give row 3, and cutting them
  // off would give column 1.
  const Case cases[] = {
      {"RShift+KP4 RShift+KP4 RShift+KP4 RShift+KP4 RShift+KP8 RShift+KP8 RShift+KP8 RShift+KP8", {2, 2}},  // 1.5, 2.5
      {"RShift+KP6 RShift+KP6 RShift+KP6 RShift+KP6 RShift+KP6", {3, 3}},  // 21 / 8 = 2.625
      {"RShift+KP6 RShift+KP6 RShift+KP6", {2, 3}},                        // 19 / 8 = 2.375
      {"Down Down", {2, 5}},
  };
  for (const Case& c : cases) {
    editor = std::make_unique<Editor>(machine);
    PlaceBitmapCursor(2, 3);
    EXPECT_EQ(Run(std::string(c.keys) + " Esc"), static_cast<int>(Resume::BitmapTop)) << c.keys;
    EXPECT_EQ(editor->cursor_cell, c.cell) << c.keys;
  }
}

TEST_F(EditModeTest, ABoxStartedInAnOuterCellIsMovedOntoTheScreen) {
  struct Case {
    int column, row;
    int x, y;
  };
  // Cell (39, 24) would start at (312, 192) and is pulled back to (304, 184); cell (38, 23)
  // already starts there.
  const Case cases[] = {{0, 0, 8, 8}, {39, 24, 304, 184}, {38, 23, 304, 184}, {0, 12, 8, 96}};
  for (const Case& c : cases) {
    editor = std::make_unique<Editor>(machine);
    screen().ClearScreen();
    PlaceBitmapCursor(c.column, c.row);
    // At (304, 184) either growth would put the outline at x 320 or y 200, off the screen, so both
    // must be refused.
    ASSERT_EQ(Run("RShift+Down RShift+Right"), kNoResult);
    EXPECT_EQ(corner(), (PixelPoint{static_cast<int16_t>(c.x), static_cast<int16_t>(c.y)})) << c.column;
    EXPECT_GE(corner().x - 1, 0);
    EXPECT_LE(right() + 1, 319);
    EXPECT_LE(bottom() + 1, 199);
    EXPECT_TRUE(ShowsDottedFrame(screen(), corner().x - 1, corner().y - 1, right() + 1, bottom() + 1)) << c.column;
  }
}

TEST_F(EditModeTest, F1ShowsTheEditModeHelp) {
  PlaceBitmapCursor(12, 10);
  // The keys end while the help is showing, so its screen is still there to be checked.
  ASSERT_EQ(Run("F1"), kNoResult);
  ASSERT_EQ(screen().Mode(), ScreenMode::Graphics640);
  EXPECT_EQ(TextAt(screen(), 2, 20, 35), "USE OF KEYBOARD IN BITMAP EDIT MODE");
}

TEST_F(EditModeTest, AfterTheHelpTheEntryStartsAnEightByEightBoxAtTheCorner) {
  DrawPattern(11, 11, 290, 180);
  PlaceBitmapCursor(12, 10);
  const Screen before = screen();
  ASSERT_EQ(Run("PgDn RShift+KP6 F1 Space"), kNoResult);
  EXPECT_EQ(screen().Mode(), ScreenMode::Graphics320);
  EXPECT_EQ(editor->prompt_line, "edit");
  EXPECT_EQ(corner(), (PixelPoint{97, 80}));
  EXPECT_EQ(right(), 104);
  EXPECT_EQ(bottom(), 87);
  // The help found the first outline, which the picture keeps in colour 0.
  Screen under = before;
  // PgDn and one step right made the box 97..112 by 80..95, and this is its outline. The new 8 x 8
  // box shares the corner, so its own outline overlaps part of the blanked one.
  under.DrawFrame(96, 79, 113, 96, 0);
  EXPECT_TRUE(ShowsDottedFrame(screen(), 96, 79, 105, 88, &under));
}

TEST_F(EditModeTest, TheOutlineTheHelpFoundStaysBlankInThePicture) {
  DrawPattern(11, 11, 290, 180);
  PlaceBitmapCursor(12, 10);
  const Screen before = screen();
  ASSERT_EQ(Run("PgDn F1 Space Esc"), static_cast<int>(Resume::BitmapTop));
  // The 16 x 16 box's outline was painted over before the help saved the picture.
  for (int y = 79; y <= 96; ++y) {
    // The block also holds the right and bottom sides of the later 8 x 8 box's outline, at x 104
    // and y 88. Those pixels must be back to the picture after Esc; just the 16 x 16 outline stays
    // 0.
    for (int x = 95; x <= 112; ++x) {
      const bool on_outline = x == 95 || x == 112 || y == 79 || y == 96;
      EXPECT_EQ(screen().Pixel(x, y), on_outline ? 0 : before.Pixel(x, y)) << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace korvidex::testing
