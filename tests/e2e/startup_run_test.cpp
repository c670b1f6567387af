// The whole program from start-up to the editor on a fresh data folder with the shipped
// files, driven by key scripts; the checks are what a user or the drive folder would see.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/test_support.h"

namespace korvidex::e2e {
namespace {

// Checks the start-up questions end to end: each test builds a fresh data folder, changes or
// removes a drive file where its case needs it, runs one key script, then reads the editor, the
// host's messages and beeps, and the files left on the drive. Folder changes have to come before
// Run, because start-up reads the files during that call. One settings line serves both as the
// shipped content and as what the dialog writes when every default is accepted.
constexpr std::string_view kDefaultSettingsLine = "\"LPT1\",74,24,74,11,5,76,192,3,\"M\"\r\n";
constexpr std::string_view kEnterAtEveryQuestion = "Enter Enter Enter Enter Enter";

bool AllZero(const GlyphSetStorage& set) {
  return std::all_of(set.begin(), set.end(), [](uint16_t word) { return word == 0; });
}

TEST(StartupRun, EnterAtEveryQuestionOpensEmptyLargeDrawingsWithTheShippedSetsAndSettings) {
  ProgramRun run;
  ASSERT_EQ(run.DriveFile("KRV-PRN.CDE"), kDefaultSettingsLine) << "the shipped settings file";

  run.Run(kEnterAtEveryQuestion);

  ASSERT_TRUE(run.InEditor());
  const Editor& editor = run.editor();
  EXPECT_EQ(editor.column_limit, kLargeColumnLimit);
  EXPECT_EQ(editor.main_set_letter, "E");
  EXPECT_EQ(editor.user_set_letter, "E");
  EXPECT_EQ(editor.settings, Settings{});
  EXPECT_EQ(editor.glyphs.MainSet(), ShippedGlyphSet("KRV-CHR.DAE"));
  EXPECT_EQ(editor.glyphs.UserSet(), ShippedGlyphSet("KRV-CHRU.DAE"));
  // The comparison above would also hold if both sets were blank, so this shows that real glyphs
  // were loaded.
  EXPECT_FALSE(AllZero(editor.glyphs.UserSet())) << "the shipped user set has glyphs";
  for (int drawing = 0; drawing < kDrawingCount; ++drawing) {
    const auto& cells = editor.document.Drawing(drawing).cells;
    EXPECT_TRUE(std::all_of(cells.begin(), cells.end(), [](GlyphCode code) { return code == 0; })) << drawing;
    EXPECT_EQ(editor.document.Name(drawing), "hlp");
  }
  // The column comes first: column 18, row 11.
  EXPECT_EQ(editor.cursor_cell, (Cell{18, 11}));
  EXPECT_EQ(run.DriveFile("KRV-PRN.CDE"), kDefaultSettingsLine) << "only read, never written";
  EXPECT_TRUE(run.host().messages.empty());
  EXPECT_EQ(run.host().beeps(), 0);
}

struct DialogCase {
  const char* name;
  const char* answers;  // the five dialog answers, each ended with Enter
  std::string_view file;
  Settings settings;
  int background_colour;  // of the editor screen
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DialogCase.
void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class SettingsDialogRun : public ::testing::TestWithParam<DialogCase> {};

TEST_P(SettingsDialogRun, WritesTheSettingsFileExactlyAndTheEditorUsesIt) {
  const DialogCase& c = GetParam();
  ProgramRun run;
  // The shipped file already equals the Defaults result, so without this different content that
  // case would pass even if the dialog wrote nothing.
  WriteFileBytes(run.DriveA() / "KRV-PRN.CDE", std::vector<uint8_t>{'"', 'X', '"', '\r', '\n'});

  // The first Enter and the "y" lead into the dialog, the case's answers fill it, and the last
  // three Enters take the remaining questions.
  run.Run(std::string("Enter y Enter ") + c.answers + " Enter Enter Enter");

  ASSERT_TRUE(run.InEditor());
  EXPECT_EQ(run.DriveFile("KRV-PRN.CDE"), c.file);
  EXPECT_EQ(run.editor().settings, c.settings);
  EXPECT_EQ(run.machine().screen.PaletteColour(0), c.background_colour);
  EXPECT_TRUE(run.host().messages.empty());
}

// Starts from the defaults and changes just the fields the typed answers alter; 74, 11, 5 and 76
// are typed with their default values.
Settings Custom() {
  Settings s;
  s.printer_port = "LPT2";
  s.feed24_amount = 36;
  s.feed_fine_command = 27;
  // With a three-digit count, as in "76,192,3", the same positions hold 192 and 3.
  s.graphics_count_low = 19;  // characters 4 to 6 of "76,19,3" are "19,"
  s.graphics_count_high = 0;  // and there is no character 8
  s.monitor_type = "C";
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SettingsDialogRun,
    ::testing::Values(DialogCase{"Defaults", "Enter Enter Enter Enter Enter", kDefaultSettingsLine, Settings{}, 0},
                      DialogCase{"TypedAnswers",
                                 "\"LPT2\" Enter \"74,36\" Enter \"27,11,05\" Enter \"76,19,3\" Enter c Enter",
                                 "\"LPT2\",74,36,27,11,5,76,19,0,\"C\"\r\n", Custom(), 1}),
    ParamName());

TEST(StartupRun, MissingSettingsFileSaysFileNotFoundAndAsksTheDriveAgain) {
  ProgramRun run;
  run.RemoveDriveFile("KRV-PRN.CDE");

  // The first round fails on reading the settings file; the second answers "y" and writes it.
  run.Run(std::string(kEnterAtEveryQuestion) + " Enter y Enter Enter Enter Enter Enter Enter Enter Enter Enter");

  EXPECT_EQ(run.host().messages, std::vector<std::string>{"   file not found    "});
  EXPECT_EQ(run.host().beeps(), 1);
  ASSERT_TRUE(run.InEditor());
  // The file was removed before the run, so its content here can only come from the dialog in the
  // second round.
  EXPECT_EQ(run.DriveFile("KRV-PRN.CDE"), kDefaultSettingsLine);
}

// Unlike a missing settings file, this one raises no message or beep and the questions are not
// repeated.
TEST(StartupRun, MissingUserCharacterFileGoesStraightToTheEditorWithBlankUserGlyphs) {
  ProgramRun run;
  run.RemoveDriveFile("KRV-CHRU.DAE");

  run.Run(kEnterAtEveryQuestion);

  ASSERT_TRUE(run.InEditor());
  EXPECT_TRUE(run.host().messages.empty());
  EXPECT_EQ(run.host().beeps(), 0);
  EXPECT_EQ(run.editor().glyphs.MainSet(), ShippedGlyphSet("KRV-CHR.DAE"));
  EXPECT_TRUE(AllZero(run.editor().glyphs.UserSet()));
}

}  // namespace
}  // namespace korvidex::e2e
