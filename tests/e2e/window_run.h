#pragma once

// One key script run twice, on fresh data folders: by the command line headless, and in the
// real window with real X key events; then the window's picture, scaled back to the emulated
// screen, is compared with the headless screenshot.
//
//   XServer x;  if (!x.Start(error)) GTEST_SKIP() << error;
//   WindowAndHeadless run(x, script, "session");
//   EXPECT_TRUE(run.SameFinalScreen());
//   run.window_drive_a(), run.headless_drive_a()   // the files each run wrote
//
// The cursor blinks by real time in the window, so the picture is taken repeatedly: the
// headless run gives the screen in both blink phases (right after the last key, and 0.3 s
// later), and the window must show each of them within a bounded time. A screen that does
// not blink has one picture for both.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "e2e/x_session.h"

namespace korvidex::e2e {

class WindowAndHeadless {
 public:
  // How the window program starts: directly on a data folder of its own, or as `make run`
  // starts it (scripts/run-window with no options, so the data folder is the default one in
  // the X server's fresh home folder).
  enum class Launch { Direct, MakeRun };

  // `name` names the pictures written for review when they differ.
  WindowAndHeadless(const XServer& x, std::string_view script, std::string name, Launch launch = Launch::Direct);

  // Both blink phases of the headless run seen in the window; on failure the last window
  // picture and both references are written as NAME-*.ppm into the build's e2e-window folder.
  ::testing::AssertionResult SameFinalScreen() const { return result_; }

  std::filesystem::path window_drive_a() const { return window_data_ / "A"; }
  std::filesystem::path headless_drive_a() const {
    return std::filesystem::path(headless_.path()) / "data" / "A";
  }

 private:
  ::testing::AssertionResult Compare(const XServer& x, std::string_view script, Launch launch);

  std::string name_;
  TempDir window_, headless_;
  std::filesystem::path window_data_;
  ::testing::AssertionResult result_ = ::testing::AssertionFailure();
};

}  // namespace korvidex::e2e
