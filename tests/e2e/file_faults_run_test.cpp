// Failing files and devices in whole-program runs: each failure shows its message, the
// program goes on to the editor, and no file stored on drive A changes unless the user
// chose to write it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/data_folder.h"
#include "core/dos_error.h"
#include "core/drawing_store.h"
#include "core/screen.h"
#include "program_run.h"
#include "support/test_support.h"

namespace korvidex::e2e {
namespace {

constexpr std::string_view kEnterAtEveryQuestion = "Enter Enter Enter Enter Enter";

// Every file of drive A with its bytes.
std::map<std::string, std::vector<uint8_t>> DriveContents(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<uint8_t>> contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) contents[entry.path().filename().string()] = ReadFileBytes(entry.path());
  }
  return contents;
}

struct StartupFault {
  const char* name;
  std::function<void(ProgramRun&)> damage;
  std::string script;  // the first round fails, the second one reaches the editor
  std::string message;
};

void PrintTo(const StartupFault& c, std::ostream* os) { *os << c.name; }

class StartupFaultRun : public ::testing::TestWithParam<StartupFault> {};

TEST_P(StartupFaultRun, ShowsTheMessageReachesTheEditorAndKeepsTheStoredFiles) {
  const StartupFault& fault = GetParam();
  ProgramRun run;
  fault.damage(run);
  const auto stored = DriveContents(run.DriveA());

  run.Run(fault.script);

  EXPECT_EQ(run.host().messages, std::vector<std::string>{fault.message});
  EXPECT_EQ(run.host().beeps(), 1);
  // The editor screen stands (its prompt line depends on the set the second round chose).
  EXPECT_EQ(run.machine().screen.Mode(), ScreenMode::Graphics320) << "the program went on after the failure";
  EXPECT_EQ(DriveContents(run.DriveA()), stored) << "no stored file changed";
}

void CutShort(ProgramRun& run, const char* name, size_t bytes) {
  std::vector<uint8_t> file = ReadFileBytes(run.DriveA() / name);
  file.resize(bytes);
  WriteFileBytes(run.DriveA() / name, file);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StartupFaultRun,
    ::testing::Values(
        // A main character file cut short: the electronics set fails, the general set loads.
        StartupFault{"MainSetCutShort", [](ProgramRun& run) { CutShort(run, "KRV-CHR.DAE", 4000); },
                     std::string(kEnterAtEveryQuestion) + " Enter Enter Enter g Enter Enter", " error is # 54       "},
        // A main character file with no memory-image header at all.
        StartupFault{"MainSetHeaderCutShort", [](ProgramRun& run) { CutShort(run, "KRV-CHR.DAE", 3); },
                     std::string(kEnterAtEveryQuestion) + " Enter Enter Enter g Enter Enter", " error is # 54       "},
        // The settings write fails; the second round keeps the stored settings and reads them.
        StartupFault{"SettingsWriteProtected",
                     [](ProgramRun& run) { run.machine().drives.faults.fail_writes_with = dos_code::kWriteProtected; },
                     "Enter y Enter Enter Enter Enter Enter Enter Enter Enter Enter " + std::string(kEnterAtEveryQuestion),
                     "disk write protected "},
        StartupFault{"SettingsDiskFull",
                     [](ProgramRun& run) { run.machine().drives.faults.fail_writes_with = dos_code::kDiskFull; },
                     "Enter y Enter Enter Enter Enter Enter Enter Enter Enter Enter " + std::string(kEnterAtEveryQuestion),
                     "    disk full        "}),
    ParamName());

TEST(FaultRun, PrintingToAnUnwritableSpoolFolderSaysSoAndEditingGoesOn) {
  ProgramRun run;
  // The spool folder's place is taken by a plain file, so no job can be spooled there.
  std::filesystem::remove_all(SpoolFolder(run.data()));
  WriteFileBytes(SpoolFolder(run.data()), std::vector<uint8_t>{'x'});
  const auto stored = DriveContents(run.DriveA());

  run.Run(std::string(kEnterAtEveryQuestion) + " \"ab\" F8 c Enter 1 Enter p Enter \"cd\"");

  EXPECT_EQ(run.host().messages, std::vector<std::string>{"   disk not ready    "});
  EXPECT_TRUE(run.InEditor());
  EXPECT_EQ(DriveContents(run.DriveA()), stored);
  EXPECT_EQ(ReadFileText(SpoolFolder(run.data())), "x") << "the file in the spool folder's place is left alone";
  std::map<int, int> typed;
  for (int row = 0; row < kDrawingRows; ++row) {
    for (int column = 0; column < kDrawingColumns; ++column) {
      ++typed[run.editor().document.Cell(run.editor().active_drawing, row, column)];
    }
  }
  for (const int ch : {'a', 'b', 'c', 'd'}) EXPECT_EQ(typed[ch], 1) << "typing goes on after the box: " << char(ch);
}

}  // namespace
}  // namespace korvidex::e2e
