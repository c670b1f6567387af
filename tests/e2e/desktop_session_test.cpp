// What a desktop user expects of the window: it can be resized and switched to fullscreen and
// keeps the 4:3 picture with sharp pixels; F12 writes a 4:3 PNG of the screen into the data
// folder; Ctrl+F12 lets right Shift and the arrows stand in for the keypad; closing the window
// starts the program's own exit questions, and only a second close while they are up ends it;
// a display that goes away ends the run through the program's normal end.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/window_run.h"
#include "e2e/x_session.h"
#include "support/test_support.h"

namespace korvidex::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The editor with an unsaved drawing: three letters typed.
const std::string kEditing = "Enter Enter Enter Enter Enter \"abc\"";

// The window's size on the X server, once it is (w, h), within a bounded wait.
bool WaitForWindowSize(const XServer& x, const std::string& window, int w, int h) {
  const auto deadline = Clock::now() + 5s;
  while (Clock::now() < deadline) {
    const std::optional<RgbImage> shot = x.Capture(window);
    if (shot && shot->width == w && shot->height == h) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

class DesktopSession : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!FindOnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(x.Start(error)) << error;
  }
  XServer x;
};

TEST_F(DesktopSession, ResizedWindowKeepsTheFourToThreePictureWithSharpPixels) {
  WindowAndHeadless run(x, kEditing, "resize");
  ASSERT_TRUE(run.SameFinalScreen());
  const std::string window = *run.window();
  // At the screen's corner, so that the tallest size still fits on the X server's screen.
  ASSERT_TRUE(x.Run({"xdotool", "windowmove", window, "0", "0"}));

  // Wider than 4:3, then taller: the picture is letterboxed either way.
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{1400, 800}, Size{900, 1100}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    ASSERT_TRUE(x.Run({"xdotool", "windowsize", window, std::to_string(size.w), std::to_string(size.h)}));
    ASSERT_TRUE(WaitForWindowSize(x, window, size.w, size.h));
    ASSERT_TRUE(run.ShowsHeadlessScreenOf(kEditing));
    const RgbImage& picture = *run.matching_window_picture();
    EXPECT_EQ(picture.width, size.w);
    EXPECT_EQ(picture.height, size.h);
    EXPECT_TRUE(ShowsSharply(picture, *run.headless_screen()));
  }
}

TEST_F(DesktopSession, FullscreenAndBackKeepThePictureSharp) {
  // Only a window manager makes a window fullscreen; without one the window keeps its size.
  std::string error;
  ASSERT_TRUE(x.StartWindowManager(error)) << error;
  WindowAndHeadless run(x, kEditing, "fullscreen");
  ASSERT_TRUE(run.SameFinalScreen());
  const std::string window = *run.window();

  // F11 is the window's key: the program never sees it, and the screen stays as it was.
  ASSERT_TRUE(x.Run({"xte", "key F11"}));
  ASSERT_TRUE(WaitForWindowSize(x, window, 1600, 1200)) << "the window did not fill the X server's screen";
  ASSERT_TRUE(run.ShowsHeadlessScreenOf(kEditing));
  EXPECT_TRUE(ShowsSharply(*run.matching_window_picture(), *run.headless_screen()));

  ASSERT_TRUE(x.Run({"xte", "key F11"}));
  ASSERT_TRUE(WaitForWindowSize(x, window, 1280, 960)) << "the window did not get its size back";
  ASSERT_TRUE(run.ShowsHeadlessScreenOf(kEditing));
  EXPECT_TRUE(ShowsSharply(*run.matching_window_picture(), *run.headless_screen()));
}

TEST_F(DesktopSession, ScreenshotKeyWritesAFourToThreePngOfTheScreenIntoTheDataFolder) {
  // The help screen does not blink, so the screenshot has one possible picture; and any key
  // that reached the program would close it.
  const std::string help = kEditing + " F1";
  WindowAndHeadless run(x, help, "screenshot");
  ASSERT_TRUE(run.SameFinalScreen());

  ASSERT_TRUE(x.Run({"xte", "key F12"}));
  std::vector<fs::path> shots;
  const auto deadline = Clock::now() + 5s;
  while (shots.empty() && Clock::now() < deadline) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(run.window_data(), error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("korvidex-", 0) == 0 && entry.path().extension() == ".png") shots.push_back(entry.path());
    }
    std::this_thread::sleep_for(50ms);
  }
  // The picture is written under a hidden name and takes its own only once complete.
  ASSERT_EQ(shots.size(), 1u) << "no screenshot in " << run.window_data();
  const std::optional<RgbImage> png = DecodePngFile(shots[0].string());
  ASSERT_TRUE(png) << "not a PNG";
  EXPECT_EQ(png->width * 3, png->height * 4) << png->width << "x" << png->height;
  const RgbImage& screen = *run.headless_screen();
  EXPECT_TRUE(SameImage(screen, ScaleBack(*png, screen.width, screen.height)));
  EXPECT_TRUE(run.ShowsHeadlessScreenOf(help)) << "F12 reached the program as a key";
}

TEST_F(DesktopSession, WithoutAKeypadCtrlF12MakesRightShiftAndTheArrowsDrawTheKeypadLine) {
  // A first line piece placed from the palette; the line then goes on with the keypad.
  const std::string placed = "Enter Enter Enter Enter Enter Down Down Tab PgDn Enter";
  WindowAndHeadless run(x, placed, "arrows-as-keypad");
  ASSERT_TRUE(run.SameFinalScreen());

  // Right Shift with the grey arrows, as on a keyboard that has no keypad: right, right,
  // right, then down twice, the turn included.
  std::vector<std::string> keys = {"keydown Control_L", "key F12", "keyup Control_L", "usleep 30000"};
  for (const char* arrow : {"Right", "Right", "Right", "Down", "Down"}) {
    keys.insert(keys.end(), {"keydown Shift_R", std::string("key ") + arrow, "keyup Shift_R", "usleep 30000"});
  }
  ASSERT_TRUE(x.SendKeys(keys));

  EXPECT_TRUE(run.ShowsHeadlessScreenOf(placed + " RShift+KP6 RShift+KP6 RShift+KP6 RShift+KP2 RShift+KP2"));
}

TEST_F(DesktopSession, FirstCloseRequestAsksTheExitQuestionsAndTheSecondQuits) {
  WindowAndHeadless run(x, kEditing, "close");
  ASSERT_TRUE(run.SameFinalScreen());
  std::string error;

  ASSERT_TRUE(x.RequestClose(*run.window(), error)) << error;
  EXPECT_TRUE(run.ShowsHeadlessScreenOf(kEditing + " F10")) << "the first close did not start the exit questions";
  ASSERT_TRUE(run.program().Running());

  ASSERT_TRUE(x.RequestClose(*run.window(), error)) << error;
  EXPECT_EQ(run.program().Wait(5s), std::optional<int>(0));
  EXPECT_TRUE(run.SameFiles());
}

TEST_F(DesktopSession, ACloseAfterNoAtTheExitQuestionAsksAgainAndOnlyTheCloseAfterThatQuits) {
  WindowAndHeadless run(x, kEditing, "close-after-no");
  ASSERT_TRUE(run.SameFinalScreen());
  std::string error;

  ASSERT_TRUE(x.RequestClose(*run.window(), error)) << error;
  ASSERT_TRUE(run.ShowsHeadlessScreenOf(kEditing + " F10"));
  const std::optional<std::vector<std::string>> no = XteForKeyScript("n Enter", error);
  ASSERT_TRUE(no) << error;
  ASSERT_TRUE(x.SendKeys(*no));
  ASSERT_TRUE(run.ShowsHeadlessScreenOf(kEditing + " F10 n Enter"));

  ASSERT_TRUE(x.RequestClose(*run.window(), error)) << error;
  EXPECT_TRUE(run.ShowsHeadlessScreenOf(kEditing + " F10 n Enter F10")) << "the close did not ask again";
  ASSERT_TRUE(run.program().Running()) << "a close after \"n\" dropped the work";

  ASSERT_TRUE(x.RequestClose(*run.window(), error)) << error;
  EXPECT_EQ(run.program().Wait(5s), std::optional<int>(0));
}

// How a display goes away under a running window program.
struct DisplayLoss {
  const char* what;
  std::vector<std::string> command;  // run in the X server, with the window's id last; none: the server ends
};

void PrintTo(const DisplayLoss& c, std::ostream* os) { *os << c.what; }

class DesktopDisplayLoss : public DesktopSession, public ::testing::WithParamInterface<DisplayLoss> {};

TEST_P(DesktopDisplayLoss, EndsTheRunNormallyInsteadOfDyingInTheXLibrary) {
  WindowAndHeadless run(x, kEditing, std::string("display-lost-") + GetParam().what);
  ASSERT_TRUE(run.SameFinalScreen());

  if (GetParam().command.empty()) {
    x.Stop();
  } else {
    std::vector<std::string> command = GetParam().command;
    command.push_back(*run.window());
    ASSERT_TRUE(x.Run(command));
  }
  EXPECT_EQ(run.program().Wait(5s), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(Ways, DesktopDisplayLoss,
                         ::testing::Values(DisplayLoss{"ServerEnds", {}},
                                           DisplayLoss{"ClientKilled", {"xdotool", "windowkill"}},
                                           DisplayLoss{"WindowDestroyed", {"xdotool", "windowclose"}}),
                         ParamName());

TEST_F(DesktopSession, FirstCloseRequestInBitmapModeLeavesItAndAsksTheExitQuestions) {
  WindowAndHeadless run(x, kEditing + " Ctrl+B Ctrl+L", "close-bitmap");
  ASSERT_TRUE(run.SameFinalScreen());
  std::string error;

  ASSERT_TRUE(x.RequestClose(*run.window(), error)) << error;
  EXPECT_TRUE(run.ShowsHeadlessScreenOf(kEditing + " Ctrl+B Ctrl+L Esc Esc F10"))
      << "the first close did not bring the line submode back to the exit questions";
  ASSERT_TRUE(run.program().Running());
}

}  // namespace
}  // namespace korvidex::e2e
