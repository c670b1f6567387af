#include "e2e/window_run.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/program_run.h"
#include "support/test_support.h"

namespace korvidex::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::optional<RgbImage> ReadPng(const XServer& /*x*/, const fs::path& png) { return DecodePngFile(png.string()); }

// The files a run left in its data folder, by path below it. Only the drive folders and the
// spool folder are looked at: the window's screenshot key writes into the data folder itself.
// A spool file's name carries the time it was made; it is keyed by its port and its place
// among that port's files instead.
std::map<std::string, std::vector<uint8_t>> DataFiles(const fs::path& data) {
  std::map<std::string, std::vector<uint8_t>> files;
  std::error_code error;
  for (const char* folder : {"A", "B", "C", "D", "PRINTS"}) {
    const fs::path root = data / folder;
    if (!fs::is_directory(root, error)) continue;
    std::vector<fs::path> paths;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, error)) {
      if (entry.is_regular_file(error)) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    std::map<std::string, int> jobs_per_port;
    for (const fs::path& path : paths) {
      std::string key = fs::relative(path, data, error).string();
      if (std::string(folder) == "PRINTS") {
        const std::string name = path.filename().string();
        const std::string port = name.substr(0, name.find('-'));
        key = std::string("PRINTS/") + port + " job " + std::to_string(++jobs_per_port[port]);
      }
      files[key] = ReadFileBytes(path);
    }
  }
  return files;
}

}  // namespace

WindowAndHeadless::WindowAndHeadless(const XServer& x, std::string_view script, std::string name, Launch launch,
                                     Ending ending)
    : x_(x), name_(std::move(name)) {
  result_ = Start(script, launch, ending);
}

::testing::AssertionResult WindowAndHeadless::Start(std::string_view script, Launch launch, Ending ending) {
  if (window_.path().empty() || headless_.path().empty() || references_.path().empty()) {
    return ::testing::AssertionFailure() << "no temporary folder";
  }
  for (const char* tool : {"xte", "xdotool", "xwd", "pngtopnm"}) {
    if (!FindOnPath(tool)) {
      return ::testing::AssertionFailure() << tool << " is needed; scripts/install-deps installs it";
    }
  }
  const std::string binary = KORVIDEX_BINARY_DIR "/korvidex";
  if (access(binary.c_str(), X_OK) != 0) return ::testing::AssertionFailure() << binary << " is not built";
  std::string error;
  const std::optional<std::vector<std::string>> keys = XteForKeyScript(script, error);
  if (!keys) return ::testing::AssertionFailure() << "the script cannot be typed in a window: " << error;

  // The headless run whose files the window's are compared with.
  if (RunHeadlessBinary(script, headless_data(), fs::path(headless_.path()) / "final.png") != std::optional<int>(0)) {
    return ::testing::AssertionFailure() << "the headless run failed";
  }

  // Scale 4 makes the 4:3 picture 1280 x 960, in which every emulated pixel of both screen
  // modes keeps its own colour at its centre. The first size `make run` gives (960 x 720)
  // keeps it for the 320 x 200 screen only.
  std::vector<std::string> argv = {binary, "--data", window_.path() + "/data", "--scale", "4"};
  window_data_ = fs::path(window_.path()) / "data";
  if (launch == Launch::MakeRun) {
    argv = {"bash", KORVIDEX_TEST_DIR "/../../scripts/run-window", binary};
    window_data_ = fs::path(x_.home()) / ".local" / "share" / "korvidex";
  }
  if (!program_.Start(argv, x_.env())) return ::testing::AssertionFailure() << "the program could not be started";
  window_id_ = x_.FocusWindow("KORVIDEX", program_, error);
  if (!window_id_) return ::testing::AssertionFailure() << error;
  if (!x_.SendKeys(*keys)) return ::testing::AssertionFailure() << "xte failed";

  if (ending == Ending::ProgramEnds) {
    const std::optional<int> status = program_.Wait(15s);
    if (!status) return ::testing::AssertionFailure() << "the program did not end in the window";
    if (*status != 0) return ::testing::AssertionFailure() << "the program ended with status " << *status;
    return ::testing::AssertionSuccess();
  }
  return Compare(script, name_);
}

::testing::AssertionResult WindowAndHeadless::ShowsHeadlessScreenOf(std::string_view script) {
  if (!window_id_) return ::testing::AssertionFailure() << "no window";
  return Compare(script, name_ + "-" + std::to_string(comparisons_));
}

::testing::AssertionResult WindowAndHeadless::Compare(std::string_view script, const std::string& name) {
  // The references: the screen right after the last key (the cursor's on phase) and 0.3 s
  // later (its off phase), each from a fresh data folder.
  const fs::path folder = fs::path(references_.path()) / std::to_string(comparisons_++);
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  const fs::path on_png = folder / "on.png", off_png = folder / "off.png";
  if (RunHeadlessBinary(script, folder / "data-on", on_png) != std::optional<int>(0) ||
      RunHeadlessBinary(std::string(script) + "\nwait:0.3\n", folder / "data-off", off_png) != std::optional<int>(0)) {
    return ::testing::AssertionFailure() << "the headless reference run failed";
  }
  const std::optional<RgbImage> on = ReadPng(x_, on_png), off = ReadPng(x_, off_png);
  if (!on || !off) return ::testing::AssertionFailure() << "no headless screenshot";
  headless_on_ = on;

  // The keys take a moment to arrive and be handled (a picture taken before the last one
  // is could show the screen before it); the blink phases come and go by the clock. Look
  // until both phases have shown.
  std::this_thread::sleep_for(200ms);
  bool seen_on = false, seen_off = SameImage(*on, *off);
  std::optional<RgbImage> last;
  const auto deadline = Clock::now() + 15s;
  while (!(seen_on && seen_off) && Clock::now() < deadline) {
    if (!program_.Running()) return ::testing::AssertionFailure() << "the program ended in the window";
    const std::optional<RgbImage> shot = x_.Capture(*window_id_);
    if (shot) {
      last = ScaleBack(*shot, on->width, on->height);
      if (SameImage(*on, *last)) {
        seen_on = true;
        matching_window_ = shot;
      }
      seen_off = seen_off || SameImage(*off, *last);
    }
    std::this_thread::sleep_for(20ms);
  }
  if (seen_on && seen_off) return ::testing::AssertionSuccess();

  const fs::path review = fs::path(KORVIDEX_BINARY_DIR) / "e2e-window";
  fs::create_directories(review, ignored);
  WritePpm(review / (name + "-headless-on.ppm"), *on);
  WritePpm(review / (name + "-headless-off.ppm"), *off);
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "the window never showed the headless screen";
  if (!seen_on) failure << " in the cursor's on phase";
  if (!seen_off) failure << (seen_on ? "" : " nor") << " in its off phase";
  if (!last) return failure << "; no window picture could be taken";
  WritePpm(review / (name + "-window.ppm"), *last);
  return failure << "; last picture against the on phase: " << SameImage(*on, *last).message() << "; pictures in "
                 << review.string();
}

::testing::AssertionResult WindowAndHeadless::SameFiles() const {
  const auto window = DataFiles(window_data_), headless = DataFiles(headless_data());
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  bool same = true;
  for (const auto& [path, bytes] : headless) {
    const auto found = window.find(path);
    if (found == window.end()) {
      failure << path << " is missing in the window's data folder; ";
      same = false;
    } else if (found->second != bytes) {
      const auto differ = std::mismatch(bytes.begin(), bytes.end(), found->second.begin(), found->second.end());
      failure << path << " differs from byte " << (differ.first - bytes.begin()) << " (" << found->second.size()
              << " bytes in the window's, " << bytes.size() << " in the headless run's); ";
      same = false;
    }
  }
  for (const auto& [path, bytes] : window) {
    if (headless.count(path) == 0) {
      failure << path << " was written in the window only; ";
      same = false;
    }
  }
  if (headless.empty()) return ::testing::AssertionFailure() << "the headless run left no files";
  return same ? ::testing::AssertionSuccess() : failure;
}

}  // namespace korvidex::e2e
