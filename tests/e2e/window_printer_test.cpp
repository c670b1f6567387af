// A print job that waits for a printer which takes nothing keeps the window alive: a close
// request still reaches the program, the second one ends it at once, and the printer command
// goes with it.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/x_session.h"
#include "support/test_support.h"

namespace korvidex::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(WindowPrinting, ClosingTheWindowWhileAJobWaitsForAStuckPrinterEndsTheProgramAndTheCommand) {
  if (!FindOnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  XServer x;
  std::string error;
  ASSERT_TRUE(x.Start(error)) << error;
  const TempDir folder;
  const fs::path pid_file = fs::path(folder.path()) / "printer-group";
  Child program;
  ASSERT_TRUE(program.Start({KORVIDEX_BINARY_DIR "/korvidex", "--data", folder.path() + "/data", "--printer",
                             "LPT1=|echo $$ > '" + pid_file.string() + "'; exec sleep 1000"},
                            x.env()));
  const std::optional<std::string> window = x.FocusWindow("KORVIDEX", program, error);
  ASSERT_TRUE(window) << error;
  const auto keys = XteForKeyScript("Enter Enter Enter Enter Enter \"abc\" F8 c Enter 8 Enter n Enter", error);
  ASSERT_TRUE(keys) << error;
  ASSERT_TRUE(x.SendKeys(*keys));
  // The job has started once the command runs.
  const auto deadline = Clock::now() + 5s;
  while (!fs::exists(pid_file) && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(fs::exists(pid_file)) << "the print job did not start";

  // The job runs from the moment its command starts until the printer's stall limit, and a
  // close the program has not yet answered counts as well: the two closes can come at once.
  const auto closing = Clock::now();
  ASSERT_TRUE(x.RequestClose(*window, error)) << error;
  ASSERT_TRUE(x.RequestClose(*window, error)) << error;
  EXPECT_EQ(program.Wait(5s), std::optional<int>(0)) << "the window did not close during the print";
  EXPECT_LT(Clock::now() - closing, 8s) << "the close waited for the printer's stall limit";

  const int group = std::atoi(ReadFileText(pid_file).c_str());
  ASSERT_GT(group, 1);
  bool gone = false;
  for (int attempt = 0; attempt < 200 && !gone; ++attempt) {
    gone = ::kill(-group, 0) == -1 && errno == ESRCH;
    if (!gone) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(gone) << "the printer command outlived the program";
}

}  // namespace
}  // namespace korvidex::e2e
