/*
 * Checks the byte stream that BuildPrintStream makes from glyphs, a drawing, settings and options.
 * Blank drawings are compared with streams spelled out by hand through Bytes, Append and Line, and
 * a mixed drawing with the one ReferenceStream builds on its own. The remaining tests take the
 * smaller steps one at a time: which pixels print, which glyph rows repeat, which codes stay
 * blank, how the port name picks the line end and which settings fit in a byte. When a full stream
 * comparison fails, these narrower tests help to tell which step went wrong.
 */
#include "print/print_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print_fixtures.h"

namespace korvidex {
namespace {

using print_test::MixedDrawing;
using print_test::ReferenceStream;
using print_test::ScrambledGlyphs;

// Takes ints so that printer codes can be listed in decimal without casts; a value outside 0 to
// 255 would be cut to its low byte without a word.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (const int value : values) bytes.push_back(static_cast<uint8_t>(value));
  return bytes;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) { out.insert(out.end(), more.begin(), more.end()); }

// One graphics line of 960 equal data bytes, `strikes` times joined by carriage returns.
std::vector<uint8_t> Line(uint8_t data, int strikes = 1) {
  // The header's count is 192 + 3 * 256 = 960, twelve bytes for each of the 80 rows, so it has to
  // change together with the data length below.
  std::vector<uint8_t> out;
  for (int strike = 0; strike < strikes; ++strike) {
    // The return stands between strikes only and the caller adds what follows the last one:
    // Line(240, 3) is 3 * 964 + 2 = 2894 bytes.
    if (strike > 0) out.push_back(13);
    Append(out, Bytes({27, 76, 192, 3}));
    out.insert(out.end(), 960, data);
  }
  return out;
}

// The glyphs are scrambled although nothing shows, so a builder that looked up a glyph for a blank
// cell would send bytes other than zero.
TEST(PrintStream, BlankLargeDrawingFastIsResetBandsOfZerosAndReset) {
  const auto glyphs = ScrambledGlyphs();
  const CellGrid drawing{};
  std::vector<uint8_t> expected = Bytes({27, 64, 13, 10});
  for (int band = 0; band < 131; ++band) {
    Append(expected, Line(0));
    Append(expected, Bytes({27, 74, 24, 13}));
  }
  Append(expected, Bytes({27, 64}));
  EXPECT_EQ(BuildPrintStream(*glyphs, drawing, kLargeColumnLimit, Settings{}, PrintOptions{}), expected);
}

// Negative printing turns a blank cell into all needles of the pass: four needles give 0xF0 = 240
// and two give 0xC0 = 192, never 255, because the lower needle bits stay unset.
TEST(PrintStream, BlankNegativeCorrectedSendsPassMasksAndRepeatsStrikes) {
  const auto glyphs = ScrambledGlyphs();
  const CellGrid drawing{};
  for (const int strikes : {1, 3}) {
    SCOPED_TRACE(strikes);
    std::vector<uint8_t> expected = Bytes({27, 64, 13, 10});
    for (int column = 1; column <= 4; ++column) {
      Append(expected, Line(240, strikes));
      Append(expected, Bytes({27, 74, 11}));
      // Each third column splits its second half into two passes of two needles, with feeds of 11,
      // 5 and 5 in place of 11 and 11. Stopping at column 4 also shows the return to two passes.
      if (column == 3) {
        Append(expected, Line(192, strikes));
        Append(expected, Bytes({27, 74, 5}));
        Append(expected, Line(192, strikes));
        Append(expected, Bytes({27, 74, 5}));
      } else {
        Append(expected, Line(240, strikes));
        Append(expected, Bytes({27, 74, 11}));
      }
      // One return closes the column after its last feed. In corrected quality the stream ends
      // with it, without the reset that closes a fast printout.
      expected.push_back(13);
    }
    const PrintOptions options{PrintQuality::Corrected, strikes, Polarity::Negative};
    EXPECT_EQ(BuildPrintStream(*glyphs, drawing, 4, Settings{}, options), expected);
  }
}

// With every row alike the result can't depend on which rows are repeated;
// RowRepetitionFollowsTheCodeClass covers that choice.
TEST(PrintStream, CapitalAWithAllRowsColourThreeGivesTwelveFullBytes) {
  GlyphSets glyphs;
  for (int row = 0; row < kGlyphRows; ++row) glyphs.SetRow(65, row, 0xFFFF);
  CellPattern all_dots{};
  all_dots.fill(255);
  EXPECT_EQ(FastCellPattern(glyphs, 65), all_dots);
}

// Pixels 0 to 3 lie in the low byte and 4 to 7 in the high byte, two bits each with the leftmost
// pixel highest. The lower bit of a pair decides: 0x0300 sets bits 9 and 8, which is pixel 7 in
// colour 3, hence dot 0x01.
TEST(PrintStream, DotBytePrintsColoursOneAndThreeOnly) {
  struct Case {
    uint16_t row_word;
    uint8_t dots;
  };
  const Case cases[] = {
      {0x0040, 0x80},  // pixel 0 colour 1
      {0x0080, 0x00},  // pixel 0 colour 2
      {0x00C0, 0x80},  // pixel 0 colour 3
      {0x0001, 0x10},  // pixel 3 colour 1
      {0x4000, 0x08},  // pixel 4 colour 1
      {0x0300, 0x01},  // pixel 7 colour 3
      {0xAAAA, 0x00},  // all colour 2
      {0x5555, 0xFF},  // all colour 1
  };
  for (const Case& c : cases) EXPECT_EQ(DotByte(c.row_word), c.dots) << std::hex << c.row_word;
}

TEST(PrintStream, RowRepetitionFollowsTheCodeClass) {
  // Row r of each glyph shows only pixel r, so each byte names the row it came from.
  GlyphSets glyphs;
  // Both ends of each class that repeats rows its own way. 4095 and 4096 belong to the same class
  // and must repeat alike.
  constexpr int kCodes[] = {33, 64, 65, 96, 97, 127, 128, 4095, 4096, 8191};
  for (const int code : kCodes) {
    for (int row = 0; row < kGlyphRows; ++row) {
      // Row 0 becomes 1 << 6 = 0x0040, printed as 0x80, and row 7 becomes 1 << 8 = 0x0100, printed
      // as 0x01.
      glyphs.SetRow(code, row, row < 4 ? static_cast<uint16_t>(1U << (6 - 2 * row)) : static_cast<uint16_t>(1U << (14 - 2 * (row - 4))));
    }
  }
  for (const int code : kCodes) {
    const std::vector<int> rows = print_test::RowsEmitted(code);
    CellPattern expected{};
    // The bottom row comes first, so for code 33 the first two bytes are both 0x80 >> 7 = 1.
    for (size_t index = 0; index < rows.size(); ++index) expected[index] = static_cast<uint8_t>(0x80 >> rows[index]);
    EXPECT_EQ(FastCellPattern(glyphs, code), expected) << code;
  }
}

// Covers the edges of the control codes, negative codes and codes past 8191, none of which may
// reach the glyph tables as an index.
TEST(PrintStream, BlankAndOddCodesPrintAsBlankCells) {
  const auto glyphs = ScrambledGlyphs();
  for (const int code : {0, 32, 1, 31, -1, -32768, 8192, 32767}) {
    EXPECT_TRUE(PrintsBlank(code)) << code;
    EXPECT_EQ(FastCellPattern(*glyphs, code), CellPattern{}) << code;
  }
}

// Lower case names must be recognised as well. ReferenceStream knows only upper case "COM", so the
// comparison below keeps to that spelling.
TEST(PrintStream, PortDecidesTheLineEnd) {
  struct Case {
    const char* port;
    LineEnd line_end;
  };
  const Case cases[] = {{"LPT1", LineEnd::CrLf}, {"LPT2", LineEnd::CrLf}, {"lpt3", LineEnd::CrLf},
                        {"COM1", LineEnd::Cr},   {"com2", LineEnd::Cr}};
  for (const Case& c : cases) EXPECT_EQ(LineEndForPort(c.port), c.line_end) << c.port;
}

TEST(PrintStream, MatchesStreamBuiltFromTheRules) {
  const auto glyphs = ScrambledGlyphs();
  const auto drawing = MixedDrawing();
  Settings unusual;
  unusual.printer_port = "COM1";
  unusual.feed24_command = 51, unusual.feed24_amount = 23;
  unusual.feed_fine_command = 106, unusual.feed11_amount = 12, unusual.feed5_amount = 6;
  // The count bytes are passed on as set, here 200 + 256 = 456, while the reference still writes
  // 960 data bytes a line.
  unusual.graphics_command = 75, unusual.graphics_count_low = 200, unusual.graphics_count_high = 1;
  struct Case {
    const char* name;
    int column_limit;
    Settings settings;
    PrintOptions options;
  };
  const Case cases[] = {
      {"fast large", kLargeColumnLimit, Settings{}, {PrintQuality::Fast, 1, Polarity::Positive}},
      {"fast small, other settings", kSmallColumnLimit, unusual, {PrintQuality::Fast, 1, Polarity::Positive}},
      {"corrected positive", kLargeColumnLimit, Settings{}, {PrintQuality::Corrected, 1, Polarity::Positive}},
      {"corrected negative 3 strikes", kSmallColumnLimit, Settings{}, {PrintQuality::Corrected, 3, Polarity::Negative}},
      {"corrected 8 strikes, other settings", kLargeColumnLimit, unusual, {PrintQuality::Corrected, 8, Polarity::Positive}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> expected = ReferenceStream(*glyphs, *drawing, c.column_limit, c.settings, c.options);
    const std::vector<uint8_t> actual = BuildPrintStream(*glyphs, *drawing, c.column_limit, c.settings, c.options);
    ASSERT_EQ(actual.size(), expected.size()) << c.name;
    // Compared as a plain bool, so that a mismatch doesn't print two streams of over a hundred
    // thousand bytes.
    EXPECT_TRUE(actual == expected) << c.name;
  }
}

// Of 131 columns, 43 are multiples of three, each with two feeds of 5 and one extra graphics line:
// 86 feeds and 262 + 43 = 305 lines.
TEST(PrintStream, LargeCorrectedPrintoutHas43ThreePassColumns) {
  const auto glyphs = ScrambledGlyphs();
  const CellGrid drawing{};
  const PrintOptions options{PrintQuality::Corrected, 1, Polarity::Positive};
  const std::vector<uint8_t> stream = BuildPrintStream(*glyphs, drawing, kLargeColumnLimit, Settings{}, options);
  int fine_feeds_of_5 = 0, graphics_lines = 0;
  for (size_t index = 0; index + 3 < stream.size(); ++index) {
    if (stream[index] != 27) continue;
    if (stream[index + 1] == 74 && stream[index + 2] == 5) ++fine_feeds_of_5;
    if (stream[index + 1] == 76 && stream[index + 2] == 192 && stream[index + 3] == 3) {
      ++graphics_lines;
      // Together with the loop's own step this moves 964 bytes, the header and its data, on to the
      // feed command.
      index += 3 + 960;  // data bytes of a blank positive line are zeros, never ESC
    }
  }
  EXPECT_EQ(fine_feeds_of_5, 2 * 43);
  EXPECT_EQ(graphics_lines, 131 * 2 + 43);
}

// One value above 255 and one below zero, in different fields, so both ends of the range are
// tried.
TEST(PrintStream, SettingsThatDoNotFitInAByteAreRecognised) {
  EXPECT_TRUE(SettingsFitBytes(Settings{}));
  Settings too_large;
  too_large.graphics_count_low = 300;
  EXPECT_FALSE(SettingsFitBytes(too_large));
  Settings negative;
  negative.feed5_amount = -1;
  EXPECT_FALSE(SettingsFitBytes(negative));
}

}  // namespace
}  // namespace korvidex
