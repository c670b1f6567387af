// A printer that does not take its bytes never freezes the program: in whole-program runs a
// command that never reads and one that never exits each end the job with "printer not
// ready" after the stall limit, their processes are gone, and the editor then draws and saves.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <algorithm>
#include <optional>

#include "core/drawing_store.h"
#include "core/screen.h"
#include "platform/printer.h"
#include "program_run.h"
#include "x_session.h"
#include "support/test_support.h"

namespace korvidex::e2e {
namespace {

namespace fs = std::filesystem;

bool GroupIsGone(const fs::path& pid_file) {
  const int group = std::atoi(ReadFileText(pid_file).c_str());
  if (group <= 1) return false;
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (::kill(-group, 0) == -1 && errno == ESRCH) return true;
    ::usleep(10000);
  }
  return false;
}

class StuckPrinterRun : public ::testing::TestWithParam<const char*> {};

TEST_P(StuckPrinterRun, FailsWithPrinterNotReadyAfterTenSecondsAndEditingGoesOn) {
  ProgramRun run;
  const fs::path pid_file = run.data() / "printer-group";
  run.machine().printer.Map("LPT1", {PrinterTarget::Kind::Command, "echo $$ > '" + pid_file.string() + "'; " + GetParam()});

  const auto start = std::chrono::steady_clock::now();
  // A printout reads the keyboard as it goes: the keys after the answers wait for the message.
  run.Run("Enter Enter Enter Enter Enter \"abc\" F8 c Enter 8 Enter n Enter wait:1 \"xyz\" F9 Backspace \"stuck\" Enter");
  const double took_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  EXPECT_EQ(run.host().messages, std::vector<std::string>{"  printer not ready  "});
  EXPECT_GE(took_s, kPrinterStallLimitS);
  EXPECT_LT(took_s, 2 * kPrinterStallLimitS) << "the job outlasted the stall limit";
  EXPECT_TRUE(GroupIsGone(pid_file)) << "the printer command was left running";
  // The keys after the failure were typed and saved.
  EXPECT_EQ(run.machine().screen.Mode(), ScreenMode::Graphics320);
  const CellGrid& drawing = run.editor().document.Drawing(0);
  std::string typed;
  for (int column = 18; column < 24; ++column) typed += static_cast<char>(drawing.At(11, column));
  EXPECT_EQ(typed, "abcxyz");
  EXPECT_TRUE(fs::exists(run.DriveA() / "KRV-ART.STU")) << "the drawing was not saved";
}

INSTANTIATE_TEST_SUITE_P(Commands, StuckPrinterRun,
                         ::testing::Values("exec sleep 1000", "cat > /dev/null; sleep 1000"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return param.index == 0 ? std::string("NeverReads") : std::string("NeverExits");
                         });

// F8 spools each job into the data folder with its PDF beside it, under the same name: the
// PDF that render-print makes of the spooled stream, byte for byte.
TEST(DefaultSpoolRun, KeepsEachRawJobAndItsPdfUnderTheSameName) {
  const TempFolder folder;
  ASSERT_EQ(RunHeadlessBinary("Enter Enter Enter Enter Enter \"abc\" F8 f Enter", folder / "data", folder / "end.png"),
            std::optional<int>(0));
  std::vector<fs::path> jobs;
  for (const auto& entry : fs::directory_iterator(folder / "data" / "PRINTS")) jobs.push_back(entry.path());
  std::sort(jobs.begin(), jobs.end());
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].extension(), ".pdf");
  EXPECT_EQ(jobs[1].extension(), ".prn");
  EXPECT_EQ(jobs[0].stem(), jobs[1].stem());

  const std::optional<std::string> rendered =
      RunCommand({KORVIDEX_BINARY_DIR "/korvidex", "render-print", jobs[1].string(), (folder / "again.pdf").string()}, {});
  ASSERT_TRUE(rendered.has_value());
  EXPECT_TRUE(ReadFileBytes(jobs[0]) == ReadFileBytes(folder / "again.pdf"));
  EXPECT_EQ(ReadFileText(jobs[0]).substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace korvidex::e2e
