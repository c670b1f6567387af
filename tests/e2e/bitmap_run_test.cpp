// Bitmap drawing through the command line: `korvidex --headless --keys ... --screenshot`
// with a PGM of attribute values, checked pixel by pixel. Fills of every tile inside a drawn
// rectangle, the undo of the last fill, freehand strokes and lines, circles and arcs
// computed from their rule, and rectangles drawn in every direction.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "e2e/program_run.h"
#include "support/test_support.h"

namespace korvidex::e2e {
namespace {

namespace fs = std::filesystem;
using Point = std::pair<int, int>;  // (x, y)

// Start-up with Enter at every question and the bitmap mode with its cross on the cursor's
// cell (18, 11), the pixel cursor at (144, 88).
constexpr const char* kIntoBitmapMode = "Enter Enter Enter Enter Enter Ctrl+B ";

std::string Repeat(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key + " ";
  return keys;
}

// A command-line run with a fresh data folder; the screen it ends on, or a failure.
class BinaryRun {
 public:
  // Where a `screenshot:` step of the script may write.
  fs::path Shot(const char* name) const { return folder_ / name; }

  ::testing::AssertionResult Run(const std::string& script) {
    const std::optional<int> status = RunHeadlessBinary(script, folder_ / "data", folder_ / "final.pgm");
    if (status != 0) return ::testing::AssertionFailure() << "exit status " << (status ? *status : -1);
    screen_ = ReadPgm(folder_ / "final.pgm");
    if (!screen_ || screen_->width != 320) return ::testing::AssertionFailure() << "no 320 x 200 screenshot";
    return ::testing::AssertionSuccess();
  }
  const AttributeImage& screen() const { return *screen_; }

 private:
  TempFolder folder_;
  std::optional<AttributeImage> screen_;
};

std::set<Point> LitIn(const AttributeImage& image, int x1, int y1, int x2, int y2) {
  std::set<Point> lit;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (image.At(x, y) != 0) lit.insert({x, y});
    }
  }
  return lit;
}

// The outline of the rectangle with these corners, given in any order.
std::set<Point> Outline(Point a, Point b) {
  const auto [left, right] = std::minmax(a.first, b.first);
  const auto [top, bottom] = std::minmax(a.second, b.second);
  std::set<Point> outline;
  for (int x = left; x <= right; ++x) outline.insert({x, top}), outline.insert({x, bottom});
  for (int y = top; y <= bottom; ++y) outline.insert({left, y}), outline.insert({right, y});
  return outline;
}

// ---- Fills ----

// Ctrl-R marks the corner (148, 91) and, 20 pixels right and down, draws to (176, 111); the
// cross comes back on cell (22, 14), one cell up and left of which lies inside the frame.
// The fill starts from the top-left pixel of that cell, (168, 104); then the cross moves
// right, off the frame.
std::string FrameAndFill(const std::string& fill_key) {
  return std::string(kIntoBitmapMode) + "Ctrl+R Ctrl+M " + Repeat("Right", 20) + Repeat("Down", 20) +
         "Ctrl+D Up Left " + fill_key + " Right Right Right Right";
}
constexpr int kFrameLeft = 148, kFrameTop = 91, kFrameRight = 176, kFrameBottom = 111;

struct FillCase {
  const char* name;
  const char* key;
  std::array<uint8_t, 4> tile;  // one byte a tile row, four pixels of two bits, leftmost high
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillRun : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillRun, FillsTheFrameWithItsTileExactlyAndStopsAtTheBorder) {
  BinaryRun run;
  ASSERT_TRUE(run.Run(FrameAndFill(GetParam().key)));
  // The frame, its inside and a margin of ten pixels round it, which stays blank.
  const std::set<Point> frame = Outline({kFrameLeft, kFrameTop}, {kFrameRight, kFrameBottom});
  for (int y = kFrameTop - 10; y <= kFrameBottom + 10; ++y) {
    for (int x = kFrameLeft - 10; x <= kFrameRight + 10; ++x) {
      const bool border = frame.count({x, y}) > 0;
      const bool inside = x > kFrameLeft && x < kFrameRight && y > kFrameTop && y < kFrameBottom;
      const int tile_pixel = (GetParam().tile[static_cast<size_t>(y % 4)] >> (6 - 2 * (x % 4))) & 3;
      const int expected = border ? 3 : inside ? tile_pixel : 0;
      ASSERT_EQ(run.screen().At(x, y), expected) << "at (" << x << ", " << y << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTile, FillRun,
                         ::testing::Values(FillCase{"Solid", "Ctrl+F", {0xFF, 0xFF, 0xFF, 0xFF}},
                                           FillCase{"FineShade", "f", {0xCC, 0x33, 0xCC, 0x33}},
                                           FillCase{"CoarseShade", "LShift+F", {0xF0, 0xF0, 0x0F, 0x0F}},
                                           FillCase{"DownSloping", "Alt+F", {0xC0, 0x30, 0x0C, 0x03}},
                                           FillCase{"UpSloping", "RShift+F", {0x03, 0x0C, 0x30, 0xC0}}),
                         ParamName());

TEST(BitmapRun, CtrlOUndoesTheLastFillAndKeepsTheOneBefore) {
  BinaryRun run;
  // The shaded frame of the fill test, then a second frame from (220, 107) to (244, 123)
  // whose corner cell (30, 15) lies inside it; the screen before and after its solid fill.
  const std::string script = FrameAndFill("f") + " Right Right Ctrl+R Ctrl+M " + Repeat("Right", 16) +
                             Repeat("Down", 16) + "Ctrl+D screenshot:" + run.Shot("before.pgm").string() +
                             " Ctrl+F screenshot:" + run.Shot("filled.pgm").string() + " Ctrl+O";
  ASSERT_TRUE(run.Run(script));
  const std::optional<AttributeImage> before = ReadPgm(run.Shot("before.pgm"));
  const std::optional<AttributeImage> filled = ReadPgm(run.Shot("filled.pgm"));
  ASSERT_TRUE(before && filled);

  // The solid fill reached every inside pixel of the second frame outside the cross's cell.
  for (int y = 108; y <= 122; ++y) {
    for (int x = 221; x <= 243; ++x) {
      if (x >= 240 && y >= 120) continue;
      ASSERT_EQ(filled->At(x, y), 3) << x << ", " << y;
    }
  }
  EXPECT_FALSE(SameAttributes(*before, *filled));
  EXPECT_TRUE(SameAttributes(*before, run.screen())) << "Ctrl-O puts back the screen of the moment before the fill";
  EXPECT_EQ(run.screen().At(150, 92), 3) << "the first fill stays";
}

// ---- Line submode ----

struct FreehandStep {
  const char* digit;
  int dx, dy;
  int count;
};

TEST(BitmapRun, FreehandStrokeInEveryDirectionLeavesItsTrail) {
  // From the HotSpot (148, 91): a trail of colour 3 begins at the first pixel moved to.
  const std::vector<FreehandStep> stroke = {{"6", 1, 0, 5},   {"3", 1, 1, 3},   {"2", 0, 1, 4},  {"1", -1, 1, 2},
                                            {"4", -1, 0, 6},  {"7", -1, -1, 2}, {"8", 0, -1, 3}, {"9", 1, -1, 2}};
  std::string script = std::string(kIntoBitmapMode) + "Ctrl+L ";
  std::set<Point> trail;
  Point at{148, 91};
  for (const FreehandStep& step : stroke) {
    for (int i = 0; i < step.count; ++i) {
      script += std::string("RShift+KP") + step.digit + " ";
      at = {at.first + step.dx, at.second + step.dy};
      trail.insert(at);
    }
  }
  // Esc hands back the nearest cell, (18, 11); the cross then steps off the stroke.
  script += "Esc " + Repeat("Right", 6);

  BinaryRun run;
  ASSERT_TRUE(run.Run(script));
  EXPECT_EQ(LitIn(run.screen(), 130, 80, 180, 110), trail);
  for (const Point& p : trail) EXPECT_EQ(run.screen().At(p.first, p.second), 3);
}

TEST(BitmapRun, MarkAndDrawLeaveOneStraightLineBetweenTheTwoHotSpots) {
  // Mark at the HotSpot (148, 91); the line stage starts 8 pixels right, and 12 more right
  // and 9 down the line is drawn to (168, 100). Esc hands back cell (21, 12), off which the
  // cross then steps.
  BinaryRun run;
  ASSERT_TRUE(run.Run(std::string(kIntoBitmapMode) + "Ctrl+L Ctrl+M " + Repeat("Right", 12) + Repeat("Down", 9) +
                      "Ctrl+D Esc Right Right Right"));
  const std::set<Point> lit = LitIn(run.screen(), 130, 80, 185, 110);
  ASSERT_EQ(lit.size(), 21U) << "one pixel in each column from 148 to 168";
  int previous_y = 91;
  for (int x = 148; x <= 168; ++x) {
    const double ideal_y = 91 + 9.0 * (x - 148) / 20.0;
    int found = -1;
    for (const Point& p : lit) found = p.first == x ? p.second : found;
    ASSERT_NE(found, -1) << "column " << x;
    EXPECT_LE(std::abs(found - ideal_y), 0.5) << "column " << x;
    EXPECT_LE(std::abs(found - previous_y), 1) << "column " << x;
    previous_y = found;
  }
  EXPECT_TRUE(lit.count({148, 91}) && lit.count({168, 100})) << "both end points";
}

// ---- Circle submode ----

// The bitmap cursor eight cells up, on cell (18, 3); Ctrl-M marks the centre there, so that
// the centre pixel is (148, 27), and the cursor goes 30 pixels straight below it.
const std::string kCircleBelowCentre =
    std::string(kIntoBitmapMode) + Repeat("Up", 8) + "Ctrl+C Ctrl+M " + Repeat("Left", 8) + Repeat("Down", 30);
constexpr int kCentreX = 148, kCentreY = 27;

// The circle's points in the order of plotting, from the rule: single-precision arithmetic,
// offsets rounded halves to even, points outside the plotting window left out.
std::vector<Point> CirclePoints(float numerator) {
  const float radius = std::floor(std::sqrt(30.0f * 30.0f));
  const int start = 270;  // straight below the centre
  const int end = start + 360;
  const float step = numerator / radius + 0.5f;
  std::vector<Point> points;
  for (float angle = static_cast<float>(start); angle <= static_cast<float>(end); angle += step) {
    const float radians = angle * 0.017453f;
    const int ox = static_cast<int>(std::nearbyint(std::cos(radians) * radius));
    const int oy = static_cast<int>(std::nearbyint(-(std::sin(radians) * radius)));
    const int px = ox + kCentreX, py = oy + kCentreY;
    if (px > 8 && px < 311 && py > 16 && py < 186) points.push_back({px, py});
  }
  return points;
}

// The circle's area, less the cross's cell on the centre (144..151, 24..31) to which the
// cursor comes back, and less the position ticks at the window's inner edges.
std::set<Point> LitRoundTheCentre(const AttributeImage& screen) {
  std::set<Point> lit = LitIn(screen, 11, 11, 200, 70);
  std::erase_if(lit, [](const Point& p) { return p.first >= 144 && p.first <= 151 && p.second >= 24 && p.second <= 31; });
  return lit;
}

TEST(BitmapRun, CircleBelowItsCentrePlotsTheRulesPointsWithTheWindowsGap) {
  BinaryRun run;
  ASSERT_TRUE(run.Run(kCircleBelowCentre + "Ctrl+D wait:3"));
  const std::vector<Point> points = CirclePoints(15.0f);
  ASSERT_EQ(points.front(), (Point{148, 57})) << "the first point is the start point";
  EXPECT_EQ(LitRoundTheCentre(run.screen()), std::set<Point>(points.begin(), points.end()));
  // The top of the circle reaches y -3; nothing is drawn at y 16 or above.
  EXPECT_TRUE(LitIn(run.screen(), 11, 11, 200, 16).empty());
  EXPECT_EQ(run.screen().At(kCentreX, kCentreY), 0) << "the centre pixel is cleared";
}

TEST(BitmapRun, KeyPartWayThroughASlowCircleLeavesTheArcFromTheStartPoint) {
  BinaryRun run;
  ASSERT_TRUE(run.Run(kCircleBelowCentre + "Ctrl+S wait:0.5 Space"));
  const std::set<Point> lit = LitRoundTheCentre(run.screen());
  // The arc is the first points of the slow circle, as many as half a second of steps of
  // about five milliseconds plots.
  const std::vector<Point> points = CirclePoints(2.0f);
  std::set<Point> prefix;
  size_t plotted = 0;
  while (plotted < points.size() && prefix != lit) prefix.insert(points[plotted++]);
  ASSERT_EQ(prefix, lit) << "the lit pixels are a run of the circle's first points";
  EXPECT_GE(plotted, 90U);
  EXPECT_LE(plotted, 110U);
  EXPECT_TRUE(lit.count({148, 57})) << "the start point";
}

// ---- Rectangle submode ----

struct RectangleCase {
  const char* name;
  std::string moves;  // from 8 pixels right of the marked corner
  Point second_corner;
};

void PrintTo(const RectangleCase& c, std::ostream* os) { *os << c.name; }

class RectangleRun : public ::testing::TestWithParam<RectangleCase> {};

// Ctrl-M marks the corner (148, 91); after Ctrl-D the cross comes back on the cell nearest
// the second corner and is moved eight cells right, off the outline and its surroundings.
TEST_P(RectangleRun, OutlineRunsThroughBothCorners) {
  BinaryRun run;
  ASSERT_TRUE(run.Run(std::string(kIntoBitmapMode) + "Ctrl+R Ctrl+M " + GetParam().moves + "Ctrl+D " +
                      Repeat("Right", 8)));
  const Point first{148, 91};
  const Point second = GetParam().second_corner;
  const std::set<Point> expected = Outline(first, second);
  // The rectangle and five pixels round it.
  const std::set<Point> lit = LitIn(run.screen(), std::min(first.first, second.first) - 5,
                                    std::min(first.second, second.second) - 5, std::max(first.first, second.first) + 5,
                                    std::max(first.second, second.second) + 5);
  EXPECT_EQ(lit, expected);
  EXPECT_TRUE(lit.count(first) && lit.count(second));
}

INSTANTIATE_TEST_SUITE_P(
    EveryDirection, RectangleRun,
    ::testing::Values(RectangleCase{"DownRight", Repeat("Right", 10) + Repeat("Down", 12), {166, 103}},
                      RectangleCase{"DownLeft", Repeat("Left", 30) + Repeat("Down", 12), {126, 103}},
                      RectangleCase{"UpRight", Repeat("Right", 10) + Repeat("Up", 14), {166, 77}},
                      RectangleCase{"UpLeft", Repeat("Left", 30) + Repeat("Up", 14), {126, 77}}),
    ParamName());

}  // namespace
}  // namespace korvidex::e2e
