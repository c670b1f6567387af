/*
 * Compiles glyph sources held in strings and checks the packed row words, the names and the
 * refusals. CompileGlyphSource fills a CompiledGlyphSet from pixel digits or from the screen font,
 * and Word picks single rows out of its storage. Sources with a fault must fail and leave the line
 * and a telling message in the SourceError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "core/screen.h"
#include "support/test_support.h"
#include "tools/source/glyph_source.h"

namespace korvidex {
namespace {

// Storage holds row 0 of all glyphs, then row 1, and so on, so a glyph's rows lie kGlyphsPerSet
// words apart. The index counts from the set's first code: in a user set, code 4096 is index 0.
uint16_t Word(const CompiledGlyphSet& set, int index, int row) { return set.storage[row * kGlyphsPerSet + index]; }

TEST(GlyphSource, PixelDigitsBecomeRowWordsLeftmostPixelInTheTopBitsOfTheLowByte) {
  CompiledGlyphSet set;
  SourceError error;
  // Two bits a pixel, the left four pixels in the low byte: "1230" packs as 01 10 11 00 = 0x6C,
  // which gives 0x006C on the left half and 0x6C00 on the right.
  ASSERT_TRUE(CompileGlyphSource("glyph 300 sample\n03330333\n30000000\n00000003\n12300000\n"
                                 "00001230\n00000000\n00000000\n33333333\n",
                                 set, error))
      << error.message;
  EXPECT_EQ(Word(set, 300, 0), 0x3F3F);
  EXPECT_EQ(Word(set, 300, 1), 0x00C0);
  EXPECT_EQ(Word(set, 300, 2), 0x0300);
  EXPECT_EQ(Word(set, 300, 3), 0x006C);
  EXPECT_EQ(Word(set, 300, 4), 0x6C00);
  EXPECT_EQ(Word(set, 300, 7), 0xFFFF);
  EXPECT_TRUE(set.defined[300]);
  EXPECT_FALSE(set.defined[299]);
}

TEST(GlyphSource, KeepsTheNameOfEveryGlyphByCode) {
  CompiledGlyphSet set;
  SourceError error;
  ASSERT_TRUE(CompileGlyphSource("glyph 66 second-letter\nfont\n# a comment\nglyph 65 A\nfont\n", set, error))
      << error.message;
  const std::map<int, std::string> expected{{65, "A"}, {66, "second-letter"}};
  EXPECT_EQ(set.names, expected);
}

TEST(GlyphSource, FontTakesTheScreenFontShapeInColourThree) {
  CompiledGlyphSet set;
  SourceError error;
  ASSERT_TRUE(CompileGlyphSource("glyph 65 A\nfont\n", set, error)) << error.message;
  for (int row = 0; row < kGlyphRows; ++row) {
    const uint8_t bits = ScreenFont()[65 * 8 + row];
    for (int x = 0; x < 8; ++x) {
      // Shifts run 6, 4, 2, 0 for x 0 to 3 and 14, 12, 10, 8 for x 4 to 7. The font byte has its
      // leftmost pixel in bit 7, hence the 7 - x below.
      const int shift = (x < 4 ? 0 : 8) + 6 - 2 * (x % 4);
      EXPECT_EQ(Word(set, 65, row) >> shift & 3, (bits >> (7 - x) & 1) ? 3 : 0) << "row " << row << " x " << x;
    }
  }
}

TEST(GlyphSource, UserSetHoldsCodesFromFirstUserCode) {
  CompiledGlyphSet set;
  SourceError error;
  // The line of 72 blanks before the pixel rows must be skipped, not taken for a row; otherwise
  // the rows would not land at 0 and 7.
  ASSERT_TRUE(CompileGlyphSource("set user\n# first user glyph\nglyph 4096 u\n" + std::string(8 * 9, ' ') +
                                     "\n33333333\n00000000\n00000000\n00000000\n00000000\n00000000\n00000000\n00000001\n",
                                 set, error))
      << error.message;
  EXPECT_EQ(set.kind, GlyphSetKind::User);
  EXPECT_EQ(Word(set, 0, 0), 0xFFFF);
  EXPECT_EQ(Word(set, 0, 7), 0x0100);
}

struct MalformedCase {
  const char* text;
  int line;
  const char* says;
};

// Named after the line at fault.
void PrintTo(const MalformedCase& c, std::ostream* os) {
  std::string_view text = c.text;
  for (int line = 1; line < c.line; ++line) text.remove_prefix(std::min(text.size(), text.find('\n') + 1));
  *os << "line " << c.line << " " << text.substr(0, text.find('\n'));
}

class MalformedGlyphSource : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedGlyphSource, IsRefusedWithTheLineOfTheFault) {
  CompiledGlyphSet set;
  SourceError error;
  EXPECT_FALSE(CompileGlyphSource(GetParam().text, set, error));
  EXPECT_EQ(error.line, GetParam().line);
  EXPECT_NE(error.message.find(GetParam().says), std::string::npos) << error.message;
}

const char kRows[] = "00000000\n00000000\n00000000\n00000000\n00000000\n00000000\n00000000\n00000000\n";

// A digit above 3 does not fit a pixel's two bits. A block cut short is reported at the last row
// it has, not at its header. Without a "set" line the main set applies, which 4096 lies outside,
// while the user set refuses 4095, one below its first code.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedGlyphSource,
    testing::Values(
        MalformedCase{"glyph 200 a\n0000000\n", 2, "eight pixel digits"},
        MalformedCase{"glyph 200 a\n00000000\n00400000\n", 3, "eight pixel digits"},
        MalformedCase{"\nglyph 200 a\n00000000\n00000000\n", 4, "ends after 2 rows"},
        MalformedCase{"glyph x a\n", 1, "not a number"},
        MalformedCase{"glyph 4096 a\n", 1, "outside the set"},
        MalformedCase{"set user\nglyph 4095 a\n", 2, "outside the set"},
        MalformedCase{"glyph 300 font-less\nfont\n", 2, "no shape"},
        MalformedCase{"pixel 200 a\n", 1, "expected \"glyph"},
        MalformedCase{"glyph 200\n", 1, "expected \"glyph"}),
    ParamName());

TEST(GlyphSource, ACodeDefinedTwiceNamesTheSecondBlock) {
  CompiledGlyphSet set;
  SourceError error;
  const std::string text = std::string("glyph 200 a\n") + kRows + "glyph 200 b\n" + kRows;
  EXPECT_FALSE(CompileGlyphSource(text, set, error));
  EXPECT_EQ(error.line, 10);
  EXPECT_NE(error.message.find("twice"), std::string::npos);
}

}  // namespace
}  // namespace korvidex
