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
#include <fstream>
#include <optional>
#include <thread>

#include "core/drawing_store.h"
#include "core/screen.h"
#include "platform/host_file.h"
#include "platform/printer.h"
#include "program_run.h"
#include "recovery/recovery_folder.h"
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

// ---- A printer that is slow but working -------------------------------------------------

constexpr const char* kStartUp = "Enter Enter Enter Enter Enter \"abc\" ";
// The keys of kStartUp and "F8 f Enter": after them the fast job of 126 KB goes out.
constexpr int kKeysToAFastJob = 5 + 3 + 3;

size_t FileSize(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : static_cast<size_t>(size);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The slow reader as the target of --printer: 2 KB a second into `out`.
std::string SlowReaderCommand(const fs::path& out, const fs::path& pid_file) {
  return std::string("exec '") + KORVIDEX_SLOW_READER + "' 2048 '" + out.string() + "' '" + pid_file.string() + "'";
}

// A job that runs for more than two seconds shows how far it has come; Esc while the
// printer takes the last of it drops what is left: the editor is back at once, without a
// message, the reader is gone, and the status says the job was stopped. The keys come once
// the reader has taken 5 KB (two and a half seconds); the bound on the answer is far from the minute
// the job would take, and generous for a loaded machine.
TEST(SlowPrinterRun, EscWhileTheJobDrainsEndsItAtOnce) {
  ProgramRun run;
  const fs::path out = run.data() / "printed";
  const fs::path pid_file = run.data() / "printer-group";
  run.machine().printer.Map("LPT1", {PrinterTarget::Kind::Command, SlowReaderCommand(out, pid_file)});
  std::optional<std::chrono::steady_clock::time_point> released;
  std::string status_while_printing;
  run.host().HoldKeysAfter(kKeysToAFastJob, [&] {
    if (FileSize(out) < 5 * 1024) return false;
    if (!released) {
      released = std::chrono::steady_clock::now();
      status_while_printing = run.editor().status.published;
    }
    return true;
  });
  run.Run(std::string(kStartUp) + "F8 f Enter Esc Esc");
  ASSERT_TRUE(released.has_value());
  EXPECT_LT(SecondsSince(*released), 2.0) << "the job was not dropped at once";
  EXPECT_TRUE(status_while_printing.starts_with("Printing: ")) << status_while_printing;
  EXPECT_NE(status_while_printing.find(" KB of 124 KB sent"), std::string::npos) << status_while_printing;
  EXPECT_TRUE(GroupIsGone(pid_file));
  EXPECT_LT(FileSize(out), 20000u) << "what was buffered still went out";
  EXPECT_TRUE(run.host().messages.empty());
  EXPECT_TRUE(run.InEditor());
  EXPECT_NE(run.editor().status.published.find("Not printed: LPT1 (stopped)"), std::string::npos)
      << run.editor().status.published;
}

// An ending signal while a job waits for its printer ends the run at once, exit status
// 128 + 15, with the unsaved work in a recovery copy and the printer command gone.
TEST(SlowPrinterRun, SigtermWhileAJobWaitsEndsTheRunAtOnceWithARecoveryCopy) {
  const TempFolder folder;
  const fs::path data = folder / "data";
  const fs::path out = folder / "printed";
  const fs::path pid_file = folder / "printer-group";
  std::ofstream(folder / "print.keys") << kStartUp << "F8 f Enter";
  Child program;
  ASSERT_TRUE(program.Start({KORVIDEX_BINARY_DIR "/korvidex", "--headless", "--keys", (folder / "print.keys").string(),
                             "--data", data.string(), "--printer", "LPT1=|" + SlowReaderCommand(out, pid_file)},
                            {"PATH=/usr/bin:/bin"}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (FileSize(out) < 1024 && std::chrono::steady_clock::now() < deadline) ::usleep(10000);
  ASSERT_GE(FileSize(out), 1024u) << "the job did not reach the printer";
  const auto signalled = std::chrono::steady_clock::now();
  ::kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.Wait(std::chrono::seconds(10)), std::optional<int>(128 + SIGTERM));
  EXPECT_LT(SecondsSince(signalled), 3.0) << "the run waited for the printer";
  EXPECT_TRUE(GroupIsGone(pid_file));
  EXPECT_FALSE(ListRecoveryCopies(RecoveryFolder(data)).empty()) << "the unsaved work was not kept";
}

// A headless run that never waits (a long script of keys) notices an ending signal within a
// few keys, not at the end of its script.
TEST(EndingRun, ABusyHeadlessScriptEndsSoonAfterASignal) {
  const TempFolder folder;
  std::string script = "screenshot:" + (folder / "started.pgm").string() + " " + kStartUp;
  for (int key = 0; key < 400000; ++key) script += "Right Left ";
  std::ofstream(folder / "busy.keys") << script;
  Child program;
  ASSERT_TRUE(program.Start({KORVIDEX_BINARY_DIR "/korvidex", "--headless", "--keys", (folder / "busy.keys").string(),
                             "--data", (folder / "data").string()},
                            {"PATH=/usr/bin:/bin"}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(folder / "started.pgm") && std::chrono::steady_clock::now() < deadline) ::usleep(5000);
  ASSERT_TRUE(fs::exists(folder / "started.pgm")) << "the run did not start";
  const auto signalled = std::chrono::steady_clock::now();
  ::kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.Wait(std::chrono::seconds(30)), std::optional<int>(128 + SIGTERM));
  EXPECT_LT(SecondsSince(signalled), 1.0) << "the signal waited for the keys";
}

// ---- kill -9 while a spooled job's PDF is made ---------------------------------------------

std::vector<std::string> SpoolFiles(const fs::path& spool) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(spool, error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Killed at any moment of a printout into the default spool folder, a run leaves each raw
// job only with its PDF; what it left unfinished goes at the next start. The kills are spread
// over the time a whole run takes.
TEST(DefaultSpoolRun, AKilledRunLeavesARawJobOnlyWithItsPdfAndTheNextStartSweepsTheRest) {
  const TempFolder folder;
  const fs::path data = folder / "data";
  ASSERT_EQ(RunHeadlessBinary("Enter Enter Enter Enter Enter", data, folder / "first.png"), std::optional<int>(0));
  WriteFullDrawingFile(data / "A" / "KRV-ART.FUL");
  const std::string keys = "Enter Enter Enter Enter Enter F3 \"ful\" Enter F8 c Enter 8 Enter n Enter";
  std::ofstream(folder / "print.keys") << keys;
  const std::vector<std::string> command = {KORVIDEX_BINARY_DIR "/korvidex", "--headless", "--keys",
                                            (folder / "print.keys").string(), "--data", data.string()};
  const fs::path spool = data / "PRINTS";
  const auto whole = std::chrono::steady_clock::now();
  {
    Child program;
    ASSERT_TRUE(program.Start(command, {"PATH=/usr/bin:/bin"}));
    ASSERT_EQ(program.Wait(std::chrono::seconds(30)), std::optional<int>(0));
  }
  const double run_s = SecondsSince(whole);
  ASSERT_EQ(SpoolFiles(spool).size(), 2u);
  constexpr int kKills = 8;
  for (int kill = 1; kill <= kKills; ++kill) {
    Child program;
    ASSERT_TRUE(program.Start(command, {"PATH=/usr/bin:/bin"}));
    std::this_thread::sleep_for(std::chrono::duration<double>(run_s * kill / (kKills + 1)));
    ::kill(program.pid(), SIGKILL);
    program.Wait(std::chrono::seconds(10));
    // Files still being written (".korvidex-" temporaries, the reserved name among them) are
    // no raw jobs: they are what the next start sweeps.
    for (const std::string& name : SpoolFiles(spool)) {
      if (!name.ends_with(".prn") || name.starts_with(kHostTemporaryPrefix)) continue;
      const std::string pdf = name.substr(0, name.size() - 4) + ".pdf";
      EXPECT_TRUE(fs::exists(spool / pdf)) << name << " has no PDF after the kill at " << kill << "/" << kKills + 1;
    }
  }
  ASSERT_EQ(RunHeadlessBinary("Enter", data, folder / "last.png"), std::optional<int>(0));
  for (const std::string& name : SpoolFiles(spool)) {
    EXPECT_TRUE((name.ends_with(".prn") || name.ends_with(".pdf")) && !name.starts_with(kHostTemporaryPrefix))
        << name << " was left by a dead run";
  }
}

}  // namespace
}  // namespace korvidex::e2e
