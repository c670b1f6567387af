// Drawing files in whole-program runs from start-up: a file written by another program
// loads and shows, a save then a load after a restart gives back every stored cell, F2
// with the default names loads the four sample drawings, and failing loads and saves show
// their text and lose nothing.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "program/driver.h"
#include "assets/shipped_disk.h"
#include "core/memory_image.h"
#include "e2e/program_run.h"
#include "support/test_support.h"

namespace korvidex::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStartUp = "Enter Enter Enter Enter Enter ";
constexpr int kStoredColumns = 131;  // columns 0..130 of a large drawing

// Cells as another program would fill them: letters, digits, line pieces, pads and user
// glyphs in the window's part, and beyond the window codes of both byte orders' worth,
// negative ones and the largest.
GlyphCode ForeignCode(int row, int column) {
  if (row == 80 && column == 130) return -32768;
  if (row == 79 && column == 129) return 32767;
  if (row == 60 && column == 100) return -1;
  if (row == 61 && column == 101) return 0x1234;
  if ((row + column) % 7 == 0) return 0;
  if ((row * column) % 11 == 3) return static_cast<GlyphCode>(kFirstUserCode + (row + column) % 8);
  if (row % 5 == 0) return static_cast<GlyphCode>(380 + column % 4);
  return static_cast<GlyphCode>('A' + (row * 3 + column) % 26);
}

// A large drawing file put together byte by byte: the mark, two location words that mean
// nothing to a drawing, the length 21222, then the words column by column, low byte first.
std::vector<uint8_t> ForeignDrawingFile() {
  std::vector<uint8_t> file = {0xFD, 0x34, 0x12, 0x00, 0xB8, 0xE6, 0x52};
  for (int column = 0; column < kStoredColumns; ++column) {
    for (int row = 0; row < kDrawingRows; ++row) {
      const auto word = static_cast<uint16_t>(ForeignCode(row, column));
      file.push_back(static_cast<uint8_t>(word & 0xFF));
      file.push_back(static_cast<uint8_t>(word >> 8));
    }
  }
  return file;
}

AttributeImage Crop(const AttributeImage& image, int x, int y, int width, int height) {
  AttributeImage part{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height))};
  for (int v = 0; v < height; ++v) {
    for (int u = 0; u < width; ++u) part.At(u, v) = image.At(x + u, y + v);
  }
  return part;
}

// Whether the run stands in the editor: the four-colour screen with the command keys on the
// prompt line. (A load writes its name over the prompt line's start, so that is not compared.)
bool ShowsTheEditor(const Screen& screen) {
  return screen.Mode() == ScreenMode::Graphics320 &&
         TextAt(screen, 25, 5, 36) == "2dr 3ld 4lf 5dn 6up 7rt 8pt 9sv 10ex";
}

// The drawing window (cells 1..37 of rows 1..23) as the editor draws drawing `drawing` for
// view origin (0, 0) with the shipped electronics sets, with the cursor in its on phase and
// its indicators in the window's first row and column.
::testing::AssertionResult WindowShowsDrawing(const Editor& editor, int drawing, const AttributeImage& screen) {
  const GlyphSetStorage main_set = ShippedGlyphSet("KRV-CHR.DAE");
  const GlyphSetStorage user_set = ShippedGlyphSet("KRV-CHRU.DAE");
  ExpectedEditorScreen expected(main_set, user_set);
  for (int row = kWindowFirstRow; row <= kWindowLastRow; ++row) {
    for (int column = kWindowFirstColumn; column <= kWindowLastColumn; ++column) {
      expected.Cell(editor.document.Cell(drawing, row, column), column, row);
    }
  }
  const Cell cursor = editor.cursor_cell;
  expected.Cell(9, cursor.column, 1);
  expected.Cell(10, 1, cursor.row);
  expected.Cell(kCursorGlyph, cursor.column, cursor.row);
  return SameAttributes(Crop(expected.image(), 8, 8, 8 * 37, 8 * 23), Crop(screen, 8, 8, 8 * 37, 8 * 23));
}

TEST(FilesRun, ADrawingFileWrittenByAnotherProgramLoadsIntoTheActiveDrawingAndShows) {
  ProgramRun run;
  WriteFileBytes(run.DriveA() / "KRV-ART.FOR", ForeignDrawingFile());
  run.Run(std::string(kStartUp) + "F3 \"for\" Enter");

  ASSERT_TRUE(ShowsTheEditor(run.machine().screen));
  const Editor& editor = run.editor();
  for (int column = 0; column < kDrawingColumns; ++column) {
    for (int row = 0; row < kDrawingRows; ++row) {
      const GlyphCode expected = column < kStoredColumns ? ForeignCode(row, column) : GlyphCode{0};
      ASSERT_EQ(editor.document.Cell(0, row, column), expected) << "row " << row << ", column " << column;
    }
  }
  EXPECT_TRUE(WindowShowsDrawing(editor, 0, ScreenAttributes(run.machine().screen)));
  EXPECT_EQ(TextAt(run.machine().screen, 25, 1, 3), "for");
  EXPECT_TRUE(run.host().messages.empty());
}

TEST(FilesRun, SaveThenLoadAfterARestartGivesBackEveryCellOfColumns0To130) {
  ProgramRun first;
  WriteFileBytes(first.DriveA() / "KRV-ART.FOR", ForeignDrawingFile());
  // The foreign drawing, some typing over it, on the first page and on the page to the right,
  // then saved under a new name: Backspace clears the name "for" that the load gave it.
  first.Run(std::string(kStartUp) + "F3 \"for\" Enter \"xyz\" F7 \"Q7\" F9 Backspace \"new\" Enter");
  ASSERT_TRUE(ShowsTheEditor(first.machine().screen));
  const CellGrid saved = first.editor().document.Drawing(0);
  EXPECT_EQ(saved.At(11, 18), 'x');
  EXPECT_EQ(saved.At(77, 127), 'n') << "the name stamp";
  EXPECT_EQ(ReadFileBytes(first.DriveA() / "KRV-ART.NEW").size(), 21229U);

  ProgramRun second(first.data());
  second.Run(std::string(kStartUp) + "F3 \"new\" Enter");
  const CellGrid& loaded = second.editor().document.Drawing(0);
  for (int column = 0; column < kDrawingColumns; ++column) {
    for (int row = 0; row < kDrawingRows; ++row) {
      const GlyphCode expected = column < kStoredColumns ? saved.At(row, column) : GlyphCode{0};
      ASSERT_EQ(loaded.At(row, column), expected) << "row " << row << ", column " << column;
    }
  }
  int typed_on_the_right_page = 0;
  for (int column = 38; column < kStoredColumns; ++column) {
    for (int row = 0; row < kDrawingRows; ++row) typed_on_the_right_page += loaded.At(row, column) == 'Q' ? 1 : 0;
  }
  EXPECT_GT(typed_on_the_right_page, 0);
}

// The data words of a shipped drawing file.
CellGrid ShippedDrawing(const char* name) {
  std::array<uint16_t, kDrawingWords> words{};
  const ShippedFile* file = FindShippedFile(name);
  if (file == nullptr) {
    ADD_FAILURE() << "no shipped file " << name;
    return {};
  }
  EXPECT_EQ(ParseMemoryImage(file->bytes, words), MemoryImageResult::Done) << name;
  CellGrid grid{};
  for (size_t i = 0; i < words.size(); ++i) grid.cells[i] = static_cast<GlyphCode>(words[i]);
  return grid;
}

struct SetMenuCase {
  const char* name;
  const char* keys;  // at the menu prompt of the directory screen
  std::array<const char*, 4> names;  // the set then loaded: the names prompt's default or the first-run set file
};

void PrintTo(const SetMenuCase& c, std::ostream* os) { *os << c.name; }

class DefaultSetRun : public ::testing::TestWithParam<SetMenuCase> {};

TEST_P(DefaultSetRun, LoadsTheFourSampleDrawingsAndShowsTheFirst) {
  ProgramRun run;
  run.Run(std::string(kStartUp) + "F2 " + GetParam().keys);

  ASSERT_TRUE(ShowsTheEditor(run.machine().screen));
  const Editor& editor = run.editor();
  const std::array<const char*, 4>& names = GetParam().names;
  std::string set_line;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(editor.document.Name(i), names[i]);
    std::string file = std::string("KRV-ART.") + names[i];
    for (char& ch : file) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    set_line += std::string(i == 0 ? "" : ",") + "\"" + names[i] + "\"";
    const CellGrid sample = ShippedDrawing(file.c_str());
    int differing = 0, drawn = 0;
    for (int column = 0; column < kDrawingColumns; ++column) {
      for (int row = 0; row < kDrawingRows; ++row) {
        differing += editor.document.Cell(static_cast<int>(i), row, column) != sample.At(row, column) ? 1 : 0;
        drawn += sample.At(row, column) != 0 ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0) << file;
    EXPECT_GT(drawn, 0) << file << " is a drawing";
  }
  for (int drawing = 4; drawing < kDrawingCount; ++drawing) EXPECT_EQ(editor.document.Name(drawing), "hlp");
  EXPECT_EQ(run.DriveFile("KRV-ART4.FLS"), set_line + "\r\n");
  EXPECT_TRUE(WindowShowsDrawing(editor, 0, ScreenAttributes(run.machine().screen)));
}

INSTANTIATE_TEST_SUITE_P(
    Menu, DefaultSetRun,
    ::testing::Values(SetMenuCase{"EnterNamesTakingTheDefault", "\"e\" Enter Enter", {"dic", "tmp", "scl", "lyo"}},
                      SetMenuCase{"LoadTheSetFile", "\"l\" Enter", {"flt", "drv", "cnt", "pcb"}}),
    ParamName());

// ---- Failures ----

struct FailureCase {
  const char* name;
  const char* keys;  // after "abc" was typed at the cursor
  const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FileFailureRun : public ::testing::TestWithParam<FailureCase> {};

std::map<std::string, std::vector<uint8_t>> DriveContents(const fs::path& folder) {
  std::map<std::string, std::vector<uint8_t>> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) contents[entry.path().filename().string()] = ReadFileBytes(entry.path());
  }
  return contents;
}

TEST_P(FileFailureRun, ShowsItsTextAndLosesNothing) {
  ProgramRun run;
  const auto stored = DriveContents(run.DriveA());
  // Typing goes on after the box: "d" lands beside the earlier text.
  run.Run(std::string(kStartUp) + "\"abc\" " + GetParam().keys + " \"d\"");

  EXPECT_EQ(run.host().messages, std::vector<std::string>{GetParam().message});
  EXPECT_EQ(run.host().beeps(), 1);
  ASSERT_TRUE(ShowsTheEditor(run.machine().screen));
  EXPECT_EQ(DriveContents(run.DriveA()), stored) << "no file on the drive changed";
  const Editor& editor = run.editor();
  for (int column = 0; column < kDrawingColumns; ++column) {
    for (int row = 0; row < kDrawingRows; ++row) {
      if (row == 77 && column >= 127 && column <= 129) continue;  // a save stamps the name first
      const GlyphCode code = editor.document.Cell(0, row, column);
      const GlyphCode expected = row == 11 && column >= 18 && column <= 21 ? GlyphCode{"abcd"[column - 18]} : GlyphCode{0};
      ASSERT_EQ(code, expected) << "row " << row << ", column " << column;
    }
  }
  // The box is gone: the drawing's blank cells show again where the message stood.
  EXPECT_EQ(TextAt(run.machine().screen, 23, 10, 21), std::string(21, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FileFailureRun,
    ::testing::Values(FailureCase{"LoadOfAMissingFile", "F3 \"zzz\" Enter", "   file not found    "},
                      FailureCase{"LoadWithABadName", "F3 \"a*b\" Enter", "    bad file name    "},
                      FailureCase{"SaveWithABadName", "F9 \"a*b\" Enter", "    bad file name    "}),
    ParamName());

}  // namespace
}  // namespace korvidex::e2e
