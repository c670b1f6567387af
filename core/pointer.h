#pragma once

#include <cstdint>

namespace korvidex {

// What the pointer did: a left click, or one step of the wheel.
enum class PointerAction : uint8_t { Click, WheelUp, WheelDown };

// One pointer report as a host delivers it. A click carries the pixel of the emulated screen
// it landed on, counted in the screen's own pixels (320 or 640 across, 200 down); wheel
// steps carry no place.
struct PointerEvent {
  PointerAction action = PointerAction::Click;
  int x_px = 0;
  int y_px = 0;
  friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

}  // namespace korvidex
