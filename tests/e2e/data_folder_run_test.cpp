// One writer per data folder: a second run on a folder that a live run holds says so on its
// first line of standard error and in its title, and works all the same; a folder whose run
// died is taken over without a word.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/data_folder_lock.h"
#include "e2e/program_run.h"
#include "e2e/x_session.h"
#include "editor/status.h"
#include "platform/versions.h"

namespace korvidex::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kStartUp = "Enter Enter Enter Enter Enter ";

// A headless run that holds its data folder while it waits for its key script: the script
// is a FIFO that nobody writes until the test lets it go on.
class WaitingRun {
 public:
  WaitingRun(const fs::path& folder, const fs::path& data) : fifo_(folder / "held.keys"), data_(data) {
    EXPECT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    EXPECT_TRUE(program_.Start({KORVIDEX_BINARY_DIR "/korvidex", "--headless", "--keys", fifo_.string(), "--data",
                                data_.string()},
                               {"PATH=/usr/bin:/bin"}, -1, Child::Noise::Drop));
  }

  // Waits until the run has taken the folder: its process id stands in the lock.
  bool HoldsTheFolder() const {
    const auto deadline = Clock::now() + 10s;
    const std::string pid = std::to_string(program_.pid()) + "\n";
    while (Clock::now() < deadline) {
      std::error_code missing;
      if (fs::exists(DataFolderLockPath(data_), missing) && ReadFileText(DataFolderLockPath(data_)) == pid) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Gives the run its keys; it ends when they are used up.
  std::optional<int> Finish(std::string_view keys) {
    const int fd = ::open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    (void)!::write(fd, keys.data(), keys.size());
    ::close(fd);
    return program_.Wait(30s);
  }

  void Kill() {
    ::kill(program_.pid(), SIGKILL);
    program_.Wait(10s);
  }
  pid_t pid() const { return program_.pid(); }

 private:
  fs::path fifo_;
  fs::path data_;
  Child program_;
};

TEST(DataFolder, ASecondRunSaysOnItsFirstLineThatAnotherRunUsesTheFolderAndSavesAllTheSame) {
  TempFolder folder;
  const fs::path data = folder / "data";
  WaitingRun first(folder.path(), data);
  ASSERT_TRUE(first.HoldsTheFolder());

  std::ofstream(folder / "save.keys") << kStartUp << "\"second\" F9 \"dup\" Enter";
  int status = -1;
  const std::string errors =
      RunBinaryWithStderr({"--headless", "--keys", (folder / "save.keys").string(), "--data", data.string()},
                          folder.path(), status);
  EXPECT_EQ(status, 0);
  const std::string notice = "another run (process " + std::to_string(first.pid()) + ") uses this data folder";
  EXPECT_EQ(errors.substr(0, errors.find('\n') + 1),
            "korvidex: " + notice + ", " + data.string() +
                "; this run works on it too, and a file either run saves over keeps its earlier version in " +
                (data / "VERSIONS").string() + "\n");
  EXPECT_TRUE(fs::exists(data / "A" / "KRV-ART.DUP")) << "the second run's save";

  // The first run goes on as it would have and saves over the same name: the second run's
  // drawing is kept as the file's earlier version.
  const std::vector<uint8_t> second_drawing = ReadFileBytes(data / "A" / "KRV-ART.DUP");
  EXPECT_EQ(first.Finish(std::string(kStartUp) + "\"first\" F9 \"dup\" Enter"), std::optional<int>(0));
  EXPECT_NE(ReadFileBytes(data / "A" / "KRV-ART.DUP"), second_drawing);
  const std::vector<FileVersion> versions = ListFileVersions(FileVersionsFolder(VersionsFolder(data), 'A', "KRV-ART.DUP"));
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(ReadFileBytes(versions[0].path), second_drawing);
}

TEST(DataFolder, TheSecondRunsTitleNamesTheRunThatHoldsTheFolder) {
  TempFolder folder;
  const fs::path data = folder / "data";
  WaitingRun first(folder.path(), data);
  ASSERT_TRUE(first.HoldsTheFolder());
  const std::string notice = OtherRunNotice(first.pid());
  EXPECT_EQ(notice, "another run (process " + std::to_string(first.pid()) + ") uses this data folder");

  // In this process, as the command line runs the editor on a folder it could not take.
  const DataFolderLock lock(data);
  EXPECT_FALSE(lock.held());
  EXPECT_TRUE(lock.taken_by_another_run());
  EXPECT_EQ(lock.holder_pid(), first.pid());
  ProgramRun second(data);
  AddRunNote(second.editor(), OtherRunNotice(lock.holder_pid()));
  second.Run(kStartUp);
  EXPECT_TRUE(StatusText(second.editor()).starts_with(notice + " | drawing 1 hlp")) << StatusText(second.editor());
}

TEST(DataFolder, AFolderWhoseRunWasKilledIsTakenOverWithoutAWord) {
  TempFolder folder;
  const fs::path data = folder / "data";
  {
    WaitingRun killed(folder.path(), data);
    ASSERT_TRUE(killed.HoldsTheFolder());
    killed.Kill();
  }
  ASSERT_TRUE(fs::exists(DataFolderLockPath(data))) << "the dead run's lock file stays behind";

  std::ofstream(folder / "start.keys") << kStartUp;
  int status = -1;
  const std::string errors =
      RunBinaryWithStderr({"--headless", "--keys", (folder / "start.keys").string(), "--data", data.string()},
                          folder.path(), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "");

  const DataFolderLock lock(data);
  EXPECT_TRUE(lock.held()) << "the run let go of the folder when it ended";
  EXPECT_EQ(ReadFileText(DataFolderLockPath(data)), std::to_string(::getpid()) + "\n");
}

// Whatever a run that died left in the lock file, a run that takes the folder leaves exactly
// its own id there: a longer id, a shorter one, no file at all or an empty one.
TEST(DataFolder, TheRunThatTakesTheFolderLeavesOnlyItsOwnIdInTheLock) {
  const std::string own = std::to_string(::getpid()) + "\n";
  const std::string left_behind[] = {"", "7\n", "12345678901234567890\n", "not an id at all, and long\n"};
  for (const std::string& before : left_behind) {
    TempFolder folder;
    const fs::path data = folder / "data";
    fs::create_directories(data);
    if (!before.empty()) std::ofstream(DataFolderLockPath(data)) << before;
    const DataFolderLock lock(data);
    EXPECT_TRUE(lock.held()) << before;
    EXPECT_EQ(ReadFileText(DataFolderLockPath(data)), own) << before;
  }
}

}  // namespace
}  // namespace korvidex::e2e
