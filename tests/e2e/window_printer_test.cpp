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
#include <memory>
#include <thread>
#include <vector>

#include "e2e/program_run.h"
#include "platform/host_file.h"
#include "print/print_stream.h"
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

// What the spool folder holds while a job is printed into it.
struct SpoolState {
  size_t stream_bytes = 0;  // of the raw job, written so far
  bool finished = false;    // a finished .pdf or .prn is there
  bool empty = true;
};

SpoolState LookAtSpool(const fs::path& spool) {
  SpoolState state;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(spool, error)) {
    const std::string name = entry.path().filename().string();
    state.empty = false;
    if (!name.starts_with(kHostTemporaryPrefix)) {
      state.finished = state.finished || name.ends_with(".pdf") || name.ends_with(".prn");
    } else if (name.ends_with(".prn")) {
      state.stream_bytes = static_cast<size_t>(fs::file_size(entry.path(), error));
    }
  }
  return state;
}

// The PDF of a long printout is made while the window goes on reading its keys: Esc sent
// 20 ms after the job's stream is all written ends the job before the PDF is complete. Nominally the key is answered within a frame; the bound asserted is
// generous for a loaded machine, and a machine so fast that the PDF is done before the key
// arrives shows nothing and is skipped.
TEST(WindowPrinting, EscWhileThePdfIsMadeIsAnsweredAtOnceAndEndsTheJob) {
  if (!FindOnPath("Xvfb") || !FindOnPath("xte")) GTEST_SKIP() << "Xvfb or xte is not installed";
  const TempDir folder;
  const fs::path data = fs::path(folder.path()) / "data";
  ASSERT_EQ(RunHeadlessBinary("Enter Enter Enter Enter Enter", data, fs::path(folder.path()) / "first.png"),
            std::optional<int>(0));
  WriteFullDrawingFile(data / "A" / "KRV-ART.FUL");
  XServer x;
  std::string error;
  ASSERT_TRUE(x.Start(error)) << error;
  Child program;
  ASSERT_TRUE(program.Start({KORVIDEX_BINARY_DIR "/korvidex", "--data", data.string()}, x.env()));
  const std::optional<std::string> window = x.FocusWindow("KORVIDEX", program, error);
  ASSERT_TRUE(window) << error;
  const auto keys = XteForKeyScript("Enter Enter Enter Enter Enter F3 \"ful\" Enter F8 c Enter 8 Enter n Enter", error);
  const auto esc = XteForKeyScript("Esc", error);
  ASSERT_TRUE(keys && esc) << error;
  ASSERT_TRUE(x.SendKeys(*keys));
  // A corrected printout's length does not depend on what the drawing holds.
  const auto glyphs = std::make_unique<GlyphSets>();
  const auto blank = std::make_unique<CellGrid>();
  const size_t stream_bytes =
      BuildPrintStream(*glyphs, *blank, kLargeColumnLimit, Settings{}, {PrintQuality::Corrected, 8, Polarity::Negative}).size();
  const fs::path spool = data / "PRINTS";
  auto deadline = Clock::now() + 20s;
  SpoolState state;
  while ((state = LookAtSpool(spool)).stream_bytes < stream_bytes && !state.finished && Clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(state.stream_bytes == stream_bytes || state.finished) << "the print job did not reach its PDF";
  if (state.finished) GTEST_SKIP() << "the PDF was made before it could be looked at";
  std::this_thread::sleep_for(20ms);
  const auto sent = Clock::now();
  ASSERT_TRUE(x.SendKeys(*esc));
  deadline = Clock::now() + 10s;
  while (!(state = LookAtSpool(spool)).empty && !state.finished && Clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  const auto answered = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
  if (state.finished) GTEST_SKIP() << "the PDF was complete before the key arrived";
  RecordProperty("esc_answered_ms", static_cast<int>(answered.count()));
  EXPECT_TRUE(state.empty) << "the job was not ended";
  EXPECT_LT(answered, 1s) << "the key waited for the PDF";
}

}  // namespace
}  // namespace korvidex::e2e
