// Undo and redo through the whole program: every kind of step in character mode taken back
// and done again (the drawings, the names, the user glyphs and the highest installed code
// compared with runs that stop before and after the step), and the screen pictures of the
// bitmap modes compared through the command line's PGM screenshot.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/memory_image.h"
#include "e2e/program_run.h"
#include "e2e/window_run.h"
#include "e2e/x_session.h"
#include "files/drawing_files.h"
#include "support/test_support.h"

namespace korvidex::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStartUp = "Enter Enter Enter Enter Enter ";

// Everything an undo restores.
struct DrawingState {
  DrawingStore drawings;
  std::array<std::string, kDrawingCount> names;
  GlyphSetStorage user_glyphs{};
  int16_t highest_installed_code = 0;
};

DrawingState StateAfter(std::string_view keys, int* beeps = nullptr) {
  ProgramRun run;
  run.Run(std::string(kStartUp) + std::string(keys));
  const Editor& editor = run.editor();
  if (beeps != nullptr) *beeps = run.host().beeps();
  return DrawingState{editor.document.Drawings(), editor.document.Names(), editor.glyphs.UserSet(),
                      editor.document.HighestInstalledCode()};
}

// The first difference, named for the failure message; empty when the states are equal.
std::string FirstDifference(const DrawingState& expected, const DrawingState& actual) {
  for (int drawing = 0; drawing < kDrawingCount; ++drawing) {
    for (int column = 0; column < kDrawingColumns; ++column) {
      for (int row = 0; row < kDrawingRows; ++row) {
        const GlyphCode want = expected.drawings.Cell(drawing, row, column);
        const GlyphCode got = actual.drawings.Cell(drawing, row, column);
        if (want != got) {
          return "drawing " + std::to_string(drawing) + " row " + std::to_string(row) + " column " +
                 std::to_string(column) + ": " + std::to_string(got) + " instead of " + std::to_string(want);
        }
      }
    }
    if (expected.names[drawing] != actual.names[drawing]) {
      return "name " + std::to_string(drawing) + ": " + actual.names[drawing] + " instead of " + expected.names[drawing];
    }
  }
  for (size_t word = 0; word < expected.user_glyphs.size(); ++word) {
    if (expected.user_glyphs[word] != actual.user_glyphs[word]) return "user glyph word " + std::to_string(word);
  }
  if (expected.highest_installed_code != actual.highest_installed_code) {
    return "highest installed code " + std::to_string(actual.highest_installed_code) + " instead of " +
           std::to_string(expected.highest_installed_code);
  }
  return "";
}

// A rectangle with a shaded inside in bitmap mode, left in the draw loop with the cross on
// cell (18, 11); the edit mode's box then covers user-glyph material.
constexpr std::string_view kPicture =
    "Ctrl+B Ctrl+R Ctrl+M Down Down Down Down Down Down Down Down Ctrl+D f Left Up ";

struct StepCase {
  const char* name;
  std::string setup;  // after the start-up
  std::string step;   // the keys of the one step
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class UndoStepRun : public ::testing::TestWithParam<StepCase> {};

TEST_P(UndoStepRun, UndoGivesTheStateBeforeAndRedoTheStateAfter) {
  const StepCase& c = GetParam();
  const DrawingState before = StateAfter(c.setup);
  const DrawingState after = StateAfter(c.setup + " " + c.step);
  ASSERT_NE(FirstDifference(before, after), "") << "the step changed nothing";

  int beeps = 0;
  EXPECT_EQ(FirstDifference(before, StateAfter(c.setup + " " + c.step + " Ctrl+U", &beeps)), "");
  EXPECT_EQ(FirstDifference(after, StateAfter(c.setup + " " + c.step + " Ctrl+U Ctrl+Y")), "");
  EXPECT_EQ(beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, UndoStepRun,
    ::testing::Values(
        StepCase{"TypedCharacter", "\"ab\"", "\"c\""},
        StepCase{"StoredPaletteGlyph", "Tab", "Enter"},
        StepCase{"SpaceOverText", "\"xy\" Left Left", "Space"},
        StepCase{"CopiedCellPut", "\"q\" Left Alt+C Right", "Alt+P"},
        StepCase{"GlyphVariant", "Tab", "Alt+R"},
        StepCase{"KeypadSegment", "Down Down Tab PgDn Enter RShift+KP6", "RShift+KP6"},
        StepCase{"KeypadTurn", "Down Down Tab PgDn Enter RShift+KP6 RShift+KP6", "RShift+KP2"},
        StepCase{"AreaCut", "\"abc\" Down Left Left Left \"def\" Up Left Left Left Ctrl+M Down Right Right", "Ctrl+S"},
        StepCase{"AreaErase", "\"abc\" Down Left Left Left \"def\" Up Left Left Left Ctrl+M Down Right Right", "Del"},
        StepCase{"AreaPaste", "\"abc\" Left Left Left Ctrl+M Right Right Ctrl+C Down Down", "Ctrl+P"},
        StepCase{"PadTransfer", "Tab Tab Tab Enter Right Alt+R", "Ctrl+X \"4\" Enter"},
        StepCase{"DrawingLoad", "\"xyz\"", "F3 \"tmp\" Enter"},
        StepCase{"DrawingSetLoad", "\"xyz\"", "F2 \"l\" Enter"},
        StepCase{"EditModeInstall", std::string(kPicture), "Ctrl+E PgDn Tab Esc Esc"},
        StepCase{"EditModeTurn", std::string(kPicture) + "Ctrl+E PgDn Tab Esc Esc Ctrl+B", "Ctrl+E PgDn Ctrl+T Esc Esc"},
        StepCase{"GlyphDefinitionErase", std::string(kPicture) + "Ctrl+E PgDn Tab Esc Esc", "Ctrl+E y Enter"}),
    ParamName());

TEST(UndoRun, UndoOfAnInstallDropsItsGlyphsAndTheHighestInstalledCode) {
  const DrawingState installed = StateAfter(std::string(kPicture) + "Ctrl+E PgDn Tab Esc Esc");
  ASSERT_GT(installed.highest_installed_code, kHighestInstalledStart);
  const DrawingState undone = StateAfter(std::string(kPicture) + "Ctrl+E PgDn Tab Esc Esc Ctrl+U");
  EXPECT_EQ(undone.highest_installed_code, kHighestInstalledStart);
  EXPECT_EQ(undone.user_glyphs, StateAfter("").user_glyphs);
}

TEST(UndoRun, UndoWithNothingToUndoBeepsOnceAndChangesNothing) {
  int beeps = -1;
  const DrawingState state = StateAfter("Ctrl+U", &beeps);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(FirstDifference(StateAfter(""), state), "");
  StateAfter("\"a\" Ctrl+U Ctrl+Y Ctrl+Y", &beeps);
  EXPECT_EQ(beeps, 1) << "redo past the newest step";
}

TEST(UndoRun, MarkingAloneIsNoStepAndANewStepDropsTheRedo) {
  ProgramRun run;
  run.Run(std::string(kStartUp) + "\"a\" Ctrl+M Ctrl+U");
  EXPECT_EQ(run.editor().document.Cell(0, 11, 18), 0) << "the a was the step taken back";
  EXPECT_EQ(run.editor().document.Cell(0, 11, 19), kMarkGlyph) << "the mark stays";
  EXPECT_EQ(run.host().beeps(), 0);

  int beeps = 0;
  const DrawingState state = StateAfter("\"a\" Ctrl+U \"b\" Ctrl+Y", &beeps);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(state.drawings.Cell(0, 11, 18), 'b');
}

TEST(UndoRun, SavingIsNoStepAndKeepsTheHistory) {
  const DrawingState saved = StateAfter("\"a\" F9 \"abc\" Enter");
  ASSERT_EQ(saved.names[0], "abc");
  ASSERT_EQ(saved.drawings.Cell(0, 77, 127), 'a') << "the save stamps the name";
  DrawingState expected = saved;
  expected.drawings.Cell(0, 11, 18) = 0;
  EXPECT_EQ(FirstDifference(expected, StateAfter("\"a\" F9 \"abc\" Enter Ctrl+U")), "");
}

TEST(UndoRun, UndoShowsTheChangedDrawingWithTheCursorOnTheFirstChangedCell) {
  ProgramRun run;
  // "q" on the second page of drawing 4, then drawing 2 on the first page.
  run.Run(std::string(kStartUp) + "Alt+4 F6 \"q\" F5 Alt+2 Ctrl+U Right Left");
  const Editor& editor = run.editor();
  EXPECT_EQ(editor.document.Cell(3, 19 + 11, 18), 0);
  EXPECT_EQ(editor.active_drawing, 3);
  EXPECT_EQ(editor.view_origin, (ViewOrigin{0, 19}));
  EXPECT_EQ(editor.cursor_cell, (Cell{18, 11}));

  ProgramRun shown;
  shown.Run(std::string(kStartUp) + "Alt+4 F6 Right Left");
  EXPECT_TRUE(SameAttributes(ScreenAttributes(shown.machine().screen), ScreenAttributes(run.machine().screen)));
}

// ---- What a step wrote, whatever a save did since ----

// A drawing file whose name stamp (row 77, columns 127 to 129) holds 0 where a fresh drawing
// does too, with a line of text elsewhere: loading it writes those cells without changing
// them.
std::vector<uint8_t> FileWithoutStamp() {
  std::vector<uint8_t> file{kMemoryImageMark, 0, 0, 0, 0};
  const size_t bytes = DrawingFileBytes(kLargeColumnLimit);
  file.push_back(static_cast<uint8_t>(bytes & 0xFF));
  file.push_back(static_cast<uint8_t>(bytes >> 8));
  file.resize(kMemoryImageHeaderBytes + bytes, 0);
  for (int column = 3; column < 13; ++column) file[kMemoryImageHeaderBytes + 2 * (5 + kDrawingRows * column)] = 'A' + column;
  return file;
}

// A run of `keys` after the start-up, with KRV-ART.ZRO (FileWithoutStamp) on drive A.
std::unique_ptr<ProgramRun> RunWithFileWithoutStamp(const std::string& keys) {
  auto run = std::make_unique<ProgramRun>();
  WriteFileBytes(run->DriveA() / "KRV-ART.ZRO", FileWithoutStamp());
  run->Run(std::string(kStartUp) + keys);
  return run;
}

// The bytes of the run's last print job, as the printer got them.
std::vector<uint8_t> LastPrintJob(const ProgramRun& run) {
  std::vector<fs::path> jobs;
  for (const fs::directory_entry& entry : fs::directory_iterator(run.data() / "PRINTS")) {
    if (entry.path().extension() == ".prn") jobs.push_back(entry.path());
  }
  std::sort(jobs.begin(), jobs.end());
  if (jobs.empty()) {
    ADD_FAILURE() << "nothing was printed";
    return {};
  }
  return ReadFileBytes(jobs.back());
}

// Redo of a set load after drawing 2 was saved under another name: the set's name comes back
// whole ("tmp", not "tm" and the saved name's third letter).
TEST(ExactUndoRun, RedoOfASetLoadAfterASaveUnderAnotherNameGivesBackTheSetsName) {
  ProgramRun run;
  run.Run(std::string(kStartUp) + "F2 \"e\" Enter Enter Ctrl+U Alt+2 F9 \"xy2\" Enter Ctrl+Y F9 Enter");
  ProgramRun reference;
  reference.Run(std::string(kStartUp) + "F2 \"e\" Enter Enter Alt+2 F9 Enter");
  EXPECT_FALSE(fs::exists(run.DriveA() / "KRV-ART.TM2")) << "the redo left a name of two steps";
  EXPECT_EQ(ReadFileBytes(run.DriveA() / "KRV-ART.TMP"), ReadFileBytes(reference.DriveA() / "KRV-ART.TMP"));
  EXPECT_EQ(ReadFileBytes(run.DriveA() / "KRV-ART.XY2").size(), DrawingFileBytes(kLargeColumnLimit) + 7)
      << "the save under the other name";
}

struct StampCase {
  const char* name;
  std::string keys;       // ending with the drawing to print active
  std::string reference;  // keys that leave that drawing as it must be
};

void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

class ExactUndoStampRun : public ::testing::TestWithParam<StampCase> {};

// The cells a load wrote come back as the file holds them, the name stamp a save put over
// them since included; the printout shows what the file holds in its corner.
TEST_P(ExactUndoStampRun, PrintsTheDrawingAsTheLoadOrTheUndoLeftIt) {
  const auto run = RunWithFileWithoutStamp(GetParam().keys + " F8 \"f\" Enter wait:1");
  const auto reference = RunWithFileWithoutStamp(GetParam().reference + " F8 \"f\" Enter wait:1");
  const std::vector<uint8_t> printed = LastPrintJob(*run);
  ASSERT_FALSE(printed.empty());
  EXPECT_TRUE(printed == LastPrintJob(*reference)) << "the printout differs from the drawing as it must be";
}

INSTANTIATE_TEST_SUITE_P(
    Saves, ExactUndoStampRun,
    ::testing::Values(StampCase{"RedoOfALoad", "\"abc\" F3 \"zro\" Enter Ctrl+U F9 \"sav\" Enter Ctrl+Y", "F3 \"zro\" Enter"},
                      StampCase{"RedoOfASetLoad", "\"abc\" F2 \"e\" Enter \"zro,zro,zro,zro\" Enter Ctrl+U F9 \"sav\" Enter Ctrl+Y",
                                "F2 \"e\" Enter \"zro,zro,zro,zro\" Enter"},
                      // Undone after the save, the set load gives back the blank drawing, without the stamp.
                      StampCase{"UndoOfASetLoad", "F2 \"e\" Enter \"zro,zro,zro,zro\" Enter F9 Enter Ctrl+U", ""}),
    ParamName());

// A save that fails on a name too short to stamp leaves the name and two stamped letters;
// it is no step, so Ctrl-U takes back the typed character before it, and the name stays.
TEST(ExactUndoRun, AFailedSaveIsNoStepAndCtrlUTakesBackTheStepBeforeIt) {
  ProgramRun run;
  run.Run(std::string(kStartUp) + "\"x\" F9 \"ab\" Enter Ctrl+U F9 \"c\" Enter");
  EXPECT_EQ(run.host().messages, std::vector<std::string>{"    no file name     "});
  ProgramRun reference;
  reference.Run(std::string(kStartUp) + "F9 \"abc\" Enter");
  ASSERT_TRUE(fs::exists(reference.DriveA() / "KRV-ART.ABC"));
  ASSERT_TRUE(fs::exists(run.DriveA() / "KRV-ART.ABC")) << "the name the failed save left was taken back";
  EXPECT_EQ(ReadFileBytes(run.DriveA() / "KRV-ART.ABC"), ReadFileBytes(reference.DriveA() / "KRV-ART.ABC"))
      << "the x stayed";
}

// ---- Screen pictures through the command line's screenshot ----

enum class Mode : uint8_t { Character, Bitmap };

// The screen at the end of `keys` after the start-up. Every run ends with the same keys, so
// that the cursor stands in the same blink phase, the one that shows the cell under it: in
// character mode a step right and back and a wait; in bitmap mode a wait.
AttributeImage Screenshot(const std::string& keys, Mode mode) {
  TempDir folder;
  const std::filesystem::path shot = std::filesystem::path(folder.path()) / "screen.pgm";
  const std::string tail = mode == Mode::Character ? " Right Left wait:0.3" : " wait:0.35";
  EXPECT_EQ(RunHeadlessBinary(std::string(kStartUp) + keys + tail, std::filesystem::path(folder.path()) / "data", shot),
            std::optional<int>(0));
  std::optional<AttributeImage> image = ReadPgm(shot);
  EXPECT_TRUE(image) << "no screenshot of " << keys;
  if (!image) return AttributeImage{};
  if (mode == Mode::Bitmap) {
    // The position ticks follow the cursor, which a submode leaves elsewhere, and the mode
    // label tells the loop; neither is part of the picture.
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        const bool tick_band = (y >= 8 && y <= 10) || (x >= 8 && x <= 10);
        const bool label = y >= 192 && x >= 288;
        if (tick_band || label) image->At(x, y) = 0;
      }
    }
  }
  return *image;
}

struct PictureCase {
  const char* name;
  Mode mode;
  std::string setup;
  std::string step;
  // Keys after the setup and after the step that bring the cursor where the undo and the
  // redo put it, in character mode: on the first changed cell.
  std::string before_cursor;
  std::string after_cursor;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class UndoPictureRun : public ::testing::TestWithParam<PictureCase> {};

TEST_P(UndoPictureRun, UndoShowsThePictureBeforeAndRedoThePictureAfter) {
  const PictureCase& c = GetParam();
  const std::string stepped = c.setup + " " + c.step;
  const AttributeImage before = Screenshot(c.setup + " " + c.before_cursor, c.mode);
  const AttributeImage after = Screenshot(stepped + " " + c.after_cursor, c.mode);
  ASSERT_FALSE(SameAttributes(before, after)) << "the step changed nothing on the screen";
  EXPECT_TRUE(SameAttributes(before, Screenshot(stepped + " Ctrl+U", c.mode)));
  EXPECT_TRUE(SameAttributes(after, Screenshot(stepped + " Ctrl+U Ctrl+Y", c.mode)));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, UndoPictureRun,
    ::testing::Values(
        PictureCase{"CharacterModeTyping", Mode::Character, "\"ab\"", "\"c\"", "", "Left"},
        PictureCase{"CharacterModeCutSeenFromAnotherPage", Mode::Character,
                    "\"abc\" Left Left Left Ctrl+M Right Right", "Ctrl+S F6", "Left Left", "F5"},
        PictureCase{"Fill", Mode::Bitmap, std::string(kPicture), "f", "", ""},
        PictureCase{"FreehandStroke", Mode::Bitmap, "Ctrl+B", "Ctrl+L RShift+KP6 RShift+KP6 RShift+KP3 RShift+KP3 Esc", "", ""},
        PictureCase{"Line", Mode::Bitmap, "Ctrl+B", "Ctrl+L Ctrl+M Right Right Right Down Down Ctrl+D Esc", "", ""},
        PictureCase{"Circle", Mode::Bitmap, "Ctrl+B", "Ctrl+C Ctrl+M Right Right Right Right Right Ctrl+D Esc", "", ""},
        PictureCase{"Rectangle", Mode::Bitmap, "Ctrl+B", "Ctrl+R Ctrl+M Down Down Down Down Down Down Ctrl+D", "", ""},
        PictureCase{"SnapshotPutBack", Mode::Bitmap, std::string(kPicture) + "Esc \"a\" Ctrl+B Ctrl+F", "Ctrl+O", "", ""},
        PictureCase{"EditModeTurn", Mode::Bitmap, std::string(kPicture) + "Ctrl+E PgDn", "Ctrl+T", "", ""},
        PictureCase{"EditModeErase", Mode::Bitmap, std::string(kPicture) + "Ctrl+E PgDn", "Del", "", ""},
        PictureCase{"EditModeEnlarge", Mode::Bitmap, std::string(kPicture) + "Ctrl+E", "Ctrl+Z", "", ""}),
    ParamName());

TEST(UndoPictureRun, TwoStepsBackInTheDrawLoopAfterTheEditModeGiveTheFirstPicture) {
  const AttributeImage first = Screenshot(std::string(kPicture), Mode::Bitmap);
  EXPECT_TRUE(SameAttributes(first, Screenshot(std::string(kPicture) + "f Ctrl+E PgDn Ctrl+T Esc Ctrl+U Ctrl+U", Mode::Bitmap)));
}

TEST(UndoPictureRun, EachStrokeAndLineOfOneLineSubmodeIsAStepOfItsOwn) {
  const std::string first_stroke = "Ctrl+L RShift+KP6 RShift+KP6 RShift+KP3 RShift+KP3 ";
  const std::string second_stroke = "Down Down Down RShift+KP4 RShift+KP4 RShift+KP1 ";
  const std::string line = "Ctrl+M Right Right Right Down Down Ctrl+D ";
  const std::string session = "Ctrl+B " + first_stroke + second_stroke + line + "Esc";
  const AttributeImage both_strokes = Screenshot("Ctrl+B " + first_stroke + second_stroke + "Esc", Mode::Bitmap);
  const AttributeImage one_stroke = Screenshot("Ctrl+B " + first_stroke + "Esc", Mode::Bitmap);
  ASSERT_FALSE(SameAttributes(both_strokes, one_stroke));
  EXPECT_TRUE(SameAttributes(both_strokes, Screenshot(session + " Ctrl+U", Mode::Bitmap)));
  EXPECT_TRUE(SameAttributes(one_stroke, Screenshot(session + " Ctrl+U Ctrl+U", Mode::Bitmap)));
  EXPECT_TRUE(SameAttributes(Screenshot("Ctrl+B", Mode::Bitmap), Screenshot(session + " Ctrl+U Ctrl+U Ctrl+U", Mode::Bitmap)));
}

TEST(UndoPictureRun, LeavingBitmapModeEndsItsHistory) {
  int beeps = 0;
  StateAfter(std::string(kPicture) + "f Esc Ctrl+B Ctrl+U", &beeps);
  EXPECT_EQ(beeps, 1);
}

TEST(WindowUndoRun, CtrlUAndCtrlYInBothModesShowTheHeadlessScreen) {
  if (!FindOnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  XServer x;
  std::string error;
  ASSERT_TRUE(x.Start(error)) << error;

  const WindowAndHeadless run(
      x, std::string(kStartUp) + "\"abc\" Ctrl+U Ctrl+U Ctrl+Y " + std::string(kPicture) + "f Ctrl+U Ctrl+Y Ctrl+U", "undo");

  EXPECT_TRUE(run.SameFinalScreen());
}

}  // namespace
}  // namespace korvidex::e2e
