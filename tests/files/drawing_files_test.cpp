/*
 * Saves and loads drawings through the F9 and F3 name boxes, driven by scripted keys, and checks
 * the file bytes, the cells, the screen and the reported errors. Run feeds the keys to the editor;
 * the tests then read what it left in the drawing, on the temporary drive and in the recorded
 * failures and messages. The size cases cover two layouts, 131 and 100 stored columns of 81 rows.
 * Cells, column limit and faults have to be set before Run, since the commands work on the state
 * they find.
 */
#include "files/drawing_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/files_fixture.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

struct SizeCase {
  int column_limit;
  size_t length;     // the header's length field
  int stamp_column;  // first column of the name stamp on row 77
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << (c.column_limit == kSmallColumnLimit ? "small" : "large"); }

class DrawingFileSizeTest : public FilesTest, public ::testing::WithParamInterface<SizeCase> {
 protected:
  // Columns that a save puts in the file, at two bytes a cell: 21222 / (2 * 81) = 131 for the
  // large limit and 16200 / 162 = 100 for the small one. A load leaves the columns to the right of
  // these alone.
  int StoredColumns() const { return static_cast<int>(GetParam().length / (2 * kDrawingRows)); }
};

TEST_P(DrawingFileSizeTest, SaveWritesTheStoredColumnsAsWordsWithTheNameStamped) {
  editor->column_limit = GetParam().column_limit;
  FillDrawing(editor->active_drawing, 1);
  Run("F9 \"aBc\" Enter");

  EXPECT_EQ(editor->document.Name(0), "abc");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Active().At(77, GetParam().stamp_column + i), "abc"[i]);
  const std::vector<uint8_t> file = drive.Read("KRV-ART.ABC");
  ASSERT_EQ(file.size(), 7 + GetParam().length);
  EXPECT_EQ(file[0], 253);
  EXPECT_EQ(file[5] | file[6] << 8, static_cast<int>(GetParam().length));
  const std::vector<uint8_t> expected = DrawingFileFromCells(Active(), StoredColumns());
  // The seven header bytes are skipped because the location words in bytes 1 to 4 are arbitrary.
  // This form of mismatch reads as many expected bytes as the file has, so the size check above
  // must come first.
  const auto mismatch = std::mismatch(file.begin() + 7, file.end(), expected.begin() + 7);
  EXPECT_EQ(mismatch.first, file.end()) << "first difference at byte " << (mismatch.first - file.begin());
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(editor->cursor_cell, (Cell{14, 22}));
  EXPECT_TRUE(BoxAreaShowsDrawing());
}

TEST_P(DrawingFileSizeTest, LoadAfterSaveGivesBackEveryStoredCellAndKeepsTheRest) {
  editor->column_limit = GetParam().column_limit;
  FillDrawing(editor->active_drawing, 2);
  Run("F9 \"rnd\" Enter");
  // Copied after the save, so that the name stamp is among the expected cells; a reference would
  // follow the refill below.
  const CellGrid saved = Active();
  FillDrawing(editor->active_drawing, 3);
  const CellGrid before_load = Active();
  editor->view_origin = ViewOrigin{31, 19};

  Run("F3 Enter");  // the drawing keeps its name, so Enter alone loads it again

  for (int column = 0; column < kDrawingColumns; ++column) {
    const CellGrid& expected = column < StoredColumns() ? saved : before_load;
    for (int row = 0; row < kDrawingRows; ++row) {
      ASSERT_EQ(Active().At(row, column), expected.At(row, column)) << "row " << row << " column " << column;
    }
  }
  EXPECT_TRUE(failures.empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, DrawingFileSizeTest,
                         ::testing::Values(SizeCase{kLargeColumnLimit, 21222, 127}, SizeCase{kSmallColumnLimit, 16200, 96}),
                         ParamName());

using DrawingFilesTest = FilesTest;

TEST_F(DrawingFilesTest, LoadReadsAFileOfTheFormatFromElsewhereAndRedrawsTheWindow) {
  CellGrid other{};
  FillPattern(other, 4);
  // Row 10 gets codes that have glyphs, column 94 becoming 4190, so the window check sees real
  // glyphs and not just bad cells.
  for (int column = 0; column < kDrawingColumns; ++column) other.At(10, column) = static_cast<GlyphCode>(4096 + column);
  drive.Write("krv-art.ext", DrawingFileFromCells(other, 100));  // a small drawing's file, host name in lower case
  FillDrawing(editor->active_drawing, 5);
  const CellGrid before = Active();
  // With the view at column 93, window columns 1 to 6 show columns 94 to 99 from the file and 7 to
  // 37 show the old columns 100 to 130, so one row covers both sides of the boundary.
  editor->view_origin = ViewOrigin{93, 0};

  Run("F3 \"EXT\" Enter");

  EXPECT_TRUE(failures.empty());
  for (int column = 0; column < kDrawingColumns; ++column) {
    for (int row = 0; row < kDrawingRows; ++row) {
      ASSERT_EQ(Active().At(row, column), (column < 100 ? other : before).At(row, column));
    }
  }
  // Window row 10 shows drawing row 10: user glyphs up to column 99, the old cells beyond.
  for (int column = 1; column <= 37; ++column) {
    const int code = Active().At(10, 93 + column);
    EXPECT_EQ(Shown(machine.screen, column, 10), GlyphSets::HasGlyph(code) ? code : kBadCell) << column;
  }
  EXPECT_EQ(ShownRow(0, 24, 3), AsShown("ext"));
}

struct NameEntryCase {
  const char* keys;
  const char* name;   // the drawing name afterwards
  const char* shown;  // cells 27..29 of row 22
};

void PrintTo(const NameEntryCase& c, std::ostream* os) { *os << (*c.keys == '\0' ? "no keys" : c.keys); }

class NameEntryTest : public FilesTest, public ::testing::WithParamInterface<NameEntryCase> {};

TEST_P(NameEntryTest, TheNameIsEditedInPlaceAndShownOverTheQuestionMarks) {
  // Without an Enter the script runs out inside the name box, which leaves the prompt on screen
  // for the checks.
  Run(std::string("F9 ") + GetParam().keys);

  EXPECT_EQ(editor->document.Name(0), GetParam().name);
  EXPECT_EQ(ShownRow(9, 22, 18), AsShown("save dwg. krv-art."));
  EXPECT_EQ(ShownRow(27, 22, 3), AsShown(GetParam().shown));
}

// Letters are folded to lower case and those after the third are dropped. Backspace empties the
// whole name instead of taking one letter, so "ab" Backspace "x" gives x and not ax.
INSTANTIATE_TEST_SUITE_P(Keys, NameEntryTest,
                         ::testing::Values(NameEntryCase{"", "", "???"}, NameEntryCase{"\"a\"", "a", "a??"},
                                           NameEntryCase{"\"aB\"", "ab", "ab?"}, NameEntryCase{"\"aBc\"", "abc", "abc"},
                                           NameEntryCase{"\"aBcDe\"", "abc", "abc"},
                                           NameEntryCase{"\"ab\" Backspace", "", "???"},
                                           NameEntryCase{"\"ab\" Backspace \"x\"", "x", "x??"},
                                           // Extended keys are no characters of a name.
                                           NameEntryCase{"Up \"a\" F5 Alt+X Right \"b\"", "ab", "ab?"},
                                           NameEntryCase{"Ctrl+A \"q\" Tab", "q", "q??"}),
                         ParamName());

TEST_F(DrawingFilesTest, EscLeavesTheNameAsEditedAndWritesNothing) {
  Run("F9 \"ab\" Backspace Esc");

  EXPECT_EQ(editor->document.Name(0), "");
  EXPECT_TRUE(std::filesystem::is_empty(drive.path()));
  EXPECT_EQ(editor->cursor_cell, (Cell{14, 22}));
  EXPECT_TRUE(BoxAreaShowsDrawing());
}

TEST_F(DrawingFilesTest, ASecondSaveOffersTheStoredNameAndIgnoresLettersUntilCleared) {
  // At the second F9 the name already has three letters, so x and y find no room and Enter saves
  // under abc again. Backspace has to clear it before xyz can be typed.
  Run("F9 \"abc\" Enter F9 \"xy\" Enter");
  EXPECT_EQ(editor->document.Name(0), "abc");
  Run("F9 Backspace \"xyz\" Enter");
  EXPECT_EQ(editor->document.Name(0), "xyz");
  EXPECT_TRUE(drive.Exists("KRV-ART.ABC"));
  EXPECT_TRUE(drive.Exists("KRV-ART.XYZ"));
}

TEST_F(DrawingFilesTest, SaveOnTheBottomRightPageShowsTheStampAtOnce) {
  // The stamp at column 127, row 77 falls on window cell 127 - 93 = 34, 77 - 57 = 20. That is
  // above the box rows 21 to 23, so restoring the box area alone would not show it.
  editor->view_origin = ViewOrigin{93, 57};
  RedrawEditorScreen(*editor);
  Run("F9 \"xyz\" Enter");
  EXPECT_EQ(ShownRow(34, 20, 3), AsShown("xyz"));
}

// ---- Failures ----

enum class Setup : uint8_t { None, DiskFull, WriteProtected, DriveNotReady, NotAnImage, LongerThanADrawing };

struct FailureCase {
  const char* what;
  const char* keys;
  int code;
  const char* text;
  Setup setup;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }

// Builds a file whose header length and real data size can differ. The length is stored low byte
// first, 21222 becoming 0xE6, 0x52, and the data is filled with 0x41 so that a cell read from it
// is 0x4141. A length above 65535 does not fit the two bytes.
std::vector<uint8_t> ImageWithLength(size_t length, size_t data_bytes) {
  std::vector<uint8_t> file{253, 0, 0, 0, 0, static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
  file.resize(7 + data_bytes, 0x41);
  return file;
}

class DrawingFileFailureTest : public FilesTest, public ::testing::WithParamInterface<FailureCase> {
 protected:
  void Arrange() {
    switch (GetParam().setup) {
      case Setup::None: break;
      case Setup::DiskFull: machine.drives.faults.fail_writes_with = 61; break;
      case Setup::WriteProtected: machine.drives.faults.fail_writes_with = 70; break;
      case Setup::DriveNotReady: editor->drive_letter = "C"; break;
      case Setup::NotAnImage: drive.Write("KRV-ART.BAD", std::string("not an image")); break;
      // The announced bytes are all present, so the load has to fail on the length itself and not
      // on an early end. 21386 is 132 columns of 162 bytes plus one more word.
      case Setup::LongerThanADrawing: drive.Write("KRV-ART.BIG", ImageWithLength(21386, 21386)); break;
    }
  }
};

TEST_P(DrawingFileFailureTest, IsReportedInTheBoxAndLosesNothing) {
  drive.Write("KRV-ART.OLD", std::string("an earlier drawing"));
  FillDrawing(editor->active_drawing, 6);
  RedrawEditorScreen(*editor);
  Arrange();
  const CellGrid before = Active();

  Run(GetParam().keys);

  EXPECT_EQ(failures, std::vector<int>{GetParam().code});
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back(), GetParam().text);
  EXPECT_EQ(ReadFileText(drive.path() / "KRV-ART.OLD"), "an earlier drawing");
  EXPECT_EQ(editor->cursor_cell, (Cell{14, 22}));
  EXPECT_TRUE(BoxAreaShowsDrawing());
  // Nothing but the name stamp of a save changes the drawing.
  for (int column = 0; column < kDrawingColumns; ++column) {
    for (int row = 0; row < kDrawingRows; ++row) {
      // A save that fails can still have stamped its name, as the short-name test below shows, so
      // the three stamp cells of the large layout are left out.
      if (row == 77 && column >= 127 && column <= 129) continue;
      ASSERT_EQ(Active().At(row, column), before.At(row, column));
    }
  }
}

// The cases with a write fault save to the name old, whose file exists, and so also show that its
// contents survive. If the name box dropped the asterisk, a*b would be the short name ab and give
// 5 instead of 64.
INSTANTIATE_TEST_SUITE_P(
    Failures, DrawingFileFailureTest,
    ::testing::Values(FailureCase{"LoadMissing", "F3 \"zzz\" Enter", 53, "   file not found    ", Setup::None},
                      FailureCase{"SaveDiskFull", "F9 \"old\" Enter", 61, "    disk full        ", Setup::DiskFull},
                      FailureCase{"SaveWriteProtected", "F9 \"old\" Enter", 70, "disk write protected ",
                                  Setup::WriteProtected},
                      FailureCase{"SaveDriveNotReady", "F9 \"old\" Enter", 71, "   disk not ready    ",
                                  Setup::DriveNotReady},
                      FailureCase{"SaveBadName", "F9 \"a*b\" Enter", 64, "    bad file name    ", Setup::None},
                      FailureCase{"SaveShortName", "F9 \"ab\" Enter", 5, "    no file name     ", Setup::None},
                      FailureCase{"LoadNotAnImage", "F3 \"bad\" Enter", 54, " error is # 54       ", Setup::NotAnImage},
                      FailureCase{"LoadLongerThanADrawing", "F3 \"big\" Enter", 54, " error is # 54       ",
                                  Setup::LongerThanADrawing}),
    ParamName());

TEST_F(DrawingFilesTest, AShortNameIsStampedAsFarAsItGoesAndTheEditorIsRebuilt) {
  Run("F9 \"ab\" Enter");
  EXPECT_EQ(Active().At(77, 127), 'a');
  EXPECT_EQ(Active().At(77, 128), 'b');
  EXPECT_EQ(Active().At(77, 129), 0);
  EXPECT_TRUE(std::filesystem::is_empty(drive.path()));
  EXPECT_NE(std::find(resumes.begin(), resumes.end(), Resume::Redraw), resumes.end());
}

TEST_F(DrawingFilesTest, AFileCutShortKeepsWhatWasReadBeforeItsEnd) {
  // The header promises 21222 bytes but 100 follow, which is 50 words: rows 0 to 49 of column 0
  // are loaded and row 50 keeps its 0. Error 54 is still reported, and the new name stays on
  // screen.
  drive.Write("KRV-ART.CUT", ImageWithLength(21222, 100));
  Run("F3 \"cut\" Enter");
  EXPECT_EQ(failures, std::vector<int>{54});
  EXPECT_EQ(Active().At(49, 0), 0x4141);  // bytes 98 and 99
  EXPECT_EQ(Active().At(50, 0), 0);
  EXPECT_EQ(ShownRow(0, 24, 3), AsShown("cut"));
}

}  // namespace
}  // namespace korvidex::testing
