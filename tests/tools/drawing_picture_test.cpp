/*
 * Tests the steps that turn a drawing into an exportable picture: rendering cells to pixels,
 * finding the inked area, collecting text runs, making a title, and covering a colour with
 * rectangles. A fixture supplies an empty grid and glyph sets, which a test fills with a few known
 * glyphs before it calls the function concerned. Pixels are compared as indices into the picture's
 * colour list, and the colours are checked separately. The rectangle tests need no drawing and
 * build their pictures by hand.
 */
#include "tools/drawing_picture.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace korvidex {
namespace {

// A fresh drawing and sets, off the stack.
struct Fixture {
  std::unique_ptr<GlyphSets> sets = std::make_unique<GlyphSets>();
  std::unique_ptr<CellGrid> drawing = std::make_unique<CellGrid>();

  // Glyph `code` all in `attribute`.
  void Solid(int code, int attribute) {
    // A pixel takes two bits, and multiplying by 0x55 repeats them four times in a byte: attribute
    // 2 gives 0xAA, and the whole row 0xAAAA. The attribute must lie in 0..3.
    const uint16_t quad = static_cast<uint16_t>(attribute * 0x55);
    for (int row = 0; row < kGlyphRows; ++row) sets->SetRow(code, row, static_cast<uint16_t>(quad | quad << 8));
  }
  void Text(int row, int column, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) drawing->At(row, column + static_cast<int>(i)) = static_cast<GlyphCode>(text[i]);
  }
};

// Gives the index into the picture's colours, not a colour; pixels are stored row after row.
uint8_t PixelAt(const DrawingPicture& picture, int x, int y) {
  return picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width_px) + static_cast<size_t>(x)];
}

bool Same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(DrawingPicture, DrawsEveryCellOfTheWholeDrawingFromItsSetAndLeavesBlankCodesBlank) {
  Fixture f;
  // Main glyph 300: pixel 0 of row 0 in attribute 1, pixel 7 of row 7 in attribute 2; user
  // glyph 4096 all attribute 3; glyph 32 has a picture that must not show.
  f.sets->SetRow(300, 0, 0x0040);
  // The low byte of a row word holds pixels 0..3 and the high byte pixels 4..7, the leftmost in
  // the top two bits. So 0x0040 puts 1 into pixel 0, and 0x0200 puts 2 into pixel 7.
  f.sets->SetRow(300, 7, 0x0200);
  f.Solid(4096, 3);
  f.Solid(32, 3);
  f.drawing->At(1, 1) = 300;
  f.drawing->At(1, 2) = 4096;
  f.drawing->At(2, 1) = 32;
  f.drawing->At(2, 2) = 9000;  // no glyph
  f.drawing->At(80, 131) = 4096;  // past what the window shows, inside what the printout covers
  f.drawing->At(0, 5) = 4096;  // row 0 lies under the ruler and is not drawn

  const DrawingPicture picture = DrawDrawingPicture(*f.drawing, *f.sets, kLargeColumnLimit, PictureLook{});
  EXPECT_EQ(picture.area, (CellArea{1, 1, 80, 131}));
  // ASSERT rather than EXPECT, because PixelAt computes its index from the width and has no range
  // check.
  ASSERT_EQ(picture.width_px, 131 * 8);
  ASSERT_EQ(picture.height_px, 80 * 8);
  // The editor's screen colours: black, cyan, magenta, white (the monochrome monitor's grey).
  ASSERT_EQ(picture.colours.size(), 4u);
  EXPECT_TRUE(Same(picture.colours[0], DisplayColour(0)));
  EXPECT_TRUE(Same(picture.colours[3], DisplayColour(7)));
  EXPECT_EQ(PixelAt(picture, 0, 0), 1);
  EXPECT_EQ(PixelAt(picture, 1, 0), 0);
  EXPECT_EQ(PixelAt(picture, 7, 7), 2);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The loops cover the first two rows and columns of cells. The top left cell is left to the
      // single checks above; of the other three, the user glyph alone may show ink, as code 32 and
      // code 9000 have to stay blank.
      const bool user_glyph = y < 8 && x >= 8;
      if (x >= 8 || y >= 8) {
        EXPECT_EQ(PixelAt(picture, x, y), user_glyph ? 3 : 0) << x << "," << y;
      }
    }
  }
  // The last pixel of the last cell, x = 1047, y = 639.
  EXPECT_EQ(PixelAt(picture, 130 * 8 + 7, 79 * 8 + 7), 3);
  // Column 5 starts at x = 32. A glyph there would mean that row 0 of the grid had been drawn into
  // the picture's first row.
  EXPECT_EQ(PixelAt(picture, 4 * 8, 0), 0);

  EXPECT_EQ(DrawDrawingPicture(*f.drawing, *f.sets, kSmallColumnLimit, PictureLook{}).width_px, 99 * 8);
}

TEST(DrawingPicture, PrintColoursAreBlackInkOnWhiteAndAColourMonitorGivesItsOwn) {
  Fixture f;
  f.sets->SetRow(300, 0, 0x00E4);  // pixels 0..3 in attributes 3, 2, 1, 0
  f.drawing->At(1, 1) = 300;
  const DrawingPicture print =
      DrawDrawingPicture(*f.drawing, *f.sets, kLargeColumnLimit, PictureLook{PictureExtent::Whole, PictureColours::Print, "M"});
  ASSERT_EQ(print.colours.size(), 2u);
  EXPECT_TRUE(Same(print.colours[0], Rgb{255, 255, 255}));
  EXPECT_TRUE(Same(print.colours[1], Rgb{0, 0, 0}));
  // In print colours a pixel is either paper (0) or ink (1), so attributes 3, 2 and 1 all come out
  // as 1, while the screen picture below keeps the 3.
  EXPECT_EQ(PixelAt(print, 0, 0), 1);
  EXPECT_EQ(PixelAt(print, 1, 0), 1);
  EXPECT_EQ(PixelAt(print, 2, 0), 1);
  EXPECT_EQ(PixelAt(print, 3, 0), 0);

  const DrawingPicture colour =
      DrawDrawingPicture(*f.drawing, *f.sets, kLargeColumnLimit, PictureLook{PictureExtent::Whole, PictureColours::Screen, "C"});
  EXPECT_TRUE(Same(colour.colours[0], DisplayColour(1)));   // blue background
  EXPECT_TRUE(Same(colour.colours[3], DisplayColour(15)));  // bright white
  EXPECT_EQ(PixelAt(colour, 0, 0), 3);
}

// One drawing and the area it should be cropped to. An area reads as first row, first column,
// number of rows, number of columns.
struct CropCase {
  const char* name;
  std::vector<std::pair<int, int>> ink;  // cells (row, column) holding a glyph with ink
  int column_limit;
  CellArea expected;
};
void PrintTo(const CropCase& c, std::ostream* out) { *out << c.name; }

class CropAreaTest : public testing::TestWithParam<CropCase> {};

TEST_P(CropAreaTest, HoldsEveryInkedCellAndOneBlankCellAround) {
  Fixture f;
  f.Solid(300, 3);
  for (const auto& [row, column] : GetParam().ink) f.drawing->At(row, column) = 300;
  EXPECT_EQ(CropArea(*f.drawing, *f.sets, GetParam().column_limit), GetParam().expected);
}

// Ink in rows 5..12 and columns 7..30 grows by one cell on each side to rows 4..13 and columns
// 6..31, hence {4, 6, 10, 26}. At a border the margin is cut off: column 99 of a small drawing
// gets no column 100, which leaves 2 columns. Without ink the result is the whole drawing, not an
// empty area.
INSTANTIATE_TEST_SUITE_P(
    Cases, CropAreaTest,
    testing::Values(CropCase{"OneCell", {{10, 20}}, kLargeColumnLimit, {9, 19, 3, 3}},
                    CropCase{"TwoCornersOfABox", {{5, 7}, {12, 30}}, kLargeColumnLimit, {4, 6, 10, 26}},
                    CropCase{"AtTheDrawingsEdgesNoBlankIsAdded", {{1, 1}, {80, 131}}, kLargeColumnLimit, {1, 1, 80, 131}},
                    CropCase{"SmallDrawingEndsAtColumn99", {{3, 99}}, kSmallColumnLimit, {2, 98, 3, 2}},
                    CropCase{"NoInkGivesTheWholeDrawing", {}, kLargeColumnLimit, {1, 1, 80, 131}}),
    ParamName());

TEST(CropArea, LeavesOutTheNameStampGlyphsWithoutInkAndCodesWithoutGlyph) {
  Fixture f;
  f.Solid(300, 3);
  // The stamp's letters get ink of their own; otherwise they would be left out as empty glyphs and
  // the stamp rule would go untested.
  f.Solid('r', 3);
  f.Solid('c', 3);
  f.Solid('f', 3);
  f.drawing->At(10, 10) = 300;
  f.drawing->At(20, 40) = 301;    // an empty glyph
  f.drawing->At(30, 50) = 9000;   // no glyph at all
  f.Text(77, 127, "rcf");         // the name stamp of a large drawing
  EXPECT_EQ(CropArea(*f.drawing, *f.sets, kLargeColumnLimit), (CellArea{9, 9, 3, 3}));
  // In a small drawing the stamp stands at columns 96..98.
  f.Text(77, 127, "   ");
  f.Text(77, 96, "rcf");
  EXPECT_EQ(CropArea(*f.drawing, *f.sets, kSmallColumnLimit), (CellArea{9, 9, 3, 3}));
  // Anything else there is part of the drawing.
  f.drawing->At(77, 97) = 300;
  // With its middle letter replaced, the text is no longer a stamp, so the f in column 98 counts
  // as ink too. Rows 10..77 and columns 10..98 with their margin give rows 9..78 and columns
  // 9..99, that is 70 by 91.
  EXPECT_EQ(CropArea(*f.drawing, *f.sets, kSmallColumnLimit), (CellArea{9, 9, 70, 91}));
}

TEST(TextRuns, JoinWordsOverSingleBlanksAndEndAtTwoBlanksOtherCodesAndTheAreasEdge) {
  Fixture f;
  f.Text(2, 2, "RC LOW-PASS FILTER");
  f.Text(4, 5, "R1");
  f.drawing->At(4, 7) = 0;  // a blank of code 0 counts as one too
  // K stands in column 10 and two blanks follow, so the run ends there and OUT starts a new one in
  // column 13.
  f.Text(4, 8, "10K  OUT");
  f.Text(6, 3, "IN");
  f.drawing->At(6, 5) = 216;  // a wire
  // The trailing blank must not appear in the run, which is expected as plain "C1".
  f.Text(6, 6, "C1 ");
  // Markup characters are expected unchanged, so a caller that writes runs into a markup format
  // has to escape them itself.
  f.Text(8, 1, "<&\">");
  const std::vector<TextRun> runs = TextRuns(*f.drawing, WholeArea(kLargeColumnLimit));
  // Runs are expected row by row and from left to right within a row; the comparison depends on
  // that order.
  const std::vector<TextRun> expected = {{2, 2, "RC LOW-PASS FILTER"}, {4, 5, "R1 10K"}, {4, 13, "OUT"},
                                         {6, 3, "IN"},                 {6, 6, "C1"},     {8, 1, "<&\">"}};
  EXPECT_EQ(runs, expected);
  // An area cuts runs at its sides.
  EXPECT_EQ(TextRuns(*f.drawing, CellArea{2, 5, 1, 3}), (std::vector<TextRun>{{2, 5, "LOW"}}));
}

TEST(DrawingTitle, IsTheFileNameAndTheFirstTextInPrintableAscii) {
  EXPECT_EQ(DrawingTitle("KRV-ART.FLT", {{2, 2, "ACTIVE FILTER"}, {5, 1, "R1"}}), "KRV-ART.FLT - ACTIVE FILTER");
  EXPECT_EQ(DrawingTitle("KRV-ART.ABC", {}), "KRV-ART.ABC");
  // Replacement works byte by byte: the escape and bell characters give one question mark each,
  // and the two bytes of an accented UTF-8 letter give two.
  EXPECT_EQ(DrawingTitle("a\x1b]0;x\x07\xc3\xa9", {}), "a?]0;x???");
}

TEST(ColourRectangles, CoverEachPixelOfTheirColourExactlyOnce) {
  DrawingPicture picture;
  // Unequal sides make a mix-up of x and y show, and the fixed seed gives the same pixels on every
  // run.
  picture.width_px = 37;
  picture.height_px = 23;
  picture.colours = {Rgb{0, 0, 0}, Rgb{1, 1, 1}, Rgb{2, 2, 2}};
  std::mt19937 random(7);
  for (int i = 0; i < picture.width_px * picture.height_px; ++i) picture.pixels.push_back(static_cast<uint8_t>(random() % 3));
  for (uint8_t colour = 0; colour < 3; ++colour) {
    // Counts how many rectangles cover each pixel. Comparing with exactly 1 or 0 catches gaps,
    // overlaps and rectangles that spill onto another colour.
    std::vector<int> covered(picture.pixels.size(), 0);
    for (const PixelRect& rect : ColourRectangles(picture, colour)) {
      for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x) ++covered[static_cast<size_t>(y * picture.width_px + x)];
    }
    for (size_t i = 0; i < covered.size(); ++i) ASSERT_EQ(covered[i], picture.pixels[i] == colour ? 1 : 0) << i;
  }
}

TEST(ColourRectangles, MergeRunsOfTheSameColumnsDownwards) {
  // A 4 x 3 block with a one-pixel stem under its left column: two rectangles.
  DrawingPicture picture;
  picture.width_px = 6;
  picture.height_px = 5;
  picture.pixels = {0, 0, 0, 0, 0, 0,  //
                    0, 1, 1, 1, 1, 0,  //
                    0, 1, 1, 1, 1, 0,  //
                    0, 1, 1, 1, 1, 0,  //
                    0, 1, 0, 0, 0, 0};
  const std::vector<PixelRect> rectangles = ColourRectangles(picture, 1);
  // Collected into a set because the order of the rectangles is not part of what is tested.
  const std::set<std::tuple<int, int, int, int>> found = [&] {
    std::set<std::tuple<int, int, int, int>> set;
    for (const PixelRect& r : rectangles) set.insert({r.x, r.y, r.width, r.height});
    return set;
  }();
  // Rows 1..3 have the same run, columns 1..4, and join into one rectangle of height 3. The run in
  // row 4 is one pixel wide, so it starts a rectangle of its own although it touches the block.
  EXPECT_EQ(found, (std::set<std::tuple<int, int, int, int>>{{1, 1, 4, 3}, {1, 4, 1, 1}}));
}

}  // namespace
}  // namespace korvidex
