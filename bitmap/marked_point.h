#pragma once

#include "bitmap/pixel_moves.h"
#include "core/keyboard.h"
#include "editor/editor.h"

namespace korvidex {

// The circle and rectangle submodes work alike until their drawing key: a one-pixel cursor
// blinks at the HotSpot, Ctrl-M marks the point the drawing starts from (the centre or the
// first corner) and puts the cursor eight pixels to its right, Esc leaves with the cursor
// pixel and the marked pixel dark, and every other key sets or clears the pixel under the
// cursor (Enter, Space) and moves it by one pixel.
struct MarkedPointMode {
  const char* label;          // the mode label on the prompt line
  float shown_seconds;        // how long the HotSpot shows in each blink
  PixelBounds bounds;         // how far the arrows move the cursor
  int furthest_after_mark;    // the jump after Ctrl-M goes no further right than this
};

struct MarkedPointKey {
  KeyText key;
  uint8_t shift_state = 0;
  bool left = false;  // Esc ended the submode; CursorCell is at the marked point
};

// Shows the mode label and the one-pixel cursor in place of the cross.
void EnterMarkedPointMode(Editor& editor, const MarkedPointMode& mode);
// Handles keys until one is neither Ctrl-M nor Esc, and hands it back after its pixel and
// move are done; or reports that Esc ended the submode.
MarkedPointKey NextMarkedPointKey(Editor& editor, const MarkedPointMode& mode);

}  // namespace korvidex
