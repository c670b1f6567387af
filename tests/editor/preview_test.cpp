#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <utility>

#include "editor/preview.h"
#include "editor_fixture.h"
#include "support/editor_writes.h"

namespace korvidex::testing {
namespace {

TEST(GlyphQuartersTest, EachQuarterIsLitByAnyPixelInIt) {
  struct Case {
    int row;
    uint16_t word;
    Quarters lit;
  };
  const Case cases[] = {
      {0, 0x0040, {true, false, false, false}},  // one pixel of the left half, top row
      {3, 0x0003, {true, false, false, false}},  // the last left pixel of the last upper row
      {0, 0x0100, {false, true, false, false}},  // the rightmost pixel in colour 1
      {2, 0x8000, {false, true, false, false}},  // the sign bit: first right pixel in colour 2
      {4, 0x00C0, {false, false, true, false}},
      {7, 0x0001, {false, false, true, false}},
      {5, 0xC000, {false, false, false, true}},
      {6, 0x8080, {false, false, true, true}},
  };
  for (const Case& c : cases) {
    GlyphSets glyphs;
    glyphs.SetRow(4500, c.row, c.word);
    glyphs.SetRow(200, c.row, c.word);
    EXPECT_EQ(GlyphQuarters(glyphs, 4500), c.lit) << c.row << " " << c.word;
    EXPECT_EQ(GlyphQuarters(glyphs, 200), c.lit) << c.row << " " << c.word;
    EXPECT_EQ(GlyphQuarters(glyphs, 201), Quarters{}) << c.row << " " << c.word;
  }
}

TEST(GlyphQuartersTest, CodesWithoutAGlyphLightEveryQuarterAndBlanksAreLookedUp) {
  GlyphSets glyphs;
  const Quarters all{true, true, true, true};
  for (const int code : {-1, -32768, 8192, 32767}) EXPECT_EQ(GlyphQuarters(glyphs, code), all) << code;
  glyphs.SetRow(32, 0, 0x0040);
  glyphs.SetRow(0, 7, 0x4000);
  EXPECT_EQ(GlyphQuarters(glyphs, 32), (Quarters{true, false, false, false}));
  EXPECT_EQ(GlyphQuarters(glyphs, 0), (Quarters{false, false, false, true}));
}

constexpr int kBackground = 2;

bool SameCells(const DrawingStore& a, const DrawingStore& b) {
  for (int d = 0; d < kDrawingCount; ++d) {
    if (a.drawings[static_cast<size_t>(d)].cells != b.drawings[static_cast<size_t>(d)].cells) return false;
  }
  return true;
}

// Glyphs that light known quarters; every other glyph is empty.
class PreviewTest : public EditorTest {
 protected:
  PreviewTest() {
    editor->main_glyphs = GlyphSet(GlyphSetId::Main);
    editor->document.LoadUserGlyphSet([](std::span<uint16_t, kSetWords> set) { std::fill(set.begin(), set.end(), 0); });
    SetGlyphRow(*editor, 4200, 5, 0x0030);  // lower left
    SetGlyphRow(*editor, 300, 1, 0x0100);   // upper right
    SetGlyphRow(*editor, 301, 6, 0x8000);   // lower right
    SetGlyphRow(*editor, 32, 2, 0x0004);    // upper left: a blank code is still looked up
    At(1, 1) = 4200;
    At(80, 131) = 300;
    At(40, 65) = 301;
    At(10, 10) = 9000;
    At(20, 20) = 32;
    At(0, 50) = 9000;  // row 0 and column 0 are not shown
    At(50, 0) = 9000;
    SetCursor(14, 6);
    Redraw();
    // A background on every pixel, so that what the preview leaves alone shows.
    for (int y = 0; y < kScreenHeight; ++y) screen().DrawLine(0, y, 319, y, kBackground);
  }

  // The loop itself redraws the cursor indicators and the selected palette entry when the
  // key arrives, before the preview starts.
  static bool LoopDraws(int x, int y) {
    const auto in_cell = [x, y](int left, int top) { return x >= left && x < left + 8 && y >= top && y < top + 8; };
    return in_cell(8 * 14, 8 * 1) || in_cell(8 * 1, 8 * 6) || in_cell(311, 1);
  }

  // Checks every pixel: the picture from (16, 18) to (right, 177) dark except `lit`, the rest
  // of the screen still the background.
  void ExpectPicture(int right, const std::set<std::pair<int, int>>& lit) {
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool inside = x >= 16 && x <= right && y >= 18 && y <= 177;
        if (!inside && LoopDraws(x, y)) continue;
        const int expected = !inside ? kBackground : (lit.count({x, y}) != 0 ? 3 : 0);
        if (screen().Pixel(x, y) != expected && ++wrong <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << screen().Pixel(x, y) << ", expected " << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(PreviewTest, LargeDrawingShowsTwoByTwoPixelsPerCell) {
  Run("Ctrl+Z");
  ExpectPicture(278, {{17, 19}, {278, 176}, {146, 97}, {35, 36}, {36, 36}, {35, 37}, {36, 37}, {55, 56}});
}

TEST_F(PreviewTest, SmallDrawingEndsAtColumn99) {
  editor->column_limit = kSmallColumnLimit;
  At(3, 99) = 300;
  At(3, 100) = 300;
  Run("Ctrl+Z");
  ExpectPicture(214, {{17, 19}, {146, 97}, {35, 36}, {36, 36}, {35, 37}, {36, 37}, {55, 56}, {214, 22}});
}

TEST_F(PreviewTest, OtherKeysAreIgnoredAndCtrlZRestoresTheEditorScreen) {
  const DrawingStore before = editor->document.Drawings();
  Run("Ctrl+Z Esc \"a\" Del Ctrl+C Enter F1");
  EXPECT_EQ(screen().Pixel(17, 19), 3);
  EXPECT_EQ(screen().Pixel(0, 0), kBackground);
  EXPECT_TRUE(left_to.empty());
  EXPECT_TRUE(SameCells(before, editor->document.Drawings()));

  Run("Ctrl+Z Esc \"a\" Ctrl+Z");
  EXPECT_EQ(cursor(), (Cell{14, 6}));
  EXPECT_TRUE(SameCells(before, editor->document.Drawings()));
  const auto shown = screen().Video();
  Redraw();
  EXPECT_EQ(shown, screen().Video());
}

}  // namespace
}  // namespace korvidex::testing
