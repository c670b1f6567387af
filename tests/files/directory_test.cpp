/*
 * Drives the directory screen from the keyboard and checks what its menu does to drawings, names,
 * the set file KRV-ART4.FLS and the display. F2 opens the screen, the menu answer enters new
 * names, loads the set file's names or returns, and the first two go on to load drawing files into
 * drawings 0 to 3. Failures are checked by their code and by the message shown to the user. The
 * last tests call ParseSetFile directly, without an editor, to pin down how the set file is split
 * into four items.
 */
#include "files/directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "files/files_fixture.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

class DirectoryTest : public FilesTest {
 protected:
  // A drawing file for `name` whose cells all differ from those of any other seed.
  CellGrid WriteDrawingFile(const std::string& host_name, int seed) {
    CellGrid grid{};
    FillPattern(grid, seed);
    // The file holds 131 columns, fewer than the grid. The returned grid is filled beyond that, so
    // comparisons with a loaded drawing must stop at column 131.
    drive.Write(host_name, DrawingFileFromCells(grid, 131));
    return grid;
  }
  // Drawings 0..7 with their own cells and names, to see which ones a command touches.
  void FillAllDrawings() {
    for (int drawing = 0; drawing < kDrawingCount; ++drawing) {
      // Seeds from 100 up stay clear of the small seeds the tests give their files, so a loaded
      // drawing cannot be mistaken for one left alone.
      FillDrawing(drawing, 100 + drawing);
      editor->document.SetName(drawing, "d" + std::to_string(drawing));
    }
  }
  // Compares only the first `columns` columns: pass 131 against a file's grid, and leave the
  // default to show that a whole drawing is untouched.
  bool DrawingEquals(int drawing, const CellGrid& expected, int columns = kDrawingColumns) {
    for (int column = 0; column < columns; ++column) {
      for (int row = 0; row < kDrawingRows; ++row) {
        if (Drawing(drawing).At(row, column) != expected.At(row, column)) return false;
      }
    }
    return true;
  }
  std::vector<std::string> Names(int first, int count) {
    return {editor->document.Names().begin() + first, editor->document.Names().begin() + first + count};
  }
};

TEST_F(DirectoryTest, TheDefaultNamesAreWrittenToTheSetFileAndTheirFourDrawingsLoaded) {
  FillAllDrawings();
  std::array<CellGrid, 8> before{};
  // Copies the cells now, because the command overwrites the first four drawings in place.
  for (int drawing = 0; drawing < kDrawingCount; ++drawing) before[static_cast<size_t>(drawing)] = Drawing(drawing);
  const std::array<CellGrid, 4> files{WriteDrawingFile("KRV-ART.DIC", 1), WriteDrawingFile("KRV-ART.TMP", 2),
                                      WriteDrawingFile("KRV-ART.SCL", 3), WriteDrawingFile("KRV-ART.LYO", 4)};
  // The active drawing lies outside the four that are loaded, which shows that the set goes to
  // drawings 0 to 3 whichever is active.
  editor->active_drawing = 5;

  // The first Enter ends the menu answer; the second accepts the names prompt with nothing typed,
  // which keeps the default names.
  Run("F2 \"E\" Enter Enter");

  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(Names(0, 4), (std::vector<std::string>{"dic", "tmp", "scl", "lyo"}));
  EXPECT_EQ(Names(4, 4), (std::vector<std::string>{"d4", "d5", "d6", "d7"}));
  EXPECT_EQ(ReadFileText(drive.path() / "KRV-ART4.FLS"), "\"dic\",\"tmp\",\"scl\",\"lyo\"\r\n");
  for (int drawing = 0; drawing < 4; ++drawing) {
    EXPECT_TRUE(DrawingEquals(drawing, files[static_cast<size_t>(drawing)], 131)) << drawing;
    // Column 131 is not in the file, so loading must leave the drawing's old cells there.
    EXPECT_EQ(Drawing(drawing).At(0, 131), before[static_cast<size_t>(drawing)].At(0, 131));
  }
  for (int drawing = 4; drawing < kDrawingCount; ++drawing) {
    EXPECT_TRUE(DrawingEquals(drawing, before[static_cast<size_t>(drawing)])) << drawing;
  }
  EXPECT_EQ(machine.screen.Mode(), ScreenMode::Graphics320);
  EXPECT_NE(std::find(resumes.begin(), resumes.end(), Resume::Redraw), resumes.end());
}

struct TypedCase {
  const char* what;
  const char* menu_answer;
  const char* typed;
  std::array<const char*, 4> names;
  const char* set_line;
  std::vector<int> failures;
};

// Lets GoogleTest print a failing case by its short name; the overload is found through the
// namespace of its argument.
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.what; }

class TypedNamesTest : public DirectoryTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedNamesTest, GiveTheFourNamesOfTheSet) {
  // Provides a file for every name the cases type, so a load fails only where a name is left
  // empty.
  for (const char* host_name : {"KRV-ART.AMP", "KRV-ART.PSU", "KRV-ART.OSC", "KRV-ART.LOG", "KRV-ART.AB"}) {
    WriteDrawingFile(host_name, 9);
  }
  Run(std::string("F2 \"") + GetParam().menu_answer + "\" Enter \"" + GetParam().typed + "\" Enter");

  // Both sides become vectors of std::string; the table holds const char pointers, which would
  // otherwise compare by address.
  EXPECT_EQ(Names(0, 4), std::vector<std::string>(GetParam().names.begin(), GetParam().names.end()));
  EXPECT_EQ(ReadFileText(drive.path() / "KRV-ART4.FLS"), GetParam().set_line);
  EXPECT_EQ(failures, GetParam().failures);
}

// Each name takes three characters and the one after it is skipped: in "AMP;PSU/OSC LOG" the names
// start at 0, 4, 8 and 12, whatever stands between them. Names are stored in small letters. "ab"
// fills only the first name; the set file is still written with three empty items, and loading
// then fails with 53 at the second.
INSTANTIATE_TEST_SUITE_P(
    Typed, TypedNamesTest,
    ::testing::Values(TypedCase{"AnySeparators", "e", "AMP;PSU/OSC LOG", {"amp", "psu", "osc", "log"},
                                "\"amp\",\"psu\",\"osc\",\"log\"\r\n", {}},
                      TypedCase{"OtherAnswerEntersNames", "x", "amp,psu,osc,log", {"amp", "psu", "osc", "log"},
                                "\"amp\",\"psu\",\"osc\",\"log\"\r\n", {}},
                      TypedCase{"RWithABlankIsNoReturn", "r ", "amp,psu,osc,log", {"amp", "psu", "osc", "log"},
                                "\"amp\",\"psu\",\"osc\",\"log\"\r\n", {}},
                      TypedCase{"ShortText", "E", "ab", {"ab", "", "", ""}, "\"ab\",\"\",\"\",\"\"\r\n", {53}}),
    ParamName());

// The files are loaded one after another, without undoing earlier ones: drawing 0 already holds
// its file when the second, with its empty name, is not found.
TEST_F(DirectoryTest, AShortSetLoadsTheDrawingsBeforeTheMissingFileOnly) {
  FillAllDrawings();
  const CellGrid second_before = Drawing(1);
  const CellGrid first_file = WriteDrawingFile("KRV-ART.AB", 11);

  Run("F2 \"E\" Enter \"ab\" Enter");

  EXPECT_TRUE(DrawingEquals(0, first_file, 131));
  EXPECT_TRUE(DrawingEquals(1, second_before));
  ASSERT_EQ(host.messages.size(), 1U);
  EXPECT_EQ(host.messages[0], "   file not found    ");
  EXPECT_EQ(machine.screen.Mode(), ScreenMode::Graphics320);
}

// Unlike typed names, these keep their case: Q2 stays in capitals. A line break separates items
// just as a comma does, and "p1" still finds KRV-ART.P1.
TEST_F(DirectoryTest, LoadTakesTheSetFileItemsAsTheyAre) {
  drive.Write("KRV-ART4.FLS", std::string("\"p1\" , Q2 ,\"r3\"\r\nS4\r\n"));
  const std::array<CellGrid, 4> files{WriteDrawingFile("KRV-ART.P1", 21), WriteDrawingFile("KRV-ART.Q2", 22),
                                      WriteDrawingFile("KRV-ART.R3", 23), WriteDrawingFile("KRV-ART.S4", 24)};

  Run("F2 \"l\" Enter");

  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(Names(0, 4), (std::vector<std::string>{"p1", "Q2", "r3", "S4"}));
  for (int drawing = 0; drawing < 4; ++drawing) EXPECT_TRUE(DrawingEquals(drawing, files[static_cast<size_t>(drawing)], 131));
}

TEST_F(DirectoryTest, ReturnChangesNothingButRebuildsTheEditorScreen) {
  FillAllDrawings();
  // Without at least one drawing file F2 fails before the menu appears, so the answer "R" would
  // never be read.
  WriteDrawingFile("KRV-ART.DIC", 1);
  const CellGrid before = Drawing(0);

  Run("F2 \"R\" Enter");

  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(Names(0, 4), (std::vector<std::string>{"d0", "d1", "d2", "d3"}));
  EXPECT_TRUE(DrawingEquals(0, before));
  EXPECT_FALSE(drive.Exists("KRV-ART4.FLS"));
  EXPECT_NE(std::find(resumes.begin(), resumes.end(), Resume::Redraw), resumes.end());
  EXPECT_EQ(ShownRow(0, 24, 3), AsShown("d0 "));
}

// OTHER.TXT must not appear in the listing, and the two names are padded to eight and three
// characters. AB is written last but listed first.
TEST_F(DirectoryTest, TheScreenListsTheDrawingFilesBetweenDoubleLinesAboveTheMenu) {
  editor->settings.monitor_type = "C";
  WriteDrawingFile("KRV-ART.DIC", 1);
  WriteDrawingFile("KRV-ART.AB", 2);
  drive.Write("OTHER.TXT", std::string("not listed"));

  Run("F2");  // the run ends while the menu waits for its answer

  const Screen& screen = machine.screen;
  EXPECT_EQ(screen.Mode(), ScreenMode::Graphics640);
  EXPECT_EQ(screen.PaletteColour(0), 1);
  EXPECT_EQ(screen.PaletteColour(1), 15);
  // In code page 437 the character 0xCD is the double horizontal line.
  EXPECT_EQ(TextAt(screen, 1, 1, 80), std::string(80, '\xCD'));
  EXPECT_EQ(TextAt(screen, 2, 1, 3), "A:\\");
  EXPECT_EQ(TextAt(screen, 3, 1, 36), "KRV-ART .AB       KRV-ART .DIC      ");
  EXPECT_EQ(TextAt(screen, 4, 1, 80).find("Bytes free") != std::string::npos, true);
  EXPECT_EQ(TextAt(screen, 21, 1, 80), std::string(80, '\xCD'));
  // Each count equals the length of its text, so the row stays 80 characters long; the last entry
  // starts at 61 and its 19 characters end at the screen's edge.
  std::string menu(80, ' ');
  menu.replace(0, 24, "(E)nter 4 new file names");
  menu.replace(30, 23, "(L)oad 4 selected files");
  menu.replace(61, 19, "(R)eturn to drawing");
  EXPECT_EQ(TextAt(screen, 25, 1, 80), menu);
}

TEST_F(DirectoryTest, TheNamesPromptStandsOverTheTemplate) {
  WriteDrawingFile("KRV-ART.DIC", 1);
  // No Enter follows, so the run ends with the prompt still open and the typed letters in place.
  Run("F2 \"e\" Enter \"AB\"");
  // The 33 characters from column 35 end at column 67, where the next check begins, so the
  // underscore after AB is covered by both. The prompt ends exactly at column 80.
  EXPECT_EQ(TextAt(machine.screen, 22, 35, 33), "ENTER NAMES (DIC,TMP,SCL,LYO)[AB_");
  EXPECT_EQ(TextAt(machine.screen, 22, 67, 14), "_,___,___,___]");
}

struct DirectoryFailureCase {
  const char* what;
  const char* keys;
  const char* set_file;  // nullptr: none
  bool drawing_file;
  int code;
  const char* text;
};

void PrintTo(const DirectoryFailureCase& c, std::ostream* os) { *os << c.what; }

class DirectoryFailureTest : public DirectoryTest, public ::testing::WithParamInterface<DirectoryFailureCase> {};

// These failures come before any drawing is loaded, so the names and drawing 0 must be as they
// were. The display must also be back in the editor's mode.
TEST_P(DirectoryFailureTest, IsShownOverTheDirectoryAndTheEditorIsRebuilt) {
  FillAllDrawings();
  const CellGrid before = Drawing(0);
  if (GetParam().set_file != nullptr) drive.Write("KRV-ART4.FLS", std::string(GetParam().set_file));
  if (GetParam().drawing_file) WriteDrawingFile("KRV-ART.DIC", 1);

  Run(GetParam().keys);

  EXPECT_EQ(failures, std::vector<int>{GetParam().code});
  ASSERT_EQ(host.messages.size(), 1U);
  EXPECT_EQ(host.messages[0], GetParam().text);
  EXPECT_EQ(machine.screen.Mode(), ScreenMode::Graphics320);
  EXPECT_TRUE(DrawingEquals(0, before));
  EXPECT_EQ(Names(0, 4), (std::vector<std::string>{"d0", "d1", "d2", "d3"}));
}

// The first case has a valid set file but no drawing file, which shows that the set file alone
// does not count for the listing. The third has one item too few and gives 62 instead of 53.
INSTANTIATE_TEST_SUITE_P(
    Failures, DirectoryFailureTest,
    ::testing::Values(DirectoryFailureCase{"NoDrawingFiles", "F2", "\"dic\",\"tmp\",\"scl\",\"lyo\"\r\n", false, 53,
                                           "   file not found    "},
                      DirectoryFailureCase{"NoSetFile", "F2 \"L\" Enter", nullptr, true, 53, "   file not found    "},
                      DirectoryFailureCase{"SetFileOfThreeItems", "F2 \"L\" Enter", "\"dic\",\"tmp\",\"scl\"\r\n", true, 62,
                                           "   incomplete file   "}),
    ParamName());

TEST_F(DirectoryTest, WithoutDrawingFilesTheMenuNeverReadsAKey) {
  Run("F2 \"L\"");
  EXPECT_EQ(failures, std::vector<int>{53});
  // The key went to the editor, which typed it into the drawing.
  EXPECT_EQ(Drawing(0).At(22, 14), 'L');
}

struct SetFileCase {
  const char* what;
  std::string bytes;
  std::array<const char*, 4> items;
};

void PrintTo(const SetFileCase& c, std::ostream* os) { *os << c.what; }

// Needs no editor or drive, as ParseSetFile works on bytes alone.
class SetFileTest : public ::testing::TestWithParam<SetFileCase> {};

TEST_P(SetFileTest, ReadsFourItems) {
  const std::vector<uint8_t> bytes(GetParam().bytes.begin(), GetParam().bytes.end());
  const SetNames names = ParseSetFile(bytes);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
            std::vector<std::string>(GetParam().items.begin(), GetParam().items.end()));
}

// A comma inside quotes belongs to the item, blanks are dropped around an unquoted item but kept
// within it, and "" counts as an item. Anything after the fourth item is ignored, and the byte
// 0x1A ends the text.
INSTANTIATE_TEST_SUITE_P(
    Items, SetFileTest,
    ::testing::Values(SetFileCase{"Quoted", "\"dic\",\"tmp\",\"scl\",\"lyo\"\r\n", {"dic", "tmp", "scl", "lyo"}},
                      SetFileCase{"CommaInsideQuotes", "\"a,b\",c,d,e\r\n", {"a,b", "c", "d", "e"}},
                      SetFileCase{"BlanksAroundUnquoted", "  x y , z ,\"\",w", {"x y", "z", "", "w"}},
                      SetFileCase{"ItemsOverLines", "a\r\nb\r\nc,d\r\nextra", {"a", "b", "c", "d"}},
                      SetFileCase{"EndOfTextMark", "a,b,c,d\x1A,e", {"a", "b", "c", "d"}}),
    ParamName());

TEST(SetFile, FewerThanFourItemsAreAnIncompleteFile) {
  // The last text has four items only if the end mark is overlooked: "d" stands behind 0x1A, so
  // three are left.
  for (const std::string text : {"", "a,b,c", "a,b,c\x1A,d"}) {
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    try {
      ParseSetFile(bytes);
      // Reached only when ParseSetFile returns normally, which is itself the failure here.
      ADD_FAILURE() << text;
    } catch (const DosError& failure) {
      EXPECT_EQ(failure.code, 62) << text;
    }
  }
}

}  // namespace
}  // namespace korvidex::testing
