#include "e2e/window_run.h"

#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>

#include "e2e/program_run.h"

namespace korvidex::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::optional<RgbImage> ReadPng(const XServer& x, const fs::path& png) {
  const std::optional<std::string> ppm = x.Run({"pngtopnm", png.string()});
  if (!ppm) return std::nullopt;
  return ParsePpm(*ppm);
}

}  // namespace

WindowAndHeadless::WindowAndHeadless(const XServer& x, std::string_view script, std::string name, Launch launch)
    : name_(std::move(name)) {
  result_ = Compare(x, script, launch);
}

::testing::AssertionResult WindowAndHeadless::Compare(const XServer& x, std::string_view script, Launch launch) {
  if (window_.path().empty() || headless_.path().empty()) return ::testing::AssertionFailure() << "no temporary folder";
  for (const char* tool : {"xte", "xdotool", "xwd", "pngtopnm"}) {
    if (!FindOnPath(tool)) {
      return ::testing::AssertionFailure() << tool << " is needed; scripts/install-deps installs it";
    }
  }
  const std::string program = KORVIDEX_BINARY_DIR "/korvidex";
  if (access(program.c_str(), X_OK) != 0) return ::testing::AssertionFailure() << program << " is not built";
  std::string error;
  const std::optional<std::vector<std::string>> keys = XteForKeyScript(script, error);
  if (!keys) return ::testing::AssertionFailure() << "the script cannot be typed in a window: " << error;

  // The headless references: the screen right after the last key (the cursor's on phase)
  // and 0.3 s later (its off phase), each from a fresh data folder.
  const fs::path headless(headless_.path());
  const fs::path on_png = headless / "on.png", off_png = headless / "off.png";
  if (RunHeadlessBinary(script, headless / "data", on_png) != std::optional<int>(0) ||
      RunHeadlessBinary(std::string(script) + "\nwait:0.3\n", headless / "data-off", off_png) !=
          std::optional<int>(0)) {
    return ::testing::AssertionFailure() << "the headless run failed";
  }
  const std::optional<RgbImage> on = ReadPng(x, on_png), off = ReadPng(x, off_png);
  if (!on || !off) return ::testing::AssertionFailure() << "no headless screenshot";

  // Scale 4 makes the 4:3 picture 1280 x 960, in which every emulated pixel of both screen
  // modes keeps its own colour at its centre. The first size `make run` gives (960 x 720)
  // keeps it for the 320 x 200 screen only.
  std::vector<std::string> argv = {program, "--data", window_.path() + "/data", "--scale", "4"};
  window_data_ = fs::path(window_.path()) / "data";
  if (launch == Launch::MakeRun) {
    argv = {"bash", KORVIDEX_TEST_DIR "/../../scripts/run-window", program};
    window_data_ = fs::path(x.home()) / ".local" / "share" / "korvidex";
  }
  Child korvidex;
  if (!korvidex.Start(argv, x.env())) {
    return ::testing::AssertionFailure() << "the program could not be started";
  }
  const std::optional<std::string> window = x.FocusWindow("KORVIDEX", korvidex, error);
  if (!window) return ::testing::AssertionFailure() << error;
  if (!x.SendKeys(*keys)) return ::testing::AssertionFailure() << "xte failed";

  // The keys take a moment to arrive and be handled (a picture taken before the last one
  // is could show the screen before it); the blink phases come and go by the clock. Look
  // until both phases have shown.
  std::this_thread::sleep_for(200ms);
  bool seen_on = false, seen_off = SameImage(*on, *off);
  std::optional<RgbImage> last;
  const auto deadline = Clock::now() + 15s;
  while (!(seen_on && seen_off) && Clock::now() < deadline) {
    if (!korvidex.Running()) return ::testing::AssertionFailure() << "the program ended in the window";
    const std::optional<RgbImage> shot = x.Capture(*window);
    if (shot) {
      last = ScaleBack(*shot, on->width, on->height);
      seen_on = seen_on || SameImage(*on, *last);
      seen_off = seen_off || SameImage(*off, *last);
    }
    std::this_thread::sleep_for(20ms);
  }
  if (seen_on && seen_off) return ::testing::AssertionSuccess();

  const fs::path review = fs::path(KORVIDEX_BINARY_DIR) / "e2e-window";
  std::error_code ignored;
  fs::create_directories(review, ignored);
  WritePpm(review / (name_ + "-headless-on.ppm"), *on);
  WritePpm(review / (name_ + "-headless-off.ppm"), *off);
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "the window never showed the headless screen";
  if (!seen_on) failure << " in the cursor's on phase";
  if (!seen_off) failure << (seen_on ? "" : " nor") << " in its off phase";
  if (!last) return failure << "; no window picture could be taken";
  WritePpm(review / (name_ + "-window.ppm"), *last);
  return failure << "; last picture against the on phase: " << SameImage(*on, *last).message() << "; pictures in "
                 << review.string();
}

}  // namespace korvidex::e2e
