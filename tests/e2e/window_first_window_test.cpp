// The first window on screens of several sizes and desktop scales: the largest whole scale
// that fits, never off the screen; and the title while NumLock is on.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/x_session.h"
#include "support/test_support.h"

namespace korvidex::e2e {
namespace {

using namespace std::chrono_literals;

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// A number that xwininfo gives after `label`.
std::optional<int> Field(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return std::nullopt;
  return std::stoi(text.substr(at + label.size()));
}

// The window's place once it is shown.
std::optional<Geometry> ShownGeometry(const XServer& x, const std::string& window) {
  const auto deadline = Clock::now() + 10s;
  while (Clock::now() < deadline) {
    const std::optional<std::string> info = x.Run({"xwininfo", "-id", window});
    if (info && info->find("Map State: IsViewable") != std::string::npos) {
      const auto left = Field(*info, "Absolute upper-left X:");
      const auto top = Field(*info, "Absolute upper-left Y:");
      const auto width = Field(*info, "Width:");
      const auto height = Field(*info, "Height:");
      if (left && top && width && height) return Geometry{*left, *top, *width, *height};
    }
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

struct FirstWindowCase {
  const char* name;
  int screen_width, screen_height;
  const char* environment;  // one more variable for the program, or ""
  const char* resources;    // the X resources of the display, or ""
  int width, height;        // the window's expected size
};

void PrintTo(const FirstWindowCase& c, std::ostream* out) { *out << c.name; }

class FirstWindow : public ::testing::TestWithParam<FirstWindowCase> {};

TEST_P(FirstWindow, TakesTheLargestScaleThatFitsAndLiesWhollyOnTheScreen) {
  const FirstWindowCase& c = GetParam();
  XServer x;
  std::string error;
  if (!x.Start(error, c.screen_width, c.screen_height)) GTEST_SKIP() << error;
  ASSERT_TRUE(FindOnPath("xdotool") && FindOnPath("xwininfo") && FindOnPath("xprop"))
      << "xdotool and x11-utils are needed; scripts/install-deps installs them";
  // An X server without clients forgets its root window's properties: a client that stays
  // keeps the resources there until the program has read them.
  Child keeps_resources;
  if (*c.resources != '\0') {
    ASSERT_TRUE(keeps_resources.Start({"xprop", "-root", "-spy"}, x.env()));
    const auto deadline = Clock::now() + 5s;
    std::optional<std::string> set;
    do {
      x.Run({"xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", c.resources});
      set = x.Run({"xprop", "-root", "RESOURCE_MANAGER"});
    } while ((!set || set->find("Xft.dpi") == std::string::npos) && Clock::now() < deadline);
    ASSERT_NE(set->find("Xft.dpi"), std::string::npos) << "the resources could not be set";
  }
  std::vector<std::string> env = x.env();
  if (*c.environment != '\0') env.push_back(c.environment);
  Child program;
  ASSERT_TRUE(program.Start({KORVIDEX_BINARY_DIR "/korvidex", "--data", x.home() + "/data"}, env));
  const std::optional<std::string> window = x.FocusWindow("KORVIDEX", program, error);
  ASSERT_TRUE(window) << error;
  const std::optional<Geometry> shown = ShownGeometry(x, *window);
  ASSERT_TRUE(shown) << "the window was not shown";
  EXPECT_EQ(shown->width, c.width);
  EXPECT_EQ(shown->height, c.height);
  EXPECT_GE(shown->x, 0);
  EXPECT_GE(shown->y, 0);
  EXPECT_LE(shown->x + shown->width, c.screen_width);
  EXPECT_LE(shown->y + shown->height, c.screen_height);
}

INSTANTIATE_TEST_SUITE_P(
    WindowScreens, FirstWindow,
    ::testing::Values(
        // Three times the screen (960 x 720) would stand 60 pixels above the screen's top.
        FirstWindowCase{"Netbook1024x600", 1024, 600, "", "", 640, 480},
        FirstWindowCase{"Desktop1600x1200", 1600, 1200, "", "", 960, 720},
        FirstWindowCase{"GdkScale2", 2560, 1600, "GDK_SCALE=2", "", 1920, 1440},
        FirstWindowCase{"XftDpi192", 2560, 1600, "", "Xft.dpi:\t192\n", 1920, 1440},
        // A desktop of twice the scale on a screen too small for six times.
        FirstWindowCase{"GdkScale2OnASmallScreen", 1920, 1080, "GDK_SCALE=2", "", 1280, 960}),
    ParamName());

TEST(WindowTitle, SaysWhileNumLockIsOnThatTheKeypadTypesDigits) {
  XServer x;
  std::string error;
  if (!x.Start(error)) GTEST_SKIP() << error;
  ASSERT_TRUE(FindOnPath("xte") && FindOnPath("xdotool")) << "xte and xdotool are needed";
  Child program;
  ASSERT_TRUE(program.Start({KORVIDEX_BINARY_DIR "/korvidex", "--data", x.home() + "/data"}, x.env()));
  const std::optional<std::string> window = x.FocusWindow("KORVIDEX", program, error);
  ASSERT_TRUE(window) << error;
  const auto title_says = [&](bool on) {
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
      const std::optional<std::string> title = x.Run({"xdotool", "getwindowname", *window});
      if (title && (title->find("NumLock is on: the keypad types digits") != std::string::npos) == on) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  EXPECT_TRUE(title_says(false));
  ASSERT_TRUE(x.SendKeys({"key Num_Lock"}));
  EXPECT_TRUE(title_says(true)) << "NumLock on";
  ASSERT_TRUE(x.SendKeys({"key Num_Lock"}));
  EXPECT_TRUE(title_says(false)) << "NumLock off again";
}

}  // namespace
}  // namespace korvidex::e2e
