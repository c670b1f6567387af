#pragma once

// One key script run twice, on fresh data folders: by the command line headless, and in the
// real window with real X key events; then the window's picture, scaled back to the emulated
// screen, is compared with the headless screenshot, and the files each run wrote are compared
// byte for byte.
//
//   XServer x;  if (!x.Start(error)) GTEST_SKIP() << error;
//   WindowAndHeadless run(x, script, "session");
//   EXPECT_TRUE(run.SameFinalScreen());
//   EXPECT_TRUE(run.SameFiles());
//
// The window program stays open until the object goes, so a test can go on working the window
// (resize it, send more keys, ask it to close) and compare again with `ShowsHeadlessScreenOf`.
// A script that ends the program is run with `Ending::ProgramEnds`: the window run must then
// end by itself with status 0, and only the files are compared.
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
  // Whether the script leaves the program waiting for a key or ends it.
  enum class Ending { Waits, ProgramEnds };

  // `name` names the pictures written for review when they differ.
  WindowAndHeadless(const XServer& x, std::string_view script, std::string name, Launch launch = Launch::Direct,
                    Ending ending = Ending::Waits);

  // Both blink phases of the headless run seen in the window; on failure the last window
  // picture and both references are written as NAME-*.ppm into the build's e2e-window folder.
  ::testing::AssertionResult SameFinalScreen() const { return result_; }
  // Every file under both data folders' drives and spool folder, byte for byte. Spool files
  // are named by the time they were made, so they are compared in the order of their names.
  ::testing::AssertionResult SameFiles() const;

  // The window compared now with a headless run of `script` from start-up (on fresh data
  // folders), in both blink phases; for steps taken in the window after the first script.
  ::testing::AssertionResult ShowsHeadlessScreenOf(std::string_view script);

  // The window's raw picture that last showed the headless screen in the cursor's on phase,
  // and that screen (emulated size); for checks of how the window shows it.
  const std::optional<RgbImage>& matching_window_picture() const { return matching_window_; }
  const std::optional<RgbImage>& headless_screen() const { return headless_on_; }

  const std::optional<std::string>& window() const { return window_id_; }
  Child& program() { return program_; }
  std::filesystem::path window_data() const { return window_data_; }
  std::filesystem::path window_drive_a() const { return window_data_ / "A"; }
  std::filesystem::path headless_drive_a() const { return headless_data() / "A"; }

 private:
  std::filesystem::path headless_data() const { return std::filesystem::path(headless_.path()) / "data"; }
  ::testing::AssertionResult Start(std::string_view script, Launch launch, Ending ending);
  ::testing::AssertionResult Compare(std::string_view script, const std::string& name);

  const XServer& x_;
  std::string name_;
  TempDir window_, headless_, references_;
  std::filesystem::path window_data_;
  Child program_;
  std::optional<std::string> window_id_;
  std::optional<RgbImage> matching_window_, headless_on_;
  int comparisons_ = 0;
  ::testing::AssertionResult result_ = ::testing::AssertionFailure();
};

}  // namespace korvidex::e2e
