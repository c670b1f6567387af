/*
 * Checks how the first window gets its scale and position. One group turns GDK_SCALE text and an
 * Xft.dpi value into a whole desktop scale, another picks that dpi out of X resource text, and a
 * table then feeds work areas and desktop scales to PlaceFirstWindow and compares the window scale
 * and rectangle.
 */
#include "platform/sdl/first_window.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/test_support.h"

namespace korvidex {
namespace {

TEST(DesktopScale, GdkScaleWinsThenXftDpiInStepsOf96) {
  EXPECT_EQ(DesktopScale(nullptr, std::nullopt), 1);
  EXPECT_EQ(DesktopScale("2", std::nullopt), 2);
  EXPECT_EQ(DesktopScale("1", 192.0), 1) << "GDK_SCALE says 1 for the desktop";
  // The dpi is divided by 96 and rounded down, so 191 stays at 1 and 192 gives 2.
  EXPECT_EQ(DesktopScale(nullptr, 191.0), 1);
  EXPECT_EQ(DesktopScale(nullptr, 192.0), 2);
  EXPECT_EQ(DesktopScale(nullptr, 288.0), 3);
  // What is no whole number of 1 or more counts as not set.
  EXPECT_EQ(DesktopScale("0", 192.0), 2);
  EXPECT_EQ(DesktopScale("1.5", std::nullopt), 1);
  EXPECT_EQ(DesktopScale("", std::nullopt), 1);
}

TEST(XftDpiOfResources, ReadsItsLineAmongOthers) {
  EXPECT_EQ(XftDpiOfResources("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"), 192.0);
  EXPECT_EQ(XftDpiOfResources("Xft.dpi: 144.5"), 144.5);
  // The resource name must match whole: neither a longer name nor one with a leading asterisk
  // counts.
  EXPECT_EQ(XftDpiOfResources("Xft.dpis:\t192\n*Xft.dpi:\t192\n"), std::nullopt);
  EXPECT_EQ(XftDpiOfResources("Xft.dpi:\tmany\n"), std::nullopt);
  EXPECT_EQ(XftDpiOfResources(""), std::nullopt);
}

struct PlaceCase {
  const char* name;
  DesktopRect area;
  // Zero leaves the choice to PlaceFirstWindow.
  int requested_scale;
  int desktop_scale;
  int scale;
  DesktopRect rect;
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class PlaceFirstWindowTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceFirstWindowTest, FitsTheWorkAreaWithRoomForTheFrame) {
  const PlaceCase& c = GetParam();
  const FirstWindow window = PlaceFirstWindow(c.area, c.requested_scale, c.desktop_scale);
  EXPECT_EQ(window.scale, c.scale);
  EXPECT_EQ(window.rect.x, c.rect.x);
  EXPECT_EQ(window.rect.y, c.rect.y);
  EXPECT_EQ(window.rect.width, c.rect.width);
  EXPECT_EQ(window.rect.height, c.rect.height);
}

// Full HD shows the sums: scale 3 gives 960x720, x is (1920 - 960) / 2 = 480, and y is 194 rather
// than 180 because the title bar needs room above.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceFirstWindowTest,
    ::testing::Values(
        PlaceCase{"netbook", {0, 0, 1024, 600}, 0, 1, 2, {192, 74, 640, 480}},
        // A panel at the top: the work area starts below it.
        PlaceCase{"panel_above", {0, 27, 1366, 741}, 0, 1, 2, {363, 171, 640, 480}},
        PlaceCase{"full_hd", {0, 0, 1920, 1080}, 0, 1, 3, {480, 194, 960, 720}},
        PlaceCase{"twice_the_scale", {0, 0, 3840, 2160}, 0, 2, 6, {960, 388, 1920, 1440}},
        PlaceCase{"twice_on_a_small_screen", {0, 0, 1920, 1080}, 0, 2, 4, {320, 88, 1280, 960}},
        PlaceCase{"nothing_fits", {0, 0, 300, 200}, 0, 1, 1, {4, 32, 320, 240}},
        // A scale asked for is kept; the title bar stays on the screen, the rest may not.
        PlaceCase{"asked_too_large", {0, 0, 1024, 600}, 3, 1, 3, {32, 32, 960, 720}},
        PlaceCase{"second_monitor", {1920, 0, 1280, 1024}, 0, 1, 3, {2080, 166, 960, 720}}),
    ParamName());

}  // namespace
}  // namespace korvidex
