// Earlier versions of replaced drive files, through whole runs: a save over a file keeps what
// it replaced, --restore-version puts it back byte for byte, the 21st replacement drops the
// oldest, and a full disk while the version is kept never loses both the old and the new.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/shipped_disk.h"
#include "core/memory_image.h"
#include "e2e/program_run.h"
#include "editor/status.h"
#include "platform/versions.h"

namespace korvidex::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStartUp = "Enter Enter Enter Enter Enter ";

std::vector<uint8_t> Shipped(const char* name) {
  const ShippedFile* file = FindShippedFile(name);
  if (file == nullptr) {
    ADD_FAILURE() << "no shipped " << name;
    return {};
  }
  return {file->bytes.begin(), file->bytes.end()};
}

std::vector<FileVersion> VersionsOf(const fs::path& data, std::string_view name) {
  return ListFileVersions(FileVersionsFolder(VersionsFolder(data), 'A', name));
}

TEST(Versions, ASaveOverTheShippedDrawingKeepsItAndRestoreVersionBringsItBackExactly) {
  ProgramRun run;
  run.Run(std::string(kStartUp) + "Alt+2 \"OOPS\" F9 \"flt\" Enter");
  const std::vector<uint8_t> saved = ReadFileBytes(run.DriveA() / "KRV-ART.FLT");
  ASSERT_NE(saved, Shipped("KRV-ART.FLT"));
  EXPECT_TRUE(StatusText(run.editor()).starts_with("Saved A/KRV-ART.FLT, earlier version kept |"))
      << StatusText(run.editor());
  const std::vector<FileVersion> versions = VersionsOf(run.data(), "KRV-ART.FLT");
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(ReadFileBytes(versions[0].path), Shipped("KRV-ART.FLT"));

  int status = -1;
  std::string errors = RunBinaryWithStderr({"--versions", "a:krv-art.flt", "--data", run.data().string()},
                                           run.data(), status);
  EXPECT_EQ(status, 0) << errors;
  errors = RunBinaryWithStderr({"--restore-version", "1", "KRV-ART.FLT", "--data", run.data().string()}, run.data(),
                               status);
  EXPECT_EQ(status, 0) << errors;
  EXPECT_NE(errors.find("A:KRV-ART.FLT is back as it was before "), std::string::npos) << errors;
  EXPECT_EQ(ReadFileBytes(run.DriveA() / "KRV-ART.FLT"), Shipped("KRV-ART.FLT"));
  // What the file held until the restore is kept in its turn, as the newest version.
  const std::vector<FileVersion> after = VersionsOf(run.data(), "KRV-ART.FLT");
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(ReadFileBytes(after[0].path), saved);
  EXPECT_EQ(ReadFileBytes(after[1].path), Shipped("KRV-ART.FLT"));
}

TEST(Versions, EveryKindOfReplacedFileKeepsItsEarlierVersion) {
  ProgramRun run;
  // The settings dialog, a set file of new names, a PCX twice, and a user glyph save.
  run.Run("Enter y Enter Enter Enter Enter Enter Enter Enter Enter Enter "
          "F2 e Enter Enter "
          "Alt+F9 \"pic\" Enter Alt+F9 \"pic\" Enter "
          "Alt+1 \"W\" Left Ctrl+B Ctrl+E PgDn Tab Esc Esc F10 y Enter y Enter");
  for (const char* name : {"KRV-PRN.CDE", "KRV-ART4.FLS", "PIC.PCX", "KRV-CHRU.DAE"}) {
    EXPECT_EQ(VersionsOf(run.data(), name).size(), 1u) << name;
  }
  EXPECT_EQ(ReadFileBytes(VersionsOf(run.data(), "KRV-CHRU.DAE")[0].path), Shipped("KRV-CHRU.DAE"));
  EXPECT_EQ(ReadFileBytes(VersionsOf(run.data(), "KRV-PRN.CDE")[0].path), Shipped("KRV-PRN.CDE"));
}

// The cells of a drawing file that hold `code`.
int CellsHolding(const std::vector<uint8_t>& file, uint16_t code) {
  std::vector<uint16_t> cells(kDrawingWords, 0);
  if (ParseMemoryImage(file, cells) != MemoryImageResult::Done) {
    ADD_FAILURE() << "no drawing file";
    return -1;
  }
  return static_cast<int>(std::count(cells.begin(), cells.end(), code));
}

TEST(Versions, TheTwentyFirstReplacementDropsTheOldest) {
  TempFolder folder;
  const fs::path data = folder / "data";
  // A new drawing, then 21 saves over it, each after one more "k".
  std::string keys = std::string(kStartUp) + "\"x\" F9 \"tst\" Enter ";
  for (int save = 0; save < 21; ++save) keys += "\"k\" F9 Enter ";
  ASSERT_EQ(RunHeadlessBinary(keys, data, folder / "saves.pgm"), std::optional<int>(0));
  const std::vector<FileVersion> versions = VersionsOf(data, "KRV-ART.TST");
  ASSERT_EQ(versions.size(), 20u);
  // Newest first: the file as the 21st save found it (20 k) back to the second save's (1 k);
  // the first save's, without a k, went.
  for (size_t k = 0; k < versions.size(); ++k) {
    EXPECT_EQ(CellsHolding(ReadFileBytes(versions[k].path), 'k'), static_cast<int>(20 - k)) << "version " << k + 1;
  }
  EXPECT_EQ(CellsHolding(ReadFileBytes(data / "A" / "KRV-ART.TST"), 'k'), 21);
}

TEST(Versions, AFullDiskWhileTheVersionIsKeptStillSavesAndSaysSo) {
  ProgramRun run;
  run.machine().drives.faults.fail_versions_with = 61;
  run.Run(std::string(kStartUp) + "Alt+2 \"OOPS\" F9 \"flt\" Enter");
  EXPECT_NE(ReadFileBytes(run.DriveA() / "KRV-ART.FLT"), Shipped("KRV-ART.FLT")) << "the save went ahead";
  EXPECT_TRUE(VersionsOf(run.data(), "KRV-ART.FLT").empty());
  EXPECT_TRUE(StatusText(run.editor())
                  .starts_with("Saved A/KRV-ART.FLT, but its earlier version could not be kept: disk full |"))
      << StatusText(run.editor());
  EXPECT_TRUE(run.host().messages.empty()) << "no error box for a save that worked";
}

TEST(Versions, AFullDiskForBothFailsTheSaveWithItsCodeAndKeepsTheOldFile) {
  ProgramRun run;
  run.machine().drives.faults.fail_versions_with = 61;
  run.machine().drives.faults.fail_writes_with = 61;
  run.Run(std::string(kStartUp) + "Alt+2 \"OOPS\" F9 \"flt\" Enter");
  EXPECT_EQ(ReadFileBytes(run.DriveA() / "KRV-ART.FLT"), Shipped("KRV-ART.FLT"));
  EXPECT_TRUE(VersionsOf(run.data(), "KRV-ART.FLT").empty());
  EXPECT_EQ(run.host().messages, std::vector<std::string>{"    disk full        "});
}

TEST(Versions, TheCommandLineTakesOnlyDriveFiles) {
  TempFolder folder;
  for (const char* outside : {"../A/KRV-ART.FLT", "/etc/passwd", "E:KRV-ART.FLT", "A:LONGER-NAME.FLT", "A:CON"}) {
    int status = -1;
    const std::string errors =
        RunBinaryWithStderr({"--versions", outside, "--data", (folder / "data").string()}, folder.path(), status);
    EXPECT_EQ(status, 1) << outside;
    EXPECT_NE(errors.find("is no drive file"), std::string::npos) << errors;
    RunBinaryWithStderr({"--restore-version", "1", outside, "--data", (folder / "data").string()}, folder.path(), status);
    EXPECT_EQ(status, 1) << outside;
  }
  EXPECT_FALSE(fs::exists(folder / "data")) << "nothing is made for a refused name";
}

}  // namespace
}  // namespace korvidex::e2e
