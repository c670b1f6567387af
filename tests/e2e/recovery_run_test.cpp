// Unsaved work across every way a run can end: the end of a key script, F10 without saving, a
// fault, a signal, a window closed twice, kill -9 and a lost display. After each, a run with
// --recover gives back every changed drawing cell for cell, with its name.

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "app/recovery_session.h"
#include "e2e/program_run.h"
#include "editor/status.h"
#include "e2e/window_run.h"
#include "e2e/x_session.h"
#include "recovery/recovery_folder.h"
#include "support/test_support.h"

namespace korvidex::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kStartUp = "Enter Enter Enter Enter Enter ";
// Work in two drawings: text in drawing 1, text and a line piece in drawing 2.
constexpr std::string_view kEdits = "\"abc\" Alt+2 \"xyz\" Down Down Tab PgDn Enter \"Q\" ";

std::string Keys(std::string_view more = {}) { return std::string(kStartUp) + std::string(kEdits) + std::string(more); }

// The work the keys leave in memory, from a run of the same keys in this process.
std::unique_ptr<ProgramRun> Reference(const std::string& keys) {
  auto run = std::make_unique<ProgramRun>();
  run->Run(keys);
  return run;
}

// Starts the program again on `data` with --recover, answers the start-up questions, and
// checks that the editor holds the reference's drawings, names and user set.
void ExpectRecovered(const fs::path& data, ProgramRun& reference) {
  ASSERT_FALSE(ListRecoveryCopies(RecoveryFolder(data)).empty()) << "no recovery copy was kept";
  ProgramRun restored(data);
  RecoverySession session(data, RecoverySession::Restore::Newest);
  restored.host().AddScript(kStartUp);
  RunWithRecovery(restored.editor(), session);
  int changed = 0;
  for (int drawing = 0; drawing < kDrawingCount; ++drawing) {
    const CellGrid& expected = reference.editor().document.Drawing(drawing);
    const CellGrid& actual = restored.editor().document.Drawing(drawing);
    for (int cell = 0; cell < kDrawingWords; ++cell) {
      ASSERT_EQ(actual.cells[cell], expected.cells[cell]) << "drawing " << drawing + 1 << ", row "
                                                          << cell % kDrawingRows << ", column " << cell / kDrawingRows;
      changed += expected.cells[cell] != 0 ? 1 : 0;
    }
    EXPECT_EQ(restored.editor().document.Name(drawing), reference.editor().document.Name(drawing));
  }
  EXPECT_GT(changed, 0) << "the reference changed nothing";
  EXPECT_TRUE(restored.editor().glyphs.UserSet() == reference.editor().glyphs.UserSet())
      << "the user glyphs differ";
  EXPECT_EQ(restored.editor().document.HighestInstalledCode(), reference.editor().document.HighestInstalledCode());
  // The restored copy went; the work is now in the copy of the run that restored it.
  EXPECT_EQ(ListRecoveryCopies(RecoveryFolder(data)).size(), 1u);
  // The title says for the run what came back: the drawings, and whether the user glyphs did.
  const bool glyphs_changed = reference.editor().document.HighestInstalledCode() != kHighestInstalledStart;
  const std::string title = StatusText(restored.editor());
  EXPECT_TRUE(title.starts_with(glyphs_changed ? "restored drawing 1 (hlp), drawing 2 (hlp) and the user characters ("
                                               : "restored drawing 1 (hlp) and drawing 2 (hlp), user characters "
                                                 "unchanged ("))
      << title;
}

struct HeadlessEnding {
  const char* name;
  const char* keys;  // after the edits
  int status;
};

void PrintTo(const HeadlessEnding& c, std::ostream* os) { *os << c.name; }

class RecoveryAfterHeadlessEnding : public ::testing::TestWithParam<HeadlessEnding> {};

TEST_P(RecoveryAfterHeadlessEnding, RestoresEveryChangedCell) {
  TempFolder folder;
  const fs::path data = folder / "data";
  const std::string keys = Keys(GetParam().keys);
  EXPECT_EQ(RunHeadlessBinary(keys, data, folder / "end.pgm"), std::optional<int>(GetParam().status));
  const auto reference = Reference(keys);
  ExpectRecovered(data, *reference);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, RecoveryAfterHeadlessEnding,
    ::testing::Values(HeadlessEnding{"ScriptEnds", "", 0},
                      HeadlessEnding{"ExitWithoutSaving", "F10 y Enter n Enter", 0},
                      // A glyph installed into the user set, which F10 is then told not to save.
                      HeadlessEnding{"UserGlyphNotSaved", "Alt+1 \"W\" Left Ctrl+B Ctrl+E PgDn Tab Esc Esc F10 y Enter n Enter n Enter", 0},
                      // A screenshot that cannot be written makes the run end with a fault.
                      HeadlessEnding{"Fault", "screenshot:no-such-folder/shot.pgm", 2}),
    ParamName());

// A host whose program fails once the keys are used up, as an unforeseen fault would.
class FailingHost : public MessageWatchingHost {
 public:
  void Idle(double timeout_s) override {
    if (ScriptFinished()) throw std::runtime_error("a fault");
    MessageWatchingHost::Idle(timeout_s);
  }
};

TEST(RecoveryAfterAFault, TheCopyIsWrittenBeforeTheFaultGoesOn) {
  TempFolder data;
  {
    ProgramRun failing(data.path());
    auto host = std::make_unique<FailingHost>();
    Machine machine(*host);
    for (char letter = 'A'; letter <= 'D'; ++letter) machine.drives.Map(letter, data / std::string(1, letter));
    auto editor = std::make_unique<Editor>(machine);
    host->AddScript(Keys());
    RecoverySession session(data.path(), RecoverySession::Restore::No);
    EXPECT_THROW(RunWithRecovery(*editor, session), std::runtime_error);
  }
  const auto reference = Reference(Keys());
  ExpectRecovered(data.path(), *reference);
}

TEST(Recovery, TheIdleLoopKeepsTheCopyTwoSecondsAfterTheLastKey) {
  TempFolder data;
  ProgramRun run(data.path());
  RecoverySession session(data.path(), RecoverySession::Restore::No);
  session.Attach(run.editor());
  // The script ends during the wait; nothing but the idle loop has written anything by then.
  run.Run(Keys("wait:2"));
  run.machine().idle_work = nullptr;
  const std::vector<fs::path> copies = ListRecoveryCopies(RecoveryFolder(data.path()));
  ASSERT_EQ(copies.size(), 1u);
  std::string error;
  const std::optional<RecoveredWork> copy = ParseRecoveryFile(ReadFileBytes(copies[0]), error);
  ASSERT_TRUE(copy) << error;
  ASSERT_EQ(copy->drawings.size(), 2u);
  EXPECT_EQ(copy->drawings[1].cells.cells, run.editor().document.Drawing(1).cells);
}

// A loaded drawing with a character typed, which the idle loop keeps; then saved under the
// name it was loaded by. The name stamp the save writes is the one the file holds, so no cell
// changes, but nothing is unsaved any more: the copy goes, and a kill -9 now would leave
// nothing to recover.
TEST(Recovery, ASaveThatLeavesNothingUnsavedRemovesTheCopyEvenWhenNoCellChanged) {
  const std::string typed = std::string(kStartUp) + "F3 \"tmp\" Enter \"x\" wait:3";
  const auto copies_after = [](const std::string& keys) {
    TempFolder data;
    ProgramRun run(data.path());
    RecoverySession session(data.path(), RecoverySession::Restore::No);
    session.Attach(run.editor());
    // Only the idle loop writes or removes the copy: the run's own end is not reached.
    run.Run(keys);
    run.machine().idle_work = nullptr;
    return ListRecoveryCopies(RecoveryFolder(data.path())).size();
  };
  ASSERT_EQ(copies_after(typed), 1u) << "the idle loop kept no copy of the typed character";
  EXPECT_EQ(copies_after(typed + " F9 Enter wait:3"), 0u) << "the copy of the saved work stayed";
}

// A host that keeps what the program shows beside the screen.
class StatusHost : public HeadlessHost {
 public:
  void ShowStatus(const std::string& status) override { shown = status; }
  std::string shown;
};

TEST(Recovery, AWaitingCopyIsAnnouncedInTheTitleAndARunThatSavesLeavesNoCopyOfItsOwn) {
  TempFolder folder;
  const fs::path data = folder / "data";
  ASSERT_EQ(RunHeadlessBinary(Keys(), data, folder / "first.pgm"), std::optional<int>(0));
  StatusHost host;
  Machine machine(host);
  RecoverySession(data, RecoverySession::Restore::No).Announce(machine);
  EXPECT_EQ(host.shown, RecoveryNotice());

  // A run that saves what it changed leaves no copy of its own; the earlier one stays.
  ASSERT_EQ(RunHeadlessBinary(std::string(kStartUp) + "\"abc\" wait:3 F9 \"abc\" Enter", data, folder / "second.pgm"),
            std::optional<int>(0));
  EXPECT_EQ(ListRecoveryCopies(RecoveryFolder(data)).size(), 1u);
}

// The command line itself: the notice on standard error, --recover with nothing to recover,
// --discard-recovery.
TEST(RecoveryCommandLine, SaysSoOnStandardErrorRecoversAndDiscards) {
  TempFolder folder;
  const std::string data = (folder / "data").string();
  std::ofstream(folder / "start.keys") << kStartUp;
  int status = -1;
  std::string errors = RunBinaryWithStderr({"--headless", "--keys", (folder / "start.keys").string(), "--data", data, "--recover"},
                                     folder.path(), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "korvidex: there is no unsaved work to recover\n");

  ASSERT_EQ(RunHeadlessBinary(Keys(), data, folder / "work.pgm"), std::optional<int>(0));
  errors = RunBinaryWithStderr({"--headless", "--keys", (folder / "start.keys").string(), "--data", data}, folder.path(), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("--recover"), std::string::npos) << errors;

  errors = RunBinaryWithStderr({"--discard-recovery", "--data", data}, folder.path(), status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(ListRecoveryCopies(RecoveryFolder(data)).empty());
  errors = RunBinaryWithStderr({"--discard-recovery", "--headless"}, folder.path(), status);
  EXPECT_EQ(status, 1);
}

// A folder named like a copy, and a file whose name would retitle the terminal, are named
// (escaped) and left alone; the copies beside them go.
TEST(RecoveryCommandLine, DiscardingLeavesAndNamesWhatIsNoCopyAndDropsTheRest) {
  TempFolder folder;
  const fs::path data = folder / "data";
  ASSERT_EQ(RunHeadlessBinary(Keys(), data, folder / "work.pgm"), std::optional<int>(0));
  const fs::path recover = RecoveryFolder(data);
  fs::create_directories(recover / "work-0000000000001-0.krv");
  WriteFileBytes(recover / "work-0000000000001-0.krv" / "inside", std::vector<uint8_t>{1});
  WriteFileBytes(recover / "\x1b]0;owned\x07", std::vector<uint8_t>{1});
  int status = -1;
  const std::string errors = RunBinaryWithStderr({"--discard-recovery", "--data", data.string()}, folder.path(), status);
  EXPECT_EQ(status, 0) << errors;
  EXPECT_TRUE(ListRecoveryCopies(recover).empty());
  EXPECT_TRUE(fs::exists(recover / "work-0000000000001-0.krv" / "inside"));
  EXPECT_NE(errors.find("work-0000000000001-0.krv in place: a folder"), std::string::npos) << errors;
  EXPECT_NE(errors.find("\\x1B]0;owned\\x07 in place: not a recovery copy"), std::string::npos) << errors;
  EXPECT_EQ(errors.find('\x1b'), std::string::npos) << "a raw escape reached the terminal";
  EXPECT_NE(errors.find("(1 copy)"), std::string::npos) << errors;
}

// The window: the work typed, then one key more that the ending must not lose.
enum class WindowEndingKind { Signal, CloseTwice, KillAfterTheIdleCopy, LostDisplay };

struct WindowEnding {
  const char* name;
  WindowEndingKind kind;
  int signal_number;
  int status;  // -1: not looked at
};

void PrintTo(const WindowEnding& c, std::ostream* os) { *os << c.name; }

class WindowRecovery : public ::testing::TestWithParam<WindowEnding> {};

// Whether, within a bound, a copy in `data`'s recovery folder holds the reference's active
// drawing and every drawing it holds is the reference's.
bool WaitForCopyOf(const fs::path& data, ProgramRun& reference) {
  const Editor& editor = reference.editor();
  const auto deadline = Clock::now() + 5s;
  for (;;) {
    for (const fs::path& copy_path : ListRecoveryCopies(RecoveryFolder(data))) {
      std::string error;
      const std::optional<RecoveredWork> copy = ParseRecoveryFile(ReadFileBytes(copy_path), error);
      if (!copy) continue;
      bool holds_active = false, same = true;
      for (const RecoveredDrawing& drawing : copy->drawings) {
        holds_active = holds_active || drawing.drawing == editor.active_drawing;
        same = same && drawing.cells.cells == editor.document.Drawing(drawing.drawing).cells;
      }
      if (holds_active && same) return true;
    }
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

TEST_P(WindowRecovery, RestoresEveryChangedCellAfterTheWindowRunEnds) {
  if (!FindOnPath("Xvfb") || !FindOnPath("xte") || !FindOnPath("xdotool")) {
    GTEST_SKIP() << "Xvfb, xte or xdotool is not installed";
  }
  XServer x;
  std::string error;
  ASSERT_TRUE(x.Start(error)) << error;
  WindowAndHeadless run(x, Keys(), std::string("recovery-") + GetParam().name);
  ASSERT_TRUE(run.SameFinalScreen());
  const auto reference = Reference(Keys("\"z\""));
  const std::optional<std::vector<std::string>> last_key = XteForKeyScript("\"z\"", error);
  ASSERT_TRUE(last_key) << error;
  ASSERT_TRUE(x.SendKeys(*last_key));
  // The title names the cursor's cell, which the key moved on: once it shows the reference's
  // status, the key is part of the work.
  std::string title;
  ASSERT_TRUE(x.WaitForTitle(*run.window(), reference->editor().status.published, title))
      << "the key did not arrive; the title is " << title;

  const pid_t pid = run.program().pid();
  switch (GetParam().kind) {
    case WindowEndingKind::Signal:
      // Before the idle loop writes the key into the copy: the signal's own path keeps it.
      kill(pid, GetParam().signal_number);
      break;
    case WindowEndingKind::CloseTwice:
      ASSERT_TRUE(x.RequestClose(*run.window(), error)) << error;
      ASSERT_TRUE(x.RequestClose(*run.window(), error)) << error;
      break;
    case WindowEndingKind::KillAfterTheIdleCopy:
      // Nothing but the idle loop can have kept the key once the program is killed.
      ASSERT_TRUE(WaitForCopyOf(run.window_data(), *reference)) << "the idle loop kept no copy of the key";
      kill(pid, SIGKILL);
      break;
    case WindowEndingKind::LostDisplay:
      // Before the idle loop writes: the run's end keeps the key.
      x.EndServer();
      break;
  }
  const std::optional<int> status = run.program().Wait(10s);
  ASSERT_TRUE(status) << "the program did not end";
  if (GetParam().status >= 0) {
    EXPECT_EQ(*status, GetParam().status);
  }

  ExpectRecovered(run.window_data(), *reference);
}

// "Window" first, so that these run alone like every other window test.
INSTANTIATE_TEST_SUITE_P(
    Window, WindowRecovery,
    ::testing::Values(WindowEnding{"SIGTERM", WindowEndingKind::Signal, SIGTERM, 128 + SIGTERM},
                      WindowEnding{"SIGHUP", WindowEndingKind::Signal, SIGHUP, 128 + SIGHUP},
                      WindowEnding{"SIGINT", WindowEndingKind::Signal, SIGINT, 128 + SIGINT},
                      WindowEnding{"SIGQUIT", WindowEndingKind::Signal, SIGQUIT, 128 + SIGQUIT},
                      WindowEnding{"CloseTwice", WindowEndingKind::CloseTwice, 0, 0},
                      WindowEnding{"Kill9", WindowEndingKind::KillAfterTheIdleCopy, 0, 128 + SIGKILL},
                      WindowEnding{"LostDisplay", WindowEndingKind::LostDisplay, 0, 0}),
    ParamName());

TEST(WindowRecoveryNotice, AWaitingCopyIsNamedInTheWindowTitle) {
  if (!FindOnPath("Xvfb") || !FindOnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  TempFolder folder;
  const fs::path data = folder / "data";
  ASSERT_EQ(RunHeadlessBinary(Keys(), data, folder / "work.pgm"), std::optional<int>(0));
  XServer x;
  std::string error;
  ASSERT_TRUE(x.Start(error)) << error;
  Child program;
  ASSERT_TRUE(program.Start({KORVIDEX_BINARY_DIR "/korvidex", "--data", data.string()}, x.env()));
  const std::optional<std::string> window = x.FocusWindow("KORVIDEX", program, error);
  ASSERT_TRUE(window) << error;
  std::string title;
  EXPECT_TRUE(x.WaitForTitle(*window, RecoveryNotice(), title)) << title;
}

}  // namespace
}  // namespace korvidex::e2e
