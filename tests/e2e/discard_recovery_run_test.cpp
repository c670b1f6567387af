// --discard-recovery names what it drops and, on a terminal, asks once before it drops it;
// --yes and a standard input that is no terminal drop without a question.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/x_session.h"
#include "recovery/recovery_folder.h"

// Starts the built korvidex program with --discard-recovery and checks its exit status, what it
// wrote to standard error and which recovery copies remain. Each test first calls LeaveWork to put
// one copy in a fresh data folder. It then runs the program with a pseudo-terminal or with
// /dev/null as standard input, which decides whether a question is expected. The recovery folder
// is listed again after each run, so the message and the actual dropping are checked separately.
extern char** environ;

namespace korvidex::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Work in drawings 1 and 2 left behind by a run that ended without saving.
void LeaveWork(const fs::path& folder, const fs::path& data) {
  // The five Enters get through the start-up questions. Text then goes into two drawings, with
  // Alt+2 between them, which is why the tests expect both drawing 1 and drawing 2 to be named.
  ASSERT_EQ(RunHeadlessBinary("Enter Enter Enter Enter Enter \"abc\" Alt+2 \"xyz\"", data, folder / "work.pgm"),
            std::optional<int>(0));
  // Both drawings share one copy, and the "(1 copy)" expected later rests on this count.
  ASSERT_EQ(ListRecoveryCopies(RecoveryFolder(data)).size(), 1u);
}

struct TerminalRun {
  // Stays -1 when the program could not be started, and is also -1 when a signal ended it.
  int status = -1;
  std::string errors;
};

// Runs `korvidex args` with a pseudo-terminal as its standard input, on which `typed` has
// been typed; standard error goes to a file.
TerminalRun RunOnATerminal(const std::vector<std::string>& args, std::string_view typed, const fs::path& folder) {
  TerminalRun run;
  // O_NOCTTY keeps the terminal from becoming the test's controlling one; O_CLOEXEC keeps this end
  // out of the child.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return run;
  }
  const std::string terminal = ::ptsname(master);
  const fs::path errors = folder / "terminal-stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, terminal.c_str(), O_RDWR | O_NOCTTY, 0);
  // O_TRUNC matters because two runs in one test use the same file: without it, text of the first
  // could remain behind the second's.
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv = {KORVIDEX_BINARY_DIR "/korvidex"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  // These pointers lead into the strings of argv, so argv must not change from here until the
  // spawn.
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns the error number itself, with 0 for success.
  const int spawned = ::posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ::close(master);
    ADD_FAILURE() << "cannot start korvidex";
    return run;
  }
  (void)!::write(master, typed.data(), typed.size());
  const auto deadline = Clock::now() + 20s;
  int status = 0;
  // The master end stays open until the child has ended, since closing it earlier would hang up
  // the child's terminal.
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (Clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "korvidex did not end";
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  ::close(master);
  // Read only after the child is gone, so the file holds all it wrote. A run killed at the
  // deadline gives -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.errors = ReadFileText(errors);
  return run;
}

size_t Count(const std::string& text, std::string_view piece) {
  size_t count = 0;
  // Stepping by one also counts overlapping matches: "aa" is found twice in "aaa".
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

TEST(DiscardRecovery, OnATerminalNamesTheWorkAndAsksOnceAndNoKeepsIt) {
  TempFolder folder;
  const fs::path data = folder / "data";
  LeaveWork(folder.path(), data);

  // The newline is part of the answer, as a terminal in its default line mode hands input over
  // only at the end of a line.
  const TerminalRun kept = RunOnATerminal({"--discard-recovery", "--data", data.string()}, "n\n", folder.path());
  EXPECT_EQ(kept.status, 0);
  EXPECT_NE(kept.errors.find("unsaved work of earlier runs in " + RecoveryFolder(data).string() + ":\n  unsaved since "),
            std::string::npos)
      << kept.errors;
  EXPECT_NE(kept.errors.find(": drawing 1 (hlp) and drawing 2 (hlp)\n"), std::string::npos) << kept.errors;
  EXPECT_EQ(Count(kept.errors, "(y/n)"), 1u) << kept.errors;
  EXPECT_NE(kept.errors.find("nothing was dropped"), std::string::npos) << kept.errors;
  // The copy must survive the "n", as the second run below needs it to drop.
  EXPECT_EQ(ListRecoveryCopies(RecoveryFolder(data)).size(), 1u);

  const TerminalRun dropped = RunOnATerminal({"--discard-recovery", "--data", data.string()}, "Y\n", folder.path());
  EXPECT_EQ(dropped.status, 0);
  EXPECT_EQ(Count(dropped.errors, "(y/n)"), 1u) << dropped.errors;
  EXPECT_NE(dropped.errors.find("dropped the unsaved work of earlier runs (1 copy)"), std::string::npos)
      << dropped.errors;
  EXPECT_TRUE(ListRecoveryCopies(RecoveryFolder(data)).empty());
}

TEST(DiscardRecovery, YesDropsOnATerminalWithoutAsking) {
  TempFolder folder;
  const fs::path data = folder / "data";
  LeaveWork(folder.path(), data);
  // Nothing is typed, so a program that waited for an answer would run into the 20-second deadline
  // and fail the test.
  const TerminalRun run = RunOnATerminal({"--discard-recovery", "--yes", "--data", data.string()}, "", folder.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.errors, "(y/n)"), 0u) << run.errors;
  EXPECT_NE(run.errors.find(": drawing 1 (hlp) and drawing 2 (hlp)\n"), std::string::npos) << run.errors;
  EXPECT_TRUE(ListRecoveryCopies(RecoveryFolder(data)).empty());
}

TEST(DiscardRecovery, WithoutATerminalItNamesAndDropsWithoutAsking) {
  TempFolder folder;
  const fs::path data = folder / "data";
  LeaveWork(folder.path(), data);
  int status = -1;
  const std::string errors = RunBinaryWithStderr({"--discard-recovery", "--data", data.string()}, folder.path(), status,
                                                 "</dev/null");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Count(errors, "(y/n)"), 0u) << errors;
  EXPECT_NE(errors.find(": drawing 1 (hlp) and drawing 2 (hlp)\n"), std::string::npos) << errors;
  EXPECT_TRUE(ListRecoveryCopies(RecoveryFolder(data)).empty());
}

}  // namespace
}  // namespace korvidex::e2e
