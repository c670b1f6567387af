/*
 * Checks how replaced files are kept as versions: the names that carry the time of replacement,
 * the listing, the limits on count and bytes, and the saves that Drives makes on top of them.
 * VersionName and VersionTimeOf turn a time into a file name and back, and ListFileVersions lists
 * a folder of such names newest first. The drive tests write through a mapped drive and read the
 * outcome from LastWrite, which tells about the latest write alone, then compare the drive file
 * with the versions kept.
 */
#include "platform/versions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/dos_error.h"
#include "platform/drives.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(VersionNames, GiveTheTimeOfReplacementInUtcAndReadBack) {
  const uint64_t ms = 1798870205123;  // 2027-01-02 06:10:05.123 UTC
  EXPECT_EQ(VersionName(ms), "2027-01-02T06-10-05.123Z");
  EXPECT_EQ(VersionTimeOf(VersionName(ms)), ms);
  EXPECT_EQ(VersionTimeOf(VersionName(ms) + "-2"), ms);
  // Zero means that a name is no version. The time needs its Z and hyphens instead of colons, a
  // suffix of 1 is refused, and a stray letter after the Z is refused too.
  for (const char* other : {".korvidex-AbC123", "2027-01-02T06-10-05.123", "2027-01-02T06-10-05.123Z-1",
                            "2027-01-02T06:10:05.123Z", "2027-01-02T06-10-05.123Zx", "notes.txt"}) {
    EXPECT_EQ(VersionTimeOf(other), 0u) << other;
  }
}

TEST(FileVersions, AreListedNewestFirstWithoutTheFilesThatAreNoVersions) {
  TempFolder folder;
  WriteFileBytes(folder / "2027-01-02T06-10-05.123Z", Bytes("b"));
  WriteFileBytes(folder / "2026-12-31T23-59-59.999Z", Bytes("a"));
  WriteFileBytes(folder / "2027-01-02T06-10-05.123Z-2", Bytes("cc"));
  WriteFileBytes(folder / ".korvidex-Xy12ab", Bytes("being written"));
  // A folder with a well-formed version name, newer than the files, which would come first if
  // folders were listed.
  fs::create_directory(folder / "2027-01-03T00-00-00.000Z");
  const std::vector<FileVersion> versions = ListFileVersions(folder.path());
  ASSERT_EQ(versions.size(), 3u);
  // Both names carry the same time, so the suffix decides and the second version counts as newer.
  EXPECT_EQ(versions[0].path.filename(), "2027-01-02T06-10-05.123Z-2");
  EXPECT_EQ(versions[0].bytes, 2u);
  EXPECT_EQ(versions[1].path.filename(), "2027-01-02T06-10-05.123Z");
  EXPECT_EQ(versions[2].path.filename(), "2026-12-31T23-59-59.999Z");
  EXPECT_TRUE(ListFileVersions(folder / "missing").empty());
}

TEST(FileVersions, TwoInOneMillisecondBothStay) {
  TempFolder folder;
  WriteFileBytes(folder / "DRAWING", Bytes("first"));
  // Both calls get the time 1000, so the second has to find a name of its own instead of
  // overwriting the first.
  const KeptVersion one = KeepFileVersion(folder / "versions", folder / "DRAWING", 1000);
  WriteFileBytes(folder / "DRAWING", Bytes("second"));
  const KeptVersion two = KeepFileVersion(folder / "versions", folder / "DRAWING", 1000);
  ASSERT_EQ(one.error, 0);
  ASSERT_EQ(two.error, 0);
  EXPECT_EQ(ReadFileText(one.path), "first");
  EXPECT_EQ(ReadFileText(two.path), "second");
  EXPECT_EQ(ListFileVersions(folder / "versions")[0].path, two.path);
}

TEST(FileVersions, TheOldestGoBeyondTwentyAFileAndBeyondTheBytesOfAll) {
  TempFolder versions;
  const fs::path art = FileVersionsFolder(versions.path(), 'A', "KRV-ART.FLT");
  const fs::path set = FileVersionsFolder(versions.path(), 'B', "KRV-ART4.FLS");
  fs::create_directories(art);
  fs::create_directories(set);
  // Times run from 1000000 to 1021000 in steps of 1000, ten bytes each; the one version in the
  // other folder, at 999000, is older than them all.
  for (int k = 0; k < 22; ++k) WriteFileBytes(art / VersionName(1000000 + 1000 * k), Bytes("0123456789"));
  WriteFileBytes(set / VersionName(999000), Bytes("0123456789"));
  DropVersionsBeyondLimits(versions.path(), art, VersionLimits{20, 1000});
  std::vector<FileVersion> kept = ListFileVersions(art);
  ASSERT_EQ(kept.size(), 20u);
  // The count limit drops k = 0 and 1 of the 22, so k = 2 is the oldest left. The byte limit of
  // 1000 plays no part yet, as all 23 files hold 230 bytes.
  EXPECT_EQ(kept.back().replaced_at_ms, 1000000u + 2000u) << "the two oldest went";
  EXPECT_EQ(ListFileVersions(set).size(), 1u) << "another file's version is no file's 21st";

  // 210 bytes in all; room for 100: the oldest go first, whichever file they belong to.
  DropVersionsBeyondLimits(versions.path(), art, VersionLimits{20, 100});
  // Eleven versions have to go to reach 100 bytes: the one at 999000, then k = 2 to 11, which
  // leaves k = 12 to 21.
  EXPECT_TRUE(ListFileVersions(set).empty());
  kept = ListFileVersions(art);
  ASSERT_EQ(kept.size(), 10u);
  EXPECT_EQ(kept.back().replaced_at_ms, 1000000u + 12000u);
}

class DriveVersions : public ::testing::Test {
 protected:
  // The versions lie beside the mapped folder, not inside it, so they do not show up as files of
  // drive A.
  DriveVersions() {
    drives.Map('A', folder / "A");
    fs::create_directories(folder / "A");
    drives.KeepVersionsIn(folder / "VERSIONS");
  }
  std::vector<FileVersion> Versions(std::string_view name) const {
    return ListFileVersions(FileVersionsFolder(folder / "VERSIONS", 'A', name));
  }
  TempFolder folder;
  Drives drives;
};

TEST_F(DriveVersions, AReplacedFileKeepsItsOldBytesAndANewFileKeepsNone) {
  drives.WriteTextFile("A:krv-art.flt", "first");
  EXPECT_EQ(drives.LastWrite().version, DriveWrite::Version::None);
  EXPECT_TRUE(Versions("KRV-ART.FLT").empty());
  // The spelling differs in case from one write to the next, yet each reaches the same file and
  // the same version folder.
  drives.WriteTextFile("a:KRV-ART.flt", "second");
  EXPECT_EQ(drives.LastWrite().version, DriveWrite::Version::Kept);
  drives.WriteTextFile("A:KRV-ART.FLT", "third");
  const std::vector<FileVersion> versions = Versions("KRV-ART.FLT");
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(ReadFileText(versions[0].path), "second");
  EXPECT_EQ(ReadFileText(versions[1].path), "first");
  EXPECT_EQ(ReadFileText(folder / "A" / "KRV-ART.FLT"), "third");
  // Nothing of the versions' own lies in the drive folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "A"), fs::directory_iterator()), 1);
}

// A failure to keep the version never fails the save; a save that fails keeps the old file
// and no version of it; when both fail, the old file is still there.
struct VersionFault {
  const char* name;
  int version_fault;
  int write_fault;
  DriveWrite::Version outcome;
  const char* file_after;
  size_t versions_after;
};

void PrintTo(const VersionFault& fault, std::ostream* out) { *out << fault.name; }

class DriveVersionFaults : public DriveVersions, public ::testing::WithParamInterface<VersionFault> {};

TEST_P(DriveVersionFaults, NeverLoseBothTheOldAndTheNewBytes) {
  const VersionFault& c = GetParam();
  drives.WriteTextFile("A:KRV-ART.FLT", "old");
  drives.faults.fail_versions_with = c.version_fault;
  drives.faults.fail_writes_with = c.write_fault;
  if (c.write_fault != 0) {
    EXPECT_THROW(drives.WriteTextFile("A:KRV-ART.FLT", "new"), DosError);
    EXPECT_EQ(drives.LastWrite().code, c.write_fault);
  } else {
    drives.WriteTextFile("A:KRV-ART.FLT", "new");
    EXPECT_EQ(drives.LastWrite().code, 0);
  }
  EXPECT_EQ(drives.LastWrite().version, c.outcome);
  if (c.outcome == DriveWrite::Version::NotKept) {
    EXPECT_EQ(drives.LastWrite().version_code, c.version_fault);
  }
  EXPECT_EQ(ReadFileText(folder / "A" / "KRV-ART.FLT"), c.file_after);
  EXPECT_EQ(Versions("KRV-ART.FLT").size(), c.versions_after);
}

// When the save itself fails, the outcome is None even if keeping the version was set to fail too,
// as in the last row.
INSTANTIATE_TEST_SUITE_P(
    Faults, DriveVersionFaults,
    ::testing::Values(VersionFault{"VersionDiskFull", 61, 0, DriveWrite::Version::NotKept, "new", 0},
                      VersionFault{"VersionWriteProtected", 70, 0, DriveWrite::Version::NotKept, "new", 0},
                      VersionFault{"SaveDiskFull", 0, 61, DriveWrite::Version::None, "old", 0},
                      VersionFault{"BothDiskFull", 61, 61, DriveWrite::Version::None, "old", 0}),
    ParamName());

TEST_F(DriveVersions, AFileLargerThanEveryVersionTogetherIsNotKeptAndSaysSoWithoutAFailure) {
  drives.WriteTextFile("A:KRV-ART.BIG", "old");
  // Sparse: as large as it says without taking the disk's room.
  fs::resize_file(folder / "A" / "KRV-ART.BIG", kVersionsBytes + 1);
  drives.WriteTextFile("A:KRV-ART.BIG", "new");
  // The old file was one byte over the limit for all versions together, so it could not fit even
  // with every other version dropped. The save still reports code 0.
  EXPECT_EQ(drives.LastWrite().code, 0);
  EXPECT_EQ(drives.LastWrite().version, DriveWrite::Version::TooLarge);
  EXPECT_EQ(ReadFileText(folder / "A" / "KRV-ART.BIG"), "new");
  EXPECT_TRUE(Versions("KRV-ART.BIG").empty());
}

TEST_F(DriveVersions, AVersionFolderThatCannotBeMadeLeavesTheSaveDone) {
  drives.WriteTextFile("A:KRV-PRN.CDE", "old");
  // The plain file takes the path of the versions folder, so the failure comes from the file
  // system itself and not from an injected fault.
  WriteFileBytes(folder / "VERSIONS", Bytes("a file where the folder would go"));
  drives.WriteTextFile("A:KRV-PRN.CDE", "new");
  EXPECT_EQ(drives.LastWrite().version, DriveWrite::Version::NotKept);
  EXPECT_EQ(ReadFileText(folder / "A" / "KRV-PRN.CDE"), "new");
}

}  // namespace
}  // namespace korvidex
