/*
 * Answers the exit questions with scripted keys and checks whether the run quits, what it writes
 * and what the screen shows. F10 or a close request raises the first question; yes leads to the
 * glyph question, asked once a glyph is installed, and then to the drawing question, where no ends
 * the program and yes opens the save box. Results come from the quit flag, the recorded failures
 * and the resume points, which add up over the runs of one test.
 */
#include "files/exit_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/close_request.h"
#include "files/files_fixture.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

class ExitSequenceTest : public FilesTest {
 protected:
  // Raises the highest installed code without drawing a glyph; that is enough to bring up the
  // glyph question.
  void InstallAGlyph() { editor->document.SetHighestInstalledCode(4100); }
  bool ScreenCleared() const {
    const auto& video = machine.screen.Video();
    return std::all_of(video.begin(), video.end(), [](uint8_t byte) { return byte == 0; });
  }
  bool Redrawn() const { return std::find(resumes.begin(), resumes.end(), Resume::Redraw) != resumes.end(); }
};

struct ExitPathCase {
  const char* what;
  bool installed;
  const char* keys;
  bool quits;
  bool writes_glyph_file;
};

void PrintTo(const ExitPathCase& c, std::ostream* os) { *os << c.what; }

class ExitPathTest : public ExitSequenceTest, public ::testing::WithParamInterface<ExitPathCase> {};

TEST_P(ExitPathTest, EndsOrGoesOnAsAnswered) {
  if (GetParam().installed) InstallAGlyph();
  Run(GetParam().keys);

  EXPECT_EQ(quit, GetParam().quits);
  // Checked both ways: quitting must leave the video memory all zero, and a run that goes on must
  // not.
  EXPECT_EQ(ScreenCleared(), GetParam().quits);
  EXPECT_EQ(drive.Exists("KRV-CHRU.DAE"), GetParam().writes_glyph_file);
  EXPECT_FALSE(drive.Exists("KRV-ART.HLP"));
  EXPECT_TRUE(failures.empty());
  if (!GetParam().quits) {
    EXPECT_TRUE(BoxAreaShowsDrawing());
  }
}

// In the last case Esc leads back to the exit question, where n keeps the program running. Were
// Esc ignored, the same n would answer the drawing question and the program would quit.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExitPathTest,
    ::testing::Values(ExitPathCase{"ExitWithoutSaving", false, "F10 y Enter n Enter", true, false},
                      ExitPathCase{"SaveTheGlyphsThenExit", true, "F10 y Enter y Enter n Enter", true, true},
                      ExitPathCase{"KeepTheGlyphsUnsaved", true, "F10 Y Enter N Enter n Enter", true, false},
                      ExitPathCase{"NoAtTheExitQuestion", false, "F10 n Enter", false, false},
                      ExitPathCase{"EscAtTheExitQuestion", false, "F10 y Esc", false, false},
                      ExitPathCase{"EnterBeforeAnyLetterIsIgnored", false, "F10 Enter Enter y Enter Enter n Enter", true,
                                   false},
                      ExitPathCase{"ALaterLetterReplacesAnEarlierOne", false, "F10 y n Enter", false, false},
                      ExitPathCase{"OtherKeysAreIgnored", false, "F10 x Up Space y Enter Backspace 1 n Enter", true, false},
                      ExitPathCase{"EscAtTheGlyphQuestionAsksAgain", true, "F10 y Enter Esc n Enter", false, false},
                      ExitPathCase{"EscAtTheDrawingQuestionAsksAgain", false, "F10 y Enter Esc n Enter", false, false}),
    ParamName());

TEST_F(ExitSequenceTest, TheUserGlyphFileIsAMemoryImageOfTheSetLessItsLastByte) {
  InstallAGlyph();
  editor->user_set_letter = "G";
  editor->document.LoadUserGlyphSet([](std::span<uint16_t> set) {
    // Word 1 becomes 40510, or 0x9E3E, so its bytes differ and a swapped order in the file would
    // show.
    for (size_t word = 0; word < set.size(); ++word) set[word] = static_cast<uint16_t>(word * 40503U + 7U);
  });

  Run("F10 y Enter y Enter n Enter");

  const std::vector<uint8_t> file = drive.Read("KRV-CHRU.DAG");
  // The 16-bit length field can say at most 65535, so the high byte of word 32767 is left out: 7 +
  // 65535 = 65542.
  ASSERT_EQ(file.size(), 65542U);
  EXPECT_EQ(file[0], 253);
  EXPECT_EQ(file[5], 0xFF);
  EXPECT_EQ(file[6], 0xFF);
  for (size_t byte = 0; byte < 65535; ++byte) {
    const uint16_t word = editor->glyphs.UserSet()[byte / 2];
    ASSERT_EQ(file[7 + byte], byte % 2 == 0 ? word & 0xFF : word >> 8) << byte;
  }
  EXPECT_TRUE(quit);
}

TEST_F(ExitSequenceTest, AFailedGlyphSaveIsReportedAndTheProgramGoesOn) {
  InstallAGlyph();
  drive.Write("KRV-CHRU.DAE", std::string("earlier glyphs"));
  machine.drives.faults.fail_writes_with = 70;

  Run("F10 y Enter y Enter n Enter");

  EXPECT_FALSE(quit);
  EXPECT_EQ(failures, std::vector<int>{70});
  ASSERT_EQ(host.messages.size(), 1U);
  EXPECT_EQ(host.messages[0], "disk write protected ");
  EXPECT_EQ(ReadFileText(drive.path() / "KRV-CHRU.DAE"), "earlier glyphs");
  EXPECT_FALSE(Redrawn());
  // The keys after the failure reach the editor: "n" is typed into the drawing.
  EXPECT_EQ(Active().At(22, 14), 'n');

  // The installed mark survives the failure, so with the fault gone the same keys meet the glyph
  // question again and this time quit.
  machine.drives.faults.fail_writes_with = 0;
  Run("F10 y Enter y Enter n Enter");
  EXPECT_TRUE(quit);
  EXPECT_EQ(drive.Read("KRV-CHRU.DAE").size(), 65542U);
}

TEST_F(ExitSequenceTest, YesAtTheDrawingQuestionOpensTheSaveDialog) {
  Run("F10 y Enter y Enter");
  EXPECT_EQ(ShownRow(9, 22, 21), AsShown("save dwg. krv-art.???"));
}

TEST_F(ExitSequenceTest, YesAtTheDrawingQuestionSavesTheDrawingAndKeepsRunning) {
  Run("F10 y Enter y Enter \"abc\" Enter");
  EXPECT_FALSE(quit);
  EXPECT_EQ(drive.Read("KRV-ART.ABC").size(), 21229U);
  EXPECT_EQ(editor->cursor_cell, (Cell{14, 22}));
}

// The window's close requests, answered by the program's close policy as the driver does.
class CloseRequestTest : public ExitSequenceTest {
 protected:
  CloseRequestTest() { machine.SetCloseHandler([this] { AnswerCloseRequest(*editor); }); }
  // The handler refers to this test object, so it is taken off before the object goes away.
  ~CloseRequestTest() override { machine.SetCloseHandler({}); }
  int ExitQuestionsAsked() const { return static_cast<int>(std::count(resumes.begin(), resumes.end(), Resume::ExitSequence)); }
};

TEST_F(CloseRequestTest, ACloseAfterNoAtTheExitQuestionAsksItAgainInsteadOfQuitting) {
  // This close comes before the first key and raises the exit question, which n and Enter answer.
  // The next one comes after those two keys, with no question up, so it asks again instead of
  // quitting.
  host.CloseAfterKeys(0);
  host.CloseAfterKeys(2);
  Run("n Enter");

  EXPECT_EQ(ExitQuestionsAsked(), 2);
  EXPECT_FALSE(quit);
  EXPECT_TRUE(host.ScriptFinished());
  EXPECT_EQ(ShownRow(10, 22, 19), AsShown(" exit now (y/n)    "));
}

TEST_F(CloseRequestTest, ASecondCloseWhileTheQuestionsItRaisedAreUpEndsTheRun) {
  host.CloseAfterKeys(0);
  host.CloseAfterKeys(2);
  // Due at the same key count as the request before it but reported one poll later, when the
  // questions raised by that one are up. The run ends there, so x stays in the script.
  host.CloseAfterKeys(2);
  Run("n Enter x");

  EXPECT_EQ(ExitQuestionsAsked(), 2);
  EXPECT_FALSE(host.ScriptFinished()) << "the run went on after the close that should have ended it";
}

TEST_F(CloseRequestTest, ACloseWhileTheUsersOwnExitQuestionsAreUpAsksThemAgain) {
  // The one key is F10, so the close arrives while the user's own questions are up and starts them
  // again; x is no answer and leaves the line blank.
  host.CloseAfterKeys(1);
  Run("F10 x");

  EXPECT_EQ(ExitQuestionsAsked(), 2);
  EXPECT_TRUE(host.ScriptFinished());
  EXPECT_EQ(ShownRow(10, 22, 19), AsShown(" exit now (y/n)    "));
}

TEST_F(ExitSequenceTest, EscShowsTheExitQuestionAgainWithNoAnswer) {
  InstallAGlyph();
  Run("F10 y Enter y Esc");
  EXPECT_EQ(ShownRow(10, 22, 19), AsShown(" exit now (y/n)    "));
}

TEST_F(ExitSequenceTest, AShortNameAfterTheGlyphSaveIsReportedWithoutRebuildingTheScreen) {
  InstallAGlyph();
  // The three yes answers are for exit, glyphs and drawing. After the glyph save, error 5 is shown
  // without a Redraw step, while the test below gets one for the same short name.
  Run("F10 y Enter y Enter y Enter \"ab\" Enter");
  EXPECT_EQ(failures, std::vector<int>{5});
  ASSERT_EQ(host.messages.size(), 1U);
  EXPECT_EQ(host.messages[0], "    no file name     ");
  EXPECT_FALSE(Redrawn());
  EXPECT_FALSE(quit);
}

TEST_F(ExitSequenceTest, AShortNameWithoutAGlyphSaveRebuildsTheScreen) {
  Run("F10 y Enter y Enter \"ab\" Enter");
  EXPECT_EQ(failures, std::vector<int>{5});
  EXPECT_TRUE(Redrawn());
  EXPECT_FALSE(quit);
}

}  // namespace
}  // namespace korvidex::testing
