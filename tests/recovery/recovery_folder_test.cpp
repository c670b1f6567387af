#include "recovery/recovery_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace korvidex {
namespace {

namespace fs = std::filesystem;

// A whole copy at `path` that holds drawing 1 with `mark` in one cell, written at `at_ms`.
void PutCopy(const fs::path& path, uint64_t at_ms, GlyphCode mark) {
  RecoveredWork work{at_ms, {RecoveredDrawing{0, "abc", {}}}, std::nullopt};
  work.drawings[0].cells.At(1, 1) = mark;
  std::string error;
  ASSERT_TRUE(WriteRecoveryCopy(path, EncodeRecoveryFile(work), error)) << error;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Two runs that recover from one folder at the same moment: each copy goes to one of them.
TEST(RecoveryFolder, TwoRunsTakingTheNewestCopyAtOnceNeverGetTheSameOne) {
  const TempFolder data;
  const fs::path folder = RecoveryFolder(data.path());
  PutCopy(folder / "work-1.krv", 100, 1);
  PutCopy(folder / "work-2.krv", 200, 2);

  std::optional<TakenRecoveryCopy> first = TakeNewestRecoveryCopy(folder);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->copy.work.drawings[0].cells.At(1, 1), 2);
  // While the first run holds its copy, the second sees it as in use and takes the other.
  EXPECT_TRUE(IsCopyInUse(first->copy.path));
  std::optional<TakenRecoveryCopy> second = TakeNewestRecoveryCopy(folder);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->copy.work.drawings[0].cells.At(1, 1), 1);
  EXPECT_FALSE(TakeNewestRecoveryCopy(folder)) << "a third run got a copy that two runs hold";

  // A run that restored its copy removes it before it lets the lock go: a run that was
  // waiting for that lock finds nothing to read.
  RemoveRecoveryCopy(first->copy.path);
  first.reset();
  EXPECT_FALSE(TakeNewestRecoveryCopy(folder));
  second.reset();
  EXPECT_TRUE(TakeNewestRecoveryCopy(folder)) << "a copy no run holds any longer is offered again";
}

// --discard-recovery: every entry of the folder, and what becomes of it.
struct Entry {
  const char* what;
  std::string name;
  enum Kind { Copy, Damaged, HalfWritten, Lock, Folder, Link, Other, InUse } kind;
  bool dropped;
  const char* why;  // the reason it is named, for an entry left in place
};

void PrintTo(const Entry& entry, std::ostream* os) { *os << entry.what; }

class DiscardingRecovery : public ::testing::TestWithParam<Entry> {};

TEST_P(DiscardingRecovery, DropsTheCopiesAndNamesWhatIsNoCopy) {
  const TempFolder data;
  const fs::path folder = RecoveryFolder(data.path());
  const Entry& entry = GetParam();
  const fs::path path = folder / entry.name;
  // A whole copy beside the entry always goes, whatever the entry is.
  PutCopy(folder / "work-0.krv", 5, 3);
  std::unique_ptr<CopyInUse> running;
  switch (entry.kind) {
    case Entry::Copy: PutCopy(path, 9, 1); break;
    case Entry::Damaged: WriteFileBytes(path, std::vector<uint8_t>{'K', 'R', 'V'}); break;
    case Entry::HalfWritten:
    case Entry::Lock:
    case Entry::Other: WriteFileBytes(path, std::vector<uint8_t>{1}); break;
    case Entry::Folder:
      fs::create_directories(path);
      WriteFileBytes(path / "inside", std::vector<uint8_t>{1});
      break;
    case Entry::Link:
      WriteFileBytes(data / "victim.txt", std::vector<uint8_t>{'v'});
      fs::create_symlink(data / "victim.txt", path);
      break;
    case Entry::InUse:
      PutCopy(path, 9, 1);
      running = std::make_unique<CopyInUse>(path);
      break;
  }

  const DiscardableRecovery found = DiscardableRecoveryCopies(folder);
  int removed = 0;
  std::string error;
  ASSERT_TRUE(DiscardRecoveryCopies(folder, found.copies, removed, error)) << error;

  EXPECT_FALSE(fs::exists(folder / "work-0.krv")) << "the copy beside it was not dropped";
  EXPECT_EQ(fs::exists(fs::symlink_status(path)), !entry.dropped);
  EXPECT_EQ(removed, 1 + (entry.kind == Entry::Copy || entry.kind == Entry::Damaged ? 1 : 0));
  EXPECT_EQ(found.in_use, entry.kind == Entry::InUse ? 1 : 0);
  if (entry.why[0] != '\0') {
    ASSERT_EQ(found.skipped.size(), 1u);
    EXPECT_EQ(found.skipped[0].path, path);
    EXPECT_EQ(found.skipped[0].why, entry.why);
  } else {
    EXPECT_TRUE(found.skipped.empty());
  }
  if (entry.kind == Entry::Folder) {
    EXPECT_TRUE(fs::exists(path / "inside"));
  }
  if (entry.kind == Entry::Link) {
    EXPECT_EQ(ReadFileText(data / "victim.txt"), "v");
  }
  if (entry.kind == Entry::InUse) {
    EXPECT_TRUE(fs::exists(folder / "work-9.lock"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DiscardingRecovery,
    ::testing::Values(Entry{"Copy", "work-9.krv", Entry::Copy, true, ""},
                      Entry{"DamagedCopy", "work-9.krv", Entry::Damaged, true, ""},
                      Entry{"HalfWrittenCopyOfADeadRun", "work-9.krv.part", Entry::HalfWritten, true, ""},
                      Entry{"LockOfADeadRun", "work-9.lock", Entry::Lock, true, ""},
                      Entry{"FolderNamedLikeACopy", "work-9.krv", Entry::Folder, false, "a folder"},
                      Entry{"LinkNamedLikeACopy", "work-9.krv", Entry::Link, false, "a link"},
                      Entry{"FileOfAnotherName", "notes.txt", Entry::Other, false, "not a recovery copy"},
                      Entry{"CopyOfARunningProgram", "work-9.krv", Entry::InUse, false, ""}),
    ParamName());

TEST(RecoveryFolder, DiscardingTouchesNothingOutsideTheCopiesOfTheFolder) {
  const TempFolder data;
  const fs::path folder = RecoveryFolder(data.path());
  fs::create_directories(folder);
  WriteFileBytes(data / "elsewhere.krv", std::vector<uint8_t>{1});
  WriteFileBytes(folder / "notes.txt", std::vector<uint8_t>{1});
  const std::vector<DiscardableCopy> chosen = {{data / "elsewhere.krv", std::nullopt, false},
                                               {folder / "notes.txt", std::nullopt, false}};
  int removed = 0;
  std::string error;
  EXPECT_TRUE(DiscardRecoveryCopies(folder, chosen, removed, error));
  EXPECT_EQ(removed, 0);
  EXPECT_TRUE(fs::exists(data / "elsewhere.krv"));
  EXPECT_EQ(Names(folder), std::vector<std::string>{"notes.txt"});
}

}  // namespace
}  // namespace korvidex
