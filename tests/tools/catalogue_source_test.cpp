/*
 * Checks the compiler that turns a catalogue's source text into a drawing: where the palette, the
 * parts, their turns and the name land, and which line is blamed for bad input. The tests share
 * one small glyph set, compiled from text on first use, whose names tell which glyphs are turns of
 * one another. Good sources are compiled and single cells of the grid compared with expected
 * codes; bad ones run as a parameterised suite that looks at the refusal and its line number.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"
#include "tools/source/catalogue_source.h"

namespace korvidex {
namespace {

// Every glyph gets the same picture, one full row above seven empty ones, so the tests tell glyphs
// apart by code and name, not by shape.
std::string Glyph(int code, const std::string& name) { return "glyph " + std::to_string(code) + " " + name + "\n33333333\n00000000\n00000000\n00000000\n00000000\n00000000\n00000000\n00000000\n"; }

const CompiledGlyphSet& Glyphs() {
  static CompiledGlyphSet glyphs;
  // The lambda runs once, but its result is checked on each call, so a glyph source that fails to
  // compile is reported in every test that uses the set.
  static const bool compiled = [] {
    std::string text = "set main\n";
    text += Glyph(216, "wire-h") + Glyph(217, "wire-v") + Glyph(218, "wire-h2") + Glyph(219, "wire-v2");
    text += Glyph(224, "wire-tee-down") + Glyph(225, "wire-tee-left") + Glyph(226, "wire-tee-up") +
            Glyph(227, "wire-tee-right");
    text += Glyph(240, "part") + Glyph(241, "part-turned-1") + Glyph(242, "part-turned-2") + Glyph(243, "part-turned-3");
    text += Glyph(300, "lone") + Glyph(132, "row-one") + Glyph(133, "other");
    SourceError error;
    return CompileGlyphSource(text, glyphs, error);
  }();
  EXPECT_TRUE(compiled);
  return glyphs;
}

// Takes the cell codes themselves as characters, unlike the screen reader of the same name. It
// suits cells that hold text: a glyph code such as 300 would be cut to 44, a comma.
std::string TextAt(const CellGrid& grid, int row, int column, int length) {
  std::string text;
  for (int k = 0; k < length; ++k) text += static_cast<char>(grid.At(row, column + k));
  return text;
}

TEST(CatalogueSource, ShowsThePaletteRowsThenEveryPartInItsFourTurns) {
  static CompiledDrawing drawing;
  SourceError error;
  // An ASSERT, because the checks that follow read a grid that is meaningful after a successful
  // compile.
  ASSERT_TRUE(CompileCatalogueSource("title T1\nname cat\nkey - 216\nkey P 240\nkey L 300\n"
                                     "part thing\n|-P\nend\npart single once\n|L\nend\n",
                                     Glyphs(), drawing, error))
      << error.line << ": " << error.message;
  const CellGrid& grid = drawing.grid;
  EXPECT_EQ(TextAt(grid, 2, 2, 2), "T1");
  // Palette column 0 row 1 (codes 132..135) on row 5, two cells apart, then its first code
  // and, as its variants are different glyphs, the first one's name.
  for (int variant = 0; variant < 4; ++variant) EXPECT_EQ(grid.At(5, 1 + 2 * variant), 132 + variant);
  // The name is that of code 132 alone, although 133 is called "other": variants that are not
  // turns of one glyph are listed under the first.
  EXPECT_EQ(TextAt(grid, 5, 10, 11), "132 row-one");
  // The numbers follow from 21 palette rows a column and 4 variants a row, starting at code 128:
  // 128 + 4 * (3 * 21 + 20) + 3 = 463. Row 20 stands on drawing row 3 + 2 * 20 = 43, which leaves
  // row 45 for the first part label.
  EXPECT_EQ(grid.At(3 + 2 * 20, 100 + 6), 463);  // column 3, row 20, variant 3
  // The part: its label, then the four turns side by side, each cell turned with it.
  EXPECT_EQ(TextAt(grid, 45, 1, 5), "thing");
  // The expected columns allow each turn the wider of its cells and its label, plus one blank: 1 +
  // 5 + 1 = 7 after "thing", then 7 + 1 + 1 = 9, 9 + 2 + 1 = 12, and 12 + 1 + 1 = 14 for "single".
  EXPECT_EQ(grid.At(46, 1), 216);
  EXPECT_EQ(grid.At(46, 2), 240);
  EXPECT_EQ(grid.At(46, 7), 217);
  EXPECT_EQ(grid.At(47, 7), 241);
  // After a half turn the two cells have swapped places, so the part now stands left of its wire.
  EXPECT_EQ(grid.At(46, 9), 242);
  EXPECT_EQ(grid.At(46, 10), 218);
  EXPECT_EQ(grid.At(46, 12), 243);
  EXPECT_EQ(grid.At(47, 12), 219);
  // A part shown once, after them; nothing follows it.
  EXPECT_EQ(TextAt(grid, 45, 14, 6), "single");
  EXPECT_EQ(grid.At(46, 14), 300);
  for (int column = 15; column <= 130; ++column) EXPECT_EQ(grid.At(46, column), 0) << column;
  EXPECT_EQ(grid.At(77, 127), 'c');
}

TEST(CatalogueSource, APartsOnlyCatalogueStartsOnRowFourAndTurnsLinePiecesByTheirNames) {
  static CompiledDrawing drawing;
  SourceError error;
  ASSERT_TRUE(CompileCatalogueSource("title T2\nparts only\nkey T 224\npart tee\n|T\nend\n", Glyphs(), drawing, error))
      << error.line << ": " << error.message;
  const CellGrid& grid = drawing.grid;
  EXPECT_EQ(TextAt(grid, 2, 2, 2), "T2");
  // The check starts at row 7 because row 5 holds the tee itself in a catalogue without a palette.
  for (int row = 7; row <= 43; row += 2) EXPECT_EQ(grid.At(row, 1), 0) << "no palette row on row " << row;
  EXPECT_EQ(TextAt(grid, 4, 1, 3), "tee");
  // A tee with its stem down turns into the one with its stem to the left, and so on.
  EXPECT_EQ(grid.At(5, 1), 224);
  EXPECT_EQ(grid.At(5, 5), 225);
  EXPECT_EQ(grid.At(5, 7), 226);
  EXPECT_EQ(grid.At(5, 9), 227);
}

// A source that must be refused, with the line, counted from 1, that the error has to name.
struct BadCatalogue {
  const char* name;
  const char* text;
  int line;
};

void PrintTo(const BadCatalogue& c, std::ostream* os) { *os << c.name; }

class MalformedCatalogueSource : public testing::TestWithParam<BadCatalogue> {};

TEST_P(MalformedCatalogueSource, IsRefusedWithTheLineOfTheFault) {
  // One object serves all cases, which is harmless here because its contents are not read after a
  // refusal.
  static CompiledDrawing drawing;
  SourceError error;
  EXPECT_FALSE(CompileCatalogueSource(GetParam().text, Glyphs(), drawing, error));
  EXPECT_EQ(error.line, GetParam().line) << error.message;
}

// The blamed line depends on the fault: a character without a key is reported on its own row of
// cells (3), while a part lacking its end or its cells is reported on the line that opens it (2
// and 1).
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedCatalogueSource,
    testing::Values(BadCatalogue{"UnknownLine", "key - 216\nshape x\n", 2},
                    BadCatalogue{"KeyOutsideTheSet", "key - 4096\n", 1},
                    BadCatalogue{"CharacterWithoutKey", "key - 216\npart a\n|-X\nend\n", 3},
                    BadCatalogue{"PartWithoutEnd", "key - 216\npart a\n|-\n", 2},
                    BadCatalogue{"PartWithoutCells", "part a\nend\n", 1},
                    BadCatalogue{"PartsPastTheLastRow",
                                 "key - 216\npart tall\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n"
                                 "|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\n|-\nend\n",
                                 36}),
    ParamName());

}  // namespace
}  // namespace korvidex
