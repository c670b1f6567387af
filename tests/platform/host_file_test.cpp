/*
 * Checks that a host file is written to a temporary beside its target and put in place only by
 * Commit, so the target holds its old bytes until then. WriteHostFile does the same work in one
 * call and returns 0 or an errno value. Most tests finish by comparing the folder's names, which
 * shows whether a temporary was left. The last two cover temporaries with a chosen name, which act
 * as a reservation, and the sweep of abandoned ones.
 */
#include "platform/host_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/test_support.h"

namespace korvidex {
namespace {

namespace fs = std::filesystem;

// A view, not a copy: the string must outlive its use. A literal passed in a call is fine, since
// its temporary string lives until the full expression ends.
std::span<const uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// lstat looks at a link itself and not at its target. The mask drops the file type and keeps the
// permission bits with set-id and sticky.
unsigned ModeOf(const fs::path& path) {
  struct stat status{};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

class HostFileWriterTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  const fs::path& root_ = folder_.path();
  const fs::path target_ = root_ / "picture.png";
};

TEST_F(HostFileWriterTest, TheTargetKeepsItsOldBytesUntilTheCommitAndNoTemporaryStays) {
  std::ofstream(target_) << "old";
  ::chmod(target_.c_str(), 0640);
  {
    HostFileWriter writer(target_);
    ASSERT_NE(writer.file(), nullptr);
    ASSERT_TRUE(writer.Write(BytesOf("new bytes")));
    EXPECT_EQ(Contents(target_), "old") << "a reader sees the old file while the new one is written";
    EXPECT_EQ(Names(root_).size(), 2u) << "the temporary lies beside the target";
    ASSERT_EQ(writer.Commit(), 0);
  }
  EXPECT_EQ(Contents(target_), "new bytes");
  EXPECT_EQ(ModeOf(target_), 0640u) << "a replaced file keeps its permissions";
  EXPECT_EQ(Names(root_), std::set<std::string>{"picture.png"});
}

// Leaving the block without Commit runs the destructor, which has to remove the temporary.
TEST_F(HostFileWriterTest, AWriterLeftUncommittedChangesNothing) {
  std::ofstream(target_) << "old";
  {
    HostFileWriter writer(target_);
    ASSERT_TRUE(writer.Write(BytesOf("half")));
  }
  EXPECT_EQ(Contents(target_), "old");
  EXPECT_EQ(Names(root_), std::set<std::string>{"picture.png"});
}

TEST_F(HostFileWriterTest, ANewFileIsReadableByAll) {
  ASSERT_EQ(WriteHostFile(target_, BytesOf("P5")), 0);
  EXPECT_EQ(Contents(target_), "P5");
  EXPECT_EQ(ModeOf(target_), 0644u);
}

// Nothing skips this test for root, who could write to a file of mode 0444, so the refusal must
// rest on the mode bits and not on a failed open.
TEST_F(HostFileWriterTest, AFileItsOwnerMayNotWriteIsRefusedAndLeftAlone) {
  std::ofstream(target_) << "kept";
  ::chmod(target_.c_str(), 0444);
  EXPECT_EQ(WriteHostFile(target_, BytesOf("new")), EACCES);
  EXPECT_EQ(Contents(target_), "kept");
  EXPECT_EQ(ModeOf(target_), 0444u);
  EXPECT_EQ(Names(root_), std::set<std::string>{"picture.png"});
}

// Following the link would overwrite victim.txt; instead the link's own entry gives way to a
// regular file.
TEST_F(HostFileWriterTest, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
  const fs::path victim = root_ / "victim.txt";
  std::ofstream(victim) << "victim";
  fs::create_symlink(victim, target_);
  ASSERT_EQ(WriteHostFile(target_, BytesOf("picture")), 0);
  EXPECT_EQ(Contents(victim), "victim");
  EXPECT_FALSE(fs::is_symlink(target_));
  EXPECT_EQ(Contents(target_), "picture");
}

// The caller gets the reason as errno, and the folder at the target stays without a temporary
// beside it.
TEST_F(HostFileWriterTest, AMissingFolderOrAFolderAtTheTargetFailsWithItsReason) {
  EXPECT_EQ(WriteHostFile(root_ / "missing" / "picture.png", BytesOf("x")), ENOENT);
  fs::create_directory(target_);
  EXPECT_EQ(WriteHostFile(target_, BytesOf("x")), EISDIR);
  EXPECT_TRUE(fs::is_directory(target_));
  EXPECT_EQ(Names(root_), std::set<std::string>{"picture.png"});
}

// Writers that pick their names alike (the print spool's jobs) reserve a name by their
// temporary's: a second writer under the same name fails until the first is done.
TEST_F(HostFileWriterTest, ANamedTemporaryReservesItsNameUntilItsWriterIsDone) {
  {
    HostFileWriter first(target_, "picture.png");
    ASSERT_EQ(first.error(), 0);
    EXPECT_EQ(Names(root_), std::set<std::string>{std::string(kHostTemporaryPrefix) + "picture.png"});
    // The target does not exist yet, so EEXIST can only come from the first writer's temporary.
    const HostFileWriter second(target_, "picture.png");
    EXPECT_EQ(second.error(), EEXIST);
    ASSERT_TRUE(first.Write(BytesOf("first")));
    ASSERT_EQ(first.Flush(), 0);
    ASSERT_EQ(first.Commit(), 0);
  }
  EXPECT_EQ(Contents(target_), "first");
  // The commit has freed the temporary's name, so it can be reserved again although the target now
  // exists.
  HostFileWriter again(target_, "picture.png");
  EXPECT_EQ(again.error(), 0);
}

// A start sweeps the temporaries of runs that died; one that a writer holds stays, and so
// does every file not named as a temporary.
TEST_F(HostFileWriterTest, TheSweepRemovesOnlyTemporariesNoWriterHolds) {
  const fs::path dead = root_ / (std::string(kHostTemporaryPrefix) + "a1B2c3");
  std::ofstream(dead) << "left";
  std::ofstream(root_ / "korvidex-a1B2c3") << "a file of the user's";
  fs::create_directory(root_ / (std::string(kHostTemporaryPrefix) + "folder"));
  // This writer must stay alive across the sweep, because its hold on the temporary is what keeps
  // the sweep from removing it.
  HostFileWriter writing(target_);
  ASSERT_TRUE(writing.Write(BytesOf("half")));
  SweepHostTemporaries(root_);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_EQ(Names(root_).size(), 3u) << "the held temporary, the user's file and the folder stay";
  // The commit succeeds only if the sweep left the temporary in place; picture.png first appears
  // here and so was not among the three names.
  ASSERT_EQ(writing.Commit(), 0);
  EXPECT_EQ(Contents(target_), "half");
}

}  // namespace
}  // namespace korvidex
