#include <cmath>

#include "bitmap/cursor_routines.h"
#include "bitmap/marked_point.h"
#include "bitmap/submodes.h"

namespace korvidex {

namespace {

constexpr MarkedPointMode kMode{"circ", 0.25F, PixelBounds{303, 191}, 311};
constexpr int kCircleColour = 7;
// Real time per step of the angle, so that a person can stop a drawing where they want.
constexpr double kStepPaceSeconds = 0.005;
// The circle's points are plotted only strictly inside this window: outside they are
// skipped, so a circle reaching the top cell row or the bottom of the window shows gaps.
constexpr int kPlotLeft = 8, kPlotRight = 311, kPlotTop = 16, kPlotBottom = 186;

enum class Drawing : uint8_t { Circle, CentreOnly };

bool InPlotWindow(int x, int y) { return x > kPlotLeft && x < kPlotRight && y > kPlotTop && y < kPlotBottom; }

// A key pressed while the points are plotted ends the drawing after the current point; the
// key itself goes no further.
bool KeyStopsDrawing(Machine& machine) { return !machine.ReadKey().Empty(); }

// The start angle in whole degrees, 0 pointing right and growing anticlockwise on screen.
int16_t StartAngle(int dx, int dy, int16_t previous) {
  if (dx == 0) return dy > 0 ? int16_t{270} : dy < 0 ? int16_t{90} : previous;
  const float radians = std::atan(static_cast<float>(-dy) / static_cast<float>(dx));
  int degrees = RoundHalfEven(radians * 57.2957F);
  if (dx < 0) degrees += 180;
  return static_cast<int16_t>(degrees);
}

// Plots the circle round the MarkPoint's HotSpot through the cursor's HotSpot, once round
// anticlockwise from the cursor, in single precision. `step_numerator` sets the speed;
// left Shift held with the drawing key slows it tenfold.
Drawing DrawCircle(Editor& editor, float step_numerator, uint8_t shift_state) {
  Machine& machine = editor.machine;
  Screen& screen = editor.screen();
  BitmapState& bitmap = editor.bitmap;
  const PixelPoint centre = bitmap.mark_point;
  const int dx = bitmap.pixel_cursor.x - centre.x;
  const int dy = bitmap.pixel_cursor.y - centre.y;
  const float radius = std::floor(std::sqrt(static_cast<float>(dy * dy + dx * dx)));
  if (radius == 0.0F) {
    // A circle of radius 0 is its centre pixel; the start angle keeps its last value.
    if (InPlotWindow(centre.x + 4, centre.y + 3)) screen.PlotPixel(centre.x + 4, centre.y + 3, kCircleColour);
    machine.Pace(kStepPaceSeconds);
    (void)KeyStopsDrawing(machine);
    return Drawing::CentreOnly;
  }
  bitmap.circle_start_angle = StartAngle(dx, dy, bitmap.circle_start_angle);
  const float end_angle = static_cast<float>(bitmap.circle_start_angle + 360);
  const float step = step_numerator / radius + 0.5F;
  // Left Shift alone slows the drawing. The Ctrl that typed the drawing key and the lock
  // states do not count, or no key could ever ask for it.
  const uint8_t held = shift_state & (shift::kRightShift | shift::kLeftShift | shift::kAlt);
  const bool slowed = held == shift::kLeftShift;
  for (float angle = bitmap.circle_start_angle; angle <= end_angle;) {
    const float radians = angle * 0.017453F;
    const int ox = RoundHalfEven(std::cos(radians) * radius);
    const int oy = RoundHalfEven(-(std::sin(radians) * radius));
    const int px = ox + centre.x + 4;
    const int py = oy + centre.y + 3;
    if (InPlotWindow(px, py)) screen.PlotPixel(px, py, kCircleColour);
    machine.Pace(kStepPaceSeconds);
    if (KeyStopsDrawing(machine)) angle = end_angle;
    if (slowed) angle -= step * 0.9F;
    angle += step;
  }
  return Drawing::Circle;
}

}  // namespace

void CircleSubmode(Editor& editor) {
  BitmapState& bitmap = editor.bitmap;
  EnterMarkedPointMode(editor, kMode);
  Drawing drawing = Drawing::Circle;
  for (;;) {
    const MarkedPointKey next = NextMarkedPointKey(editor, kMode);
    if (next.left) return;
    if (next.key.Is(key::CtrlLetter('D')) || next.key.Is(key::CtrlLetter('S'))) {
      DarkenHotSpot(editor);
      drawing = DrawCircle(editor, next.key.Is(key::CtrlLetter('D')) ? 15.0F : 2.0F, next.shift_state);
      break;
    }
  }
  HidePositionTicks(editor);
  bitmap.pixel_cursor = bitmap.mark_point;
  // The centre pixel is cleared, unless it is the whole of a circle of radius 0.
  if (drawing == Drawing::Circle) DarkenHotSpot(editor);
  CellFromPixelCursor(editor);
}

}  // namespace korvidex
