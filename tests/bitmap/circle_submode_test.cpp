#include <cmath>
#include <string>
#include <vector>

#include "bitmap_fixture.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

// Ctrl-M on cell (15, 10) marks the centre: MarkPoint (120, 80), centre pixel (124, 83); the
// cursor then stands at (128, 80). This moves it 30 pixels straight below the centre.
const std::string kMarkAndGoBelow = "Ctrl+C Ctrl+M " + Repeat("Left", 8) + Repeat("Down", 30);
constexpr Cell kCentreCell{15, 10};
constexpr int kCentreX = 124, kCentreY = 83;

// The angle of a pixel round the centre, in degrees 0..360, anticlockwise on the screen.
double AngleOf(PixelPoint p) {
  const double degrees = std::atan2(-(p.y - kCentreY), p.x - kCentreX) * 180.0 / 3.14159265358979;
  return degrees < 0 ? degrees + 360.0 : degrees;
}

TEST_F(BitmapTest, CircleStartedBelowItsCentreRunsOnceRoundAtItsRadius) {
  ASSERT_EQ(Run(kCentreCell, kMarkAndGoBelow + "Ctrl+D wait:3 Esc"), Resume::LoopTop);
  const std::vector<PixelPoint> lit = LitPixels(screen(), 11, 11, 300, 180);
  ASSERT_GT(lit.size(), 100U);
  for (const PixelPoint p : lit) {
    EXPECT_NEAR(std::hypot(p.x - kCentreX, p.y - kCentreY), 30.0, 0.75) << p.x << ", " << p.y;
    EXPECT_EQ(Pixel(p.x, p.y), 3);
  }
  // Every direction is covered: no gap wider than a few degrees.
  std::vector<bool> covered(360, false);
  for (const PixelPoint p : lit) covered[static_cast<size_t>(AngleOf(p)) % 360] = true;
  for (int degree = 0; degree < 360; degree += 3) {
    EXPECT_TRUE(covered[static_cast<size_t>(degree)] || covered[static_cast<size_t>((degree + 1) % 360)] ||
                covered[static_cast<size_t>((degree + 2) % 360)])
        << degree;
  }
  EXPECT_EQ(Pixel(kCentreX, kCentreY), 0);
  EXPECT_EQ(editor->cursor_cell, kCentreCell);  // back on the cell nearest the centre
}

struct FirstPointsCase {
  std::string keys;       // after the centre is marked and the cursor put on the circle
  std::vector<PixelPoint> lit;
};

void PrintTo(const FirstPointsCase& c, std::ostream* os) {
  *os << "first " << c.lit.front().x << " " << c.lit.front().y << " points " << c.lit.size();
}

class FirstPointsTest : public BitmapTest, public ::testing::WithParamInterface<FirstPointsCase> {};

// A key typed straight after Ctrl-D stops the drawing after its first point; one held back
// by a step's time lets a second point through.
TEST_P(FirstPointsTest, DrawingStartsAtTheCursorAndRunsAnticlockwise) {
  ASSERT_EQ(Run(kCentreCell, "Ctrl+C Ctrl+M " + GetParam().keys + " Esc"), Resume::LoopTop);
  EXPECT_EQ(LitPixels(screen(), 11, 11, 300, 180), InRowOrder(GetParam().lit));
}

// Radius 30, so that the second point lies one pixel from the first.
INSTANTIATE_TEST_SUITE_P(
    StartAngles, FirstPointsTest,
    ::testing::Values(
        // Straight below the centre: 270 degrees, then to the right.
        FirstPointsCase{Repeat("Left", 8) + Repeat("Down", 30) + "Ctrl+D Space", {{124, 113}}},
        FirstPointsCase{Repeat("Left", 8) + Repeat("Down", 30) + "Ctrl+D wait:0.005 Space", {{124, 113}, {125, 113}}},
        // Straight above: 90, then to the left.
        FirstPointsCase{Repeat("Left", 8) + Repeat("Up", 30) + "Ctrl+D wait:0.005 Space", {{123, 53}, {124, 53}}},
        // Right of the centre: 0, then up.
        FirstPointsCase{Repeat("Right", 22) + "Ctrl+D wait:0.005 Space", {{154, 82}, {154, 83}}},
        // Left of the centre: 180, then down.
        FirstPointsCase{Repeat("Left", 38) + "Ctrl+D wait:0.005 Space", {{94, 83}, {94, 84}}}),
    ParamName());

struct ArcCase {
  const char* draw_key;
  double furthest_at_least;
  double furthest_at_most;
};

void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.draw_key; }

class ArcTest : public BitmapTest, public ::testing::WithParamInterface<ArcCase> {};

// Stopped half a second in, the slow drawing leaves an arc running anticlockwise from the
// start point; left Shift held with the key slows it to a tenth, and Ctrl-D runs past a
// full turn's start in the same time.
TEST_P(ArcTest, KeyPartWayThroughLeavesAnArcFromTheStartPoint) {
  ASSERT_EQ(Run(kCentreCell, kMarkAndGoBelow + GetParam().draw_key + " wait:0.5 Space Esc"), Resume::LoopTop);
  const std::vector<PixelPoint> lit = LitPixels(screen(), 11, 11, 300, 180);
  ASSERT_FALSE(lit.empty());
  double furthest = 0;
  for (const PixelPoint p : lit) {
    // Past a full turn the angle counts on from 360.
    const double angle = AngleOf(p) < 180.0 ? AngleOf(p) + 360.0 : AngleOf(p);
    EXPECT_GE(angle, 269.0) << p.x << ", " << p.y;
    furthest = std::max(furthest, angle);
  }
  EXPECT_GE(furthest, GetParam().furthest_at_least);
  EXPECT_LE(furthest, GetParam().furthest_at_most);
  EXPECT_EQ(Pixel(kCentreX, kCentreY + 30), 3);  // the start point
}

INSTANTIATE_TEST_SUITE_P(Speeds, ArcTest,
                         ::testing::Values(ArcCase{"Ctrl+S", 320.0, 332.0}, ArcCase{"Ctrl+LShift+S", 273.0, 279.0},
                                           ArcCase{"Ctrl+D", 365.0, 375.0}),
                         ParamName());

TEST_F(BitmapTest, PointsAboveThePlottingWindowAreSkipped) {
  // Centre pixel (124, 35), radius 30: the top of the circle reaches y 5.
  ASSERT_EQ(Run(Cell{15, 4}, "Ctrl+C Ctrl+M " + Repeat("Left", 8) + Repeat("Down", 30) + "Ctrl+D wait:3 Esc"),
            Resume::LoopTop);
  EXPECT_TRUE(LitPixels(screen(), 0, 0, 319, 16).empty());
  // Just inside the window the circle is drawn, near x = 124 -/+ sqrt(900 - 18 * 18) = 24.
  const std::vector<PixelPoint> row_17 = LitPixels(screen(), 0, 17, 319, 17);
  ASSERT_FALSE(row_17.empty());
  for (const PixelPoint p : row_17) EXPECT_NEAR(std::abs(p.x - 124), 24, 2) << p.x;
}

TEST_F(BitmapTest, ZeroRadiusPlotsTheCentreAlone) {
  ASSERT_EQ(Run(kCentreCell, "Ctrl+C Ctrl+M " + Repeat("Left", 8) + "Ctrl+D wait:0.1 Esc"), Resume::LoopTop);
  EXPECT_EQ(LitPixels(screen(), 11, 11, 300, 180), (std::vector<PixelPoint>{{kCentreX, kCentreY}}));
  EXPECT_EQ(editor->cursor_cell, kCentreCell);
}

TEST_F(BitmapTest, EscAfterMarkingClearsTheCursorAndCentrePixels) {
  DrawPicture();
  ASSERT_EQ(Run(kCentreCell, "Ctrl+C Ctrl+M Esc Esc"), Resume::LoopTop);
  EXPECT_EQ(Pixel(kCentreX, kCentreY), 0);
  EXPECT_EQ(Pixel(kCentreX + 8, kCentreY), 0);
  EXPECT_EQ(editor->cursor_cell, kCentreCell);
}

}  // namespace
}  // namespace korvidex::testing
