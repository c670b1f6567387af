/*
 * Runs start-up from the title screen to the point where the editor may begin, with typed answers
 * supplied as a key script. The questions come in the order drive, printer set-up, drawing size,
 * main set and user set, and a "y" to the second one puts the five questions of the settings
 * dialog in between. Tests that supply a whole round of answers on sound files expect
 * Resume::Redraw and look at the editor's state. Tests whose script runs out expect RunEnded and
 * look at the screen as it stood while a question waited.
 */
#include <array>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/list_files.h"
#include "startup/settings_file.h"
#include "startup/startup_fixture.h"
#include "support/editor_writes.h"
#include "support/glyph_sets_check.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

TEST_F(StartupTest, EnterAtEveryQuestionStartsALargeElectronicsDrawingWithTheFileSettings) {
  PutDataFiles('A', "\"COM2\",1,2,3,4,5,6,7,300,\"C\"\r\n");
  // Five empty answers accept what each question offers: drive A, no printer set-up, the large
  // size and the two E sets.
  host_.AddScript(Answers({"", "", "", "", ""}));

  EXPECT_EQ(RunUntilEditor(), Resume::Redraw);

  const Editor& result = editor();
  EXPECT_EQ(result.drive_letter, "A");
  EXPECT_EQ(result.column_limit, 131);
  EXPECT_EQ(result.main_set_letter, "E");
  EXPECT_EQ(result.user_set_letter, "E");
  // The 300 must survive as it is, so this item is not cut down to a byte.
  const Settings expected{"COM2", 1, 2, 3, 4, 5, 6, 7, 300, "C"};
  EXPECT_EQ(result.settings, expected);
  EXPECT_TRUE(SameGlyphs(result.glyphs.MainSet(), kMainE));
  EXPECT_TRUE(SameGlyphs(result.glyphs.UserSet(), kUserE));
  EXPECT_EQ(host_.beeps(), 0);
  EXPECT_EQ(ReadText(screen(), 3, 26, 15), std::string(15, ' ')) << "the title is cleared away";
}

TEST_F(StartupTest, AnswersChooseTheSmallDrawingAndTheGeneralSets) {
  PutDataFiles('A', kDefaultSettingsLine);
  // The main set answer is typed in lower case and ends up as "G", while the user set letter is
  // kept as typed, so it is given in upper case here.
  host_.AddScript(Answers({"", "n", "s", "g", "G"}));

  EXPECT_EQ(RunUntilEditor(), Resume::Redraw);

  EXPECT_EQ(editor().column_limit, 99);
  EXPECT_EQ(editor().main_set_letter, "G");
  EXPECT_EQ(editor().user_set_letter, "G");
  EXPECT_TRUE(SameGlyphs(editor().glyphs.MainSet(), kMainG));
  EXPECT_TRUE(SameGlyphs(editor().glyphs.UserSet(), kUserG));
}

TEST_F(StartupTest, AMissingUserCharacterFileGoesStraightToTheEditor) {
  PutDataFiles('A', kDefaultSettingsLine);
  // A user set answer is taken as typed, so "x" names a file that is not there.
  host_.AddScript(Answers({"", "", "", "", "x"}));

  EXPECT_EQ(RunUntilEditor(), Resume::Redraw);

  EXPECT_EQ(editor().user_set_letter, "x");
  EXPECT_TRUE(SameGlyphs(editor().glyphs.MainSet(), kMainE));
  // The missing file leaves an empty set, not an error: the words are zero and neither a beep nor
  // a message is produced.
  EXPECT_TRUE(std::all_of(editor().glyphs.UserSet().begin(), editor().glyphs.UserSet().end(),
                          [](uint16_t word) { return word == 0; }));
  EXPECT_EQ(host_.beeps(), 0);
  EXPECT_TRUE(host_.messages.empty());
}

// The cells the editor draws come from the loaded character files, also when an earlier
// run left other pictures behind or a file is missing.
TEST_F(StartupTest, TheLoadedCharacterFilesAreWhatTheCellsShow) {
  PutDataFiles('A', kDefaultSettingsLine);
  struct Case {
    std::array<std::string_view, 5> answers;
    const GlyphSetStorage* main_set;
    const GlyphSetStorage* user_set;  // nullptr: no file, an empty set
  };
  // The cases share one editor, so their order matters. The last one runs after kUserG was loaded,
  // and its zero user set shows that the earlier pictures were cleared.
  const Case cases[] = {
      {{"", "", "", "", ""}, &kMainE, &kUserE},
      {{"", "n", "s", "g", "G"}, &kMainG, &kUserG},
      {{"", "", "", "", "x"}, &kMainE, nullptr},
  };
  for (const Case& c : cases) {
    host_.AddScript(Answers({c.answers[0], c.answers[1], c.answers[2], c.answers[3], c.answers[4]}));
    ASSERT_EQ(RunUntilEditor(), Resume::Redraw);
    EXPECT_TRUE(CellPicturesInStep(editor().glyphs)) << c.answers[4];
    // The character files hold all but a set's last byte.
    const auto file_word = [](const GlyphSetStorage* set, int code, int row) {
      if (set == nullptr) return uint16_t{0};
      // A set is stored row by row, not glyph by glyph: the first row of all glyphs comes first,
      // so the rows of one glyph lie kGlyphsPerSet words apart.
      const uint16_t word = (*set)[static_cast<size_t>(row * kGlyphsPerSet + code)];
      // The byte that is not stored is the high half of the very last word, so that one word is
      // expected with its low byte alone.
      return code == kGlyphsPerSet - 1 && row == kGlyphRows - 1 ? static_cast<uint16_t>(word & 0x00FF) : word;
    };
    for (const int code : {0, 300, 4095}) {
      for (int row = 0; row < kGlyphRows; ++row) {
        EXPECT_EQ(editor().glyphs.CellPicture(code)[row], file_word(c.main_set, code, row)) << c.answers[3] << code;
        EXPECT_EQ(editor().glyphs.CellPicture(kFirstUserCode + code)[row], file_word(c.user_set, code, row))
            << c.answers[4] << code;
      }
    }
  }
}

TEST_F(StartupTest, StartupForgetsTheStateOfAnEarlierRun) {
  PutDataFiles('A', kDefaultSettingsLine);
  editor().document.SetCell(3, 10, 20, 77);
  editor().document.SetName(2, "abc");
  editor().saved_cursor_cell = Cell{2, 2};
  editor().view_origin = ViewOrigin{5, 5};
  editor().document.SetHighestInstalledCode(4100);
  // Sets all bits of the last word in the user set. Its high byte is not in the character file, so
  // loading alone would leave 0xFF there unless start-up clears the set first.
  SetGlyphRow(editor(), kLastUserCode, kGlyphRows - 1, 0xFFFF);
  host_.AddScript(Answers({"", "", "", "", ""}));

  ASSERT_EQ(RunUntilEditor(), Resume::Redraw);

  // The expected values are the starting state, which is not all zero: drawing 2 is named "hlp"
  // again and the highest code goes back to 380.
  EXPECT_EQ(editor().document.Cell(3, 10, 20), 0);
  EXPECT_EQ(editor().document.Name(2), "hlp");
  EXPECT_EQ(editor().saved_cursor_cell, (Cell{18, 11}));
  EXPECT_EQ(editor().view_origin, ViewOrigin{});
  EXPECT_EQ(editor().document.HighestInstalledCode(), 380);
  EXPECT_EQ(editor().glyphs.UserSet().back(), kUserE.back() & 0x00FF)
      << "the byte a character file does not hold starts at zero";
}

// " 12345 bytes" and blanks after it.
bool IsByteFigure(const std::string& text) {
  // The search starts behind the leading blank. For " 12345 bytes" it stops at 6; a result of 1
  // means there was no digit, and npos means that nothing follows the digits.
  const size_t digits_end = text.find_first_not_of("0123456789", 1);
  if (text.size() < 2 || text[0] != ' ' || digits_end == 1 || digits_end == std::string::npos) return false;
  const std::string rest = text.substr(digits_end);
  // The first test asks that the rest begins with " bytes", which is six characters long, so from
  // index 6 on only blanks may follow.
  return rest.rfind(" bytes", 0) == 0 && rest.find_first_not_of(' ', 6) == std::string::npos;
}

// The frames and texts of the title screen, pixel for pixel, while the first question waits.
TEST_F(StartupTest, TitleScreenShowsItsFramesTextsAndTheDriveQuestion) {
  // No script is given, so the run ends at the first question and leaves the finished title screen
  // to be examined.
  EXPECT_THROW(RunUntilEditor(), RunEnded);

  ASSERT_EQ(screen().Mode(), ScreenMode::Graphics640);
  std::array<std::array<bool, 640>, 200> expected{};
  auto frame = [&](int x1, int y1, int x2, int y2) {
    for (int x = x1; x <= x2; ++x) expected[y1][x] = expected[y2][x] = true;
    for (int y = y1; y <= y2; ++y) expected[y][x1] = expected[y][x2] = true;
  };
  // The frames are drawn in pairs that differ by one pixel in x and not in y, so the upright sides
  // are two pixels wide and the level ones a single pixel.
  frame(0, 0, 639, 199);
  frame(1, 0, 638, 199);
  frame(4, 2, 634, 101);
  frame(5, 2, 633, 101);
  frame(4, 103, 634, 197);
  frame(5, 103, 633, 197);
  // Rows and columns count from 1, so row 3, column 26 starts at pixel 200,16. Blank pixels are
  // assigned as well as ink, so a text cell replaces whatever was expected there.
  auto text = [&](int row, int column, std::string_view shown) {
    for (size_t k = 0; k < shown.size(); ++k) {
      const int left = 8 * (column - 1 + static_cast<int>(k));
      for (int line = 0; line < 8; ++line) {
        for (int x = 0; x < 8; ++x) {
          expected[8 * (row - 1) + line][left + x] =
              (ScreenFont()[static_cast<uint8_t>(shown[k]) * 8 + line] >> (7 - x) & 1) != 0;
        }
      }
    }
  };
  text(3, 26, "K O R V I D E X");
  text(15, 4, "available near memory");
  text(18, 4, "available far memory");
  text(15, 34, "DISK DRIVE (A - D)-[A]  ");
  // The maker lines are ours to word (checked below); the memory figures are whatever the
  // machine reports.
  EXPECT_TRUE(IsByteFigure(ReadText(screen(), 16, 4, 30))) << ReadText(screen(), 16, 4, 30);
  EXPECT_TRUE(IsByteFigure(ReadText(screen(), 19, 4, 30))) << ReadText(screen(), 19, 4, 30);
  // These texts are taken from the screen itself, so their wording cannot fail below. The
  // comparison still catches ink that forms no font character, and stray pixels around the texts.
  text(16, 4, ReadText(screen(), 16, 4, 30));
  text(19, 4, ReadText(screen(), 19, 4, 30));
  for (const int row : {5, 6, 8, 9, 10, 12}) text(row, 2, ReadText(screen(), row, 2, 78));

  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Each wrong pixel is counted, but only the first five are named, as a shifted screen would
      // otherwise report thousands.
      if ((screen().Pixel(x, y) != 0) != expected[y][x] && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(StartupTest, TheMakerLinesSayWhatTheProgramIs) {
  EXPECT_THROW(RunUntilEditor(), RunEnded);
  std::string lines;
  // The line break after each row keeps a phrase from being matched across two rows.
  for (const int row : {5, 6, 8, 9, 10, 12}) lines += ReadText(screen(), row, 1, 80) + "\n";
  EXPECT_NE(lines.find("KORVIDEX"), std::string::npos) << lines;
  EXPECT_NE(lines.find("circuit diagram"), std::string::npos) << lines;
  EXPECT_NE(lines.find("0.1"), std::string::npos) << lines;
  EXPECT_NE(lines.find("2026"), std::string::npos) << lines;
  EXPECT_NE(lines.find("F1"), std::string::npos) << lines;
}

TEST_F(StartupTest, TheSettingsDialogEmptiesTheUpperBoxAndAsksOverItsMarker) {
  // The script stops after the "y", so the run ends while the dialog waits at its first question.
  host_.AddScript(Answers({"", "y"}));
  EXPECT_THROW(RunUntilEditor(), RunEnded);

  EXPECT_EQ(ReadText(screen(), 2, 3, 32), "Enter printer port (LPT1)-[????]");
  int ink = 0;
  for (int y = 3; y <= 99; ++y) {
    for (int x = 6; x <= 632; ++x) ink += (y < 8 || y > 15) && screen().Pixel(x, y) != 0;
  }
  EXPECT_EQ(ink, 0) << "the title and maker lines are gone";
  EXPECT_EQ(screen().Pixel(4, 50), 1) << "the box frame stays";
  EXPECT_EQ(ReadText(screen(), 17, 34, 39), "CONFIGURE PRINTER & MONITOR (N/Y)-[y]  ");
}

struct DialogCase {
  std::array<std::string_view, 5> answers;
  std::string_view file_line;
};

void PrintTo(const DialogCase& c, std::ostream* os) {
  *os << (c.answers[0].empty() ? std::string_view("defaults") : c.answers[0]);
}

class SettingsDialogTest : public StartupTest, public ::testing::WithParamInterface<DialogCase> {};

// The dialog's answers go into the settings file, which start-up then reads back.
TEST_P(SettingsDialogTest, WritesTheAnswersAndReadsThemBack) {
  // The old file differs from the expected lines in its port and numbers, so a dialog that failed
  // to write would be noticed.
  PutDataFiles('A', "\"OLD\",0,0,0,0,0,0,0,0,\"C\"\r\n");
  const auto& answers = GetParam().answers;
  // The order is drive, "y", the five dialog answers, and then Enter for the size and the two
  // character sets.
  host_.AddScript(Answer("") + Answer("y") +
                  Answers({answers[0], answers[1], answers[2], answers[3], answers[4]}) + Answers({"", "", ""}));

  ASSERT_EQ(RunUntilEditor(), Resume::Redraw);

  EXPECT_EQ(ReadHostFile('A', "KRV-PRN.CDE"), GetParam().file_line);
  // The file shows what was written; this shows that start-up took its settings from the same
  // values.
  EXPECT_EQ(FormatSettingsLine(editor().settings), GetParam().file_line);
}

// The expected lines fit numbers cut at fixed places, not at the commas. In "76,19,3" the 3 stands
// one place earlier than in "76,192,3" and comes out as 0. In "7.,3.5" the second piece is cut to
// "3." and gives 3, where rounding 3.5 would give 4. Monitor answers are turned to upper case.
INSTANTIATE_TEST_SUITE_P(
    Answers, SettingsDialogTest,
    ::testing::Values(DialogCase{{"", "", "", "", ""}, kDefaultSettingsLine},
                      DialogCase{{"COM1", "27,36", "27,12,06", "76,19,3", "c"},
                                 "\"COM1\",27,36,27,12,6,76,19,0,\"C\"\r\n"},
                      // A blank after a comma shifts the pieces: "74, 24" gives the amount 2.
                      DialogCase{{"LPT2", "74, 24", "1", "ab,,x9", "color"},
                                 "\"LPT2\",74,2,1,0,0,0,0,0,\"COLOR\"\r\n"},
                      // Fractions are rounded, halves to even.
                      DialogCase{{"PRN", "-5,+7", "7.,3.5", "76,2.5,3", "M"},
                                 "\"PRN\",-5,7,7,3,0,76,2,3,\"M\"\r\n"}),
    ParamName());

TEST_F(StartupTest, ALowerCaseDriveAnswerNamesTheDataFilesAsTyped) {
  PutDataFiles('B', kDefaultSettingsLine);
  // Ten answers: the drive, "y", the port with four empty dialog answers, and three more for the
  // size and the sets.
  host_.AddScript(Answers({"b", "y", "COM3", "", "", "", "", "", "", ""}));

  ASSERT_EQ(RunUntilEditor(), Resume::Redraw);

  EXPECT_EQ(editor().drive_letter, "b");
  EXPECT_EQ(SettingsFileName(editor()), "b:KRV-PRN.CDE");
  EXPECT_EQ(editor().settings.printer_port, "COM3");
  // The dialog must write to the drive that was answered, not to the one offered by default.
  EXPECT_FALSE(std::filesystem::exists(Folder('A') / "KRV-PRN.CDE"));
  EXPECT_TRUE(SameGlyphs(editor().glyphs.MainSet(), kMainE));
}

TEST_F(StartupTest, ACommaInTheSizeAnswerIsRefusedAndAskedAgain) {
  host_.AddScript(Answers({"", "", "s,l"}));
  EXPECT_THROW(RunUntilEditor(), RunEnded);

  // The refused answer stays on screen, and the question is repeated two rows further down from
  // column 1, not from its old place in column 34.
  EXPECT_EQ(ReadText(screen(), 19, 34, 30), "LARGE/SMALL DRAWING (L/S)-[s,l");
  EXPECT_EQ(ReadText(screen(), 20, 1, 16), "Redo from start ");
  EXPECT_EQ(ReadText(screen(), 21, 1, 28), "LARGE/SMALL DRAWING (L/S)-[ ");
}

TEST_F(StartupTest, MissingSettingsFileShowsFileNotFoundAndAsksTheDriveAgain) {
  PutDataFiles('A', "");
  std::filesystem::remove(Folder('A') / "KRV-PRN.CDE");
  // Answers for one round only, so the run ends at the drive question of the second round.
  host_.AddScript(Answers({"", "N", "", "", ""}));

  EXPECT_THROW(RunUntilEditor(), RunEnded);

  EXPECT_EQ(host_.messages, std::vector<std::string>{"   file not found    "});
  EXPECT_EQ(host_.beeps(), 1);
  // The message is gone again once the pause is over, together with the box around it.
  for (const int row : {22, 23, 24}) EXPECT_EQ(ReadText(screen(), row, 9, 23), std::string(23, ' ')) << row;
  EXPECT_EQ(ReadText(screen(), 3, 26, 15), "K O R V I D E X") << "the title screen stays";
  EXPECT_EQ(ReadText(screen(), 15, 34, 22), "DISK DRIVE (A - D)-[A]");
  EXPECT_EQ(screen().TextRow(), 15) << "waiting at the drive question again";
  // The question begins in column 34, so column 54 is the letter inside the brackets: the cursor
  // waits on the offered "A".
  EXPECT_EQ(screen().TextColumn(), 54);
}

// One way for start-up to fail on drive A. `answers` must last exactly until the failure, because
// the answers for the second round follow directly in the same script.
struct FailureCase {
  const char* name;
  std::string_view settings_line;
  const char* missing_file;   // taken off drive A, or nullptr
  const char* garbage_file;   // replaced by bytes that are no memory image, or nullptr
  int write_fault;
  std::string answers;
  std::string_view message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StartupFailureTest : public StartupTest, public ::testing::WithParamInterface<FailureCase> {};

// Each failure is shown once, and the questions come back: answered with drive b, whose
// files are sound, the editor starts.
TEST_P(StartupFailureTest, ShowsTheFailureAndAsksTheQuestionsAgain) {
  const FailureCase& failure = GetParam();
  PutDataFiles('A', failure.settings_line);
  if (failure.missing_file != nullptr) std::filesystem::remove(Folder('A') / failure.missing_file);
  if (failure.garbage_file != nullptr) WriteHostFile('A', failure.garbage_file, "not a memory image");
  PutDataFiles('B', "\"COM1\",1,2,3,4,5,6,7,8,\"M\"\r\n");
  // The fault stays in force for the second round too. That round declines the printer set-up with
  // Enter, so it writes nothing and can succeed.
  machine_->drives.faults.fail_writes_with = failure.write_fault;
  host_.AddScript(failure.answers + Answers({"b", "", "", "", ""}));

  ASSERT_EQ(RunUntilEditor(), Resume::Redraw);

  // Comparing the whole list also rules out a second message.
  EXPECT_EQ(host_.messages, std::vector<std::string>{std::string(failure.message)});
  EXPECT_EQ(host_.beeps(), 1);
  EXPECT_EQ(editor().drive_letter, "b");
  // "COM1" stands only in drive B's file, so nothing from the failed round was kept.
  EXPECT_EQ(editor().settings.printer_port, "COM1");
  EXPECT_TRUE(SameGlyphs(editor().glyphs.MainSet(), kMainE));
}

// The number of answers shows when a step fails. The write-protected case has seven, the drive,
// "y" and five for the dialog, so it fails before the size is asked; the others answer all five
// questions first. Messages are padded to the 21 characters that the host reads, and a failure
// without a text of its own shows its number, as with 54.
INSTANTIATE_TEST_SUITE_P(
    Failures, StartupFailureTest,
    ::testing::Values(
        FailureCase{"NoSettingsFile", kDefaultSettingsLine, "KRV-PRN.CDE", nullptr, 0, Answers({"", "N", "", "", ""}),
                    "   file not found    "},
        // The main set fails after the settings were read: the whole sequence is asked again.
        FailureCase{"NoGeneralMainSet", kDefaultSettingsLine, "KRV-CHR.DAG", nullptr, 0, Answers({"", "", "", "g", ""}),
                    "   file not found    "},
        FailureCase{"SettingsFileEndsEarly", "\"LPT1\",74,24\r\n", nullptr, nullptr, 0, Answers({"", "", "", "", ""}),
                    "   incomplete file   "},
        FailureCase{"MainSetNotAMemoryImage", kDefaultSettingsLine, nullptr, "KRV-CHR.DAE", 0,
                    Answers({"", "", "", "", ""}), " error is # 54       "},
        FailureCase{"SettingsFileWriteProtected", kDefaultSettingsLine, nullptr, nullptr, 70,
                    Answers({"", "y", "", "", "", "", ""}), "disk write protected "}),
    ParamName());

}  // namespace
}  // namespace korvidex::testing
