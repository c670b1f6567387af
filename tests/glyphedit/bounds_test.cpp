#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphedit_fixture.h"

namespace korvidex::testing {
namespace {

std::string Repeat(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key + " ";
  return keys;
}

// The largest box the keys make: from (8, 8) to (303, 191).
const std::string kLargestBox = Repeat("PgDn", 30) + Repeat("RShift+Right", 20) + Repeat("RShift+Down", 5);

class LargestBoxTest : public EditModeTest {
 protected:
  LargestBoxTest() {
    DrawPattern(0, 0, 320, 200);
    PlaceBitmapCursor(1, 1);
  }
};

TEST_F(LargestBoxTest, GrowsToTheWindowsEdges) {
  ASSERT_EQ(Run(kLargestBox), kNoResult);
  EXPECT_EQ(corner(), (PixelPoint{8, 8}));
  EXPECT_EQ(right(), 303);
  EXPECT_EQ(bottom(), 191);
}

TEST_F(LargestBoxTest, TheMagnifiedHotSpotStaysWithinTheDots) {
  struct Case {
    std::string keys;
    PixelPoint cursor;
  };
  const Case cases[] = {
      {Repeat("Right", 160) + Repeat("Down", 70), {298, 187}},
      {Repeat("Up", 3) + Repeat("Left", 3), {12, 67}},
      {"Down " + Repeat("Up", 3), {12, 69}},
  };
  for (const Case& c : cases) {
    editor = std::make_unique<Editor>(machine);
    DrawPattern(0, 0, 320, 200);
    PlaceBitmapCursor(1, 1);
    ASSERT_EQ(Run(kLargestBox + "Ctrl+X " + c.keys), kNoResult);
    EXPECT_EQ(corner(), c.cursor);
  }
}

TEST_F(LargestBoxTest, EnlargeAndMagnifyWriteOnlyTheirTargetArea) {
  for (const char* keys : {"Ctrl+Z", "Ctrl+X Esc"}) {
    editor = std::make_unique<Editor>(machine);
    DrawPattern(0, 0, 320, 200);
    PlaceBitmapCursor(1, 1);
    // Row 192 and column 304 carry the frame, cells 36..39 of row 24 the mode label.
    const std::vector<int> right_of_target = Pixels(300, 12, 4, 180);
    const std::vector<int> below_target = Pixels(12, 193, 276, 7);
    ASSERT_EQ(Run(kLargestBox + keys), kNoResult) << keys;
    EXPECT_EQ(Pixels(300, 12, 4, 180), right_of_target) << keys;
    EXPECT_EQ(Pixels(12, 193, 276, 7), below_target) << keys;
  }
}

TEST_F(LargestBoxTest, DragsDoNotLeaveTheirBounds) {
  for (const char* keys : {"Ctrl+C Right Down RShift+KP6 RShift+KP2", "Ctrl+S Left Up RShift+KP4 RShift+KP8"}) {
    editor = std::make_unique<Editor>(machine);
    PlaceBitmapCursor(1, 1);
    ASSERT_EQ(Run(kLargestBox + keys), kNoResult) << keys;
    EXPECT_EQ(corner(), (PixelPoint{8, 8})) << keys;
    EXPECT_EQ(right(), 303) << keys;
    EXPECT_EQ(bottom(), 191) << keys;
  }
}

TEST_F(LargestBoxTest, TurnAndInstallOfTheWholeWindowKeepToTheDrawing) {
  editor->view_origin = ViewOrigin{LastColumnOrigin(kLargeColumnLimit), kLastRowOrigin};
  ASSERT_EQ(Run(kLargestBox + "Tab Ctrl+T Tab Esc"), static_cast<int>(Resume::BitmapTop));
  // Screen cell (c, r) is drawing cell (57 + r, 93 + c). The turned picture lies right of
  // x 120, so the cells left of it stay blank from the turn; the last row gets codes.
  EXPECT_EQ(editor->document.Cell(0, 58, 94), 32);
  EXPECT_GE(editor->document.Cell(0, kLastRow, 93 + 20), kFirstUserCode);
  EXPECT_GE(editor->document.Cell(0, kLastRow, 93 + 37), kFirstUserCode);
  EXPECT_EQ(editor->document.Cell(0, 57, 94), 0);  // the ruler row above the window
  EXPECT_GT(editor->document.HighestInstalledCode(), kFirstUserCode);
}

}  // namespace
}  // namespace korvidex::testing
