/*
 * Compiles small drawing sources held in strings and checks the grid, the file bytes and the
 * refusals that come out. Each test hands CompileDrawingSource a fresh CompiledDrawing and
 * SourceError; on success the grid is read by row and column, and DrawingFileBytes turns the same
 * drawing into its file. Refused sources are checked by the line and a fragment of the message
 * left in the SourceError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "core/memory_image.h"
#include "support/test_support.h"
#include "tools/source/drawing_source.h"

namespace korvidex {
namespace {

TEST(DrawingSource, GridKeysTextAndCellsPlaceTheirCodes) {
  CompiledDrawing drawing;
  SourceError error;
  // The "#" has three readings here: after a key's code it starts a comment, as the character of a
  // key line or inside a grid it is a key, and inside quotes it is text. The first "|" of a grid
  // row is only the margin, so "|-|-" fills columns 5, 6 and 7 from "-|-".
  ASSERT_TRUE(CompileDrawingSource("key - 216\nkey | 217  # wire\nkey # 131\n"
                                   "grid 3 5\n|-|-\n| #\nend\n"
                                   "text 10 1 \"a #b\"\ncell 80 130 4100\n",
                                   drawing, error))
      << error.message;
  const CellGrid& grid = drawing.grid;
  EXPECT_EQ(grid.At(3, 5), 216);
  EXPECT_EQ(grid.At(3, 6), 217);
  EXPECT_EQ(grid.At(3, 7), 216);
  EXPECT_EQ(grid.At(4, 5), 0);  // a blank leaves the cell as it is
  EXPECT_EQ(grid.At(4, 6), 131);
  EXPECT_EQ(grid.At(10, 1), 'a');
  EXPECT_EQ(grid.At(10, 2), ' ');
  EXPECT_EQ(grid.At(10, 3), '#');
  EXPECT_EQ(grid.At(10, 4), 'b');
  EXPECT_EQ(grid.At(80, 130), 4100);
}

TEST(DrawingSource, NameIsStampedOnRow77AsASaveWould) {
  struct Case {
    const char* size;
    int column;
    size_t file_bytes;
  };
  // Cells take two bytes each after the first 7 bytes: 7 + 2 * 81 * 131 = 21229 for large, 7 + 2 *
  // 81 * 100 = 16207 for small. The name starts four columns before the column count, at 131 - 4 =
  // 127 and 100 - 4 = 96.
  for (const Case& c : {Case{"large", 127, 21229}, Case{"small", 96, 16207}}) {
    CompiledDrawing drawing;
    SourceError error;
    ASSERT_TRUE(CompileDrawingSource(std::string("size ") + c.size + "\nname dic\n", drawing, error)) << error.message;
    EXPECT_EQ(drawing.grid.At(77, c.column), 'd');
    EXPECT_EQ(drawing.grid.At(77, c.column + 1), 'i');
    EXPECT_EQ(drawing.grid.At(77, c.column + 2), 'c');
    EXPECT_EQ(DrawingFileBytes(drawing).size(), c.file_bytes) << c.size;
  }
}

TEST(DrawingSource, FileIsAMemoryImageOfTheColumnsInStoreOrder) {
  CompiledDrawing drawing;
  SourceError error;
  ASSERT_TRUE(CompileDrawingSource("cell 1 1 -2\ncell 80 130 300\n", drawing, error)) << error.message;
  const std::vector<uint8_t> file = DrawingFileBytes(drawing);
  CellGrid loaded;
  ASSERT_EQ(ParseMemoryImage(file, std::span<uint16_t>(reinterpret_cast<uint16_t*>(loaded.cells.data()), loaded.cells.size())), MemoryImageResult::Done);
  EXPECT_EQ(loaded.At(1, 1), -2);
  EXPECT_EQ(loaded.At(80, 130), 300);
  // Rows run fastest, 81 to a column, so cell (80, 130) is word 80 + 81 * 130 = 10610, at byte
  // 21227. 300 is 0x012C, stored low byte first as 0x2C, 0x01.
  const size_t at = 7 + 2 * (80 + 81 * 130);
  EXPECT_EQ(file[at], 300 & 0xFF);
  EXPECT_EQ(file[at + 1], 300 >> 8);
}

struct MalformedCase {
  const char* text;
  int line;
  const char* says;
};

// Named after the line at fault.
void PrintTo(const MalformedCase& c, std::ostream* os) {
  std::string_view text = c.text;
  // Without a further newline, find gives npos and npos + 1 wraps to 0, so nothing is cut and the
  // last line stays.
  for (int line = 1; line < c.line; ++line) text.remove_prefix(std::min(text.size(), text.find('\n') + 1));
  *os << "line " << c.line << " " << text.substr(0, text.find('\n'));
}

class MalformedDrawingSource : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedDrawingSource, IsRefusedWithTheLineOfTheFault) {
  CompiledDrawing drawing;
  SourceError error;
  EXPECT_FALSE(CompileDrawingSource(GetParam().text, drawing, error));
  EXPECT_EQ(error.line, GetParam().line);
  EXPECT_NE(error.message.find(GetParam().says), std::string::npos) << error.message;
}

// Blank lines count towards the line number, and a grid without "end" is reported at its opening
// line. Text is refused when its tail leaves the drawing: "ab" from column 130 would need column
// 131.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedDrawingSource,
    testing::Values(MalformedCase{"key - 216\ngrid 1 1\n|-x\nend\n", 3, "no key for \"x\""},
                    MalformedCase{"grid 1 1\n-\nend\n", 2, "start with \"|\""},
                    MalformedCase{"\ngrid 1 1\n", 2, "no \"end\""},
                    MalformedCase{"cell 0 5 216\n", 1, "outside the drawing"},
                    MalformedCase{"size small\ncell 5 100 216\n", 2, "outside the drawing"},
                    MalformedCase{"cell 81 5 216\n", 1, "outside the drawing"},
                    MalformedCase{"text 5 130 \"ab\"\n", 1, "outside the drawing"},
                    MalformedCase{"text 5 5 abc\n", 1, "double quotes"},
                    MalformedCase{"cell 5 5 40000\n", 1, "does not fit"},
                    MalformedCase{"name toolong\n", 1, "three characters"},
                    MalformedCase{"cell 2 2 5\nsize small\n", 2, "before the first cell"},
                    MalformedCase{"place 1 1 5\n", 1, "unknown line"}),
    ParamName());

}  // namespace
}  // namespace korvidex
