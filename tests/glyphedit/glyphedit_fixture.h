#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap/cursor_routines.h"
#include "core/screen.h"
#include "editor/editor.h"
#include "glyphedit/edit_loop.h"
#include "platform/headless_host.h"
#include "platform/machine.h"

namespace korvidex::testing {

inline constexpr int kNoResult = -1;

// A fresh editor on the four-colour screen with the bitmap cursor on a cell, as the draw
// loop leaves it when Ctrl-E is read.
class EditModeTest : public ::testing::Test {
 protected:
  EditModeTest() : machine(host), editor(std::make_unique<Editor>(machine)) {
    machine.screen.SetScreenMode(ScreenMode::Graphics320);
  }

  Screen& screen() { return machine.screen; }
  const PixelPoint& corner() const { return editor->bitmap.pixel_cursor; }
  int right() const { return editor->select_box.right; }
  int bottom() const { return editor->select_box.bottom; }

  // The draw loop's top on cell (column, row): cursor, ticks and the block under the cross.
  void PlaceBitmapCursor(int column, int row) {
    editor->bitmap.pixel_cursor = PixelPoint{static_cast<int16_t>(8 * column), static_cast<int16_t>(8 * row)};
    ShowPositionTicks(*editor);
    SaveUnderCursor(*editor);
    editor->cursor_cell = Cell{static_cast<int16_t>(column), static_cast<int16_t>(row)};
  }

  // Runs the edit mode from its entry on `script`. Returns where it resumed, or kNoResult
  // when the script ended first (the mode still running, its frame on the screen).
  int Run(std::string_view script) {
    host.AddScript(script);
    try {
      return static_cast<int>(EditLoop(*editor));
    } catch (const RunEnded&) {
      return kNoResult;
    }
  }

  // A w x h rectangle of colour-varied pixels from (x, y); every colour 1..3 appears.
  void DrawPattern(int x, int y, int width, int height) {
    for (int v = 0; v < height; ++v) {
      for (int u = 0; u < width; ++u) screen().PlotPixel(x + u, y + v, 1 + (u * 5 + v * 3 + u * v) % 3);
    }
  }

  // Pixels of a rectangle, row after row.
  std::vector<int> Pixels(int x, int y, int width, int height) const {
    std::vector<int> pixels;
    for (int v = 0; v < height; ++v) {
      for (int u = 0; u < width; ++u) pixels.push_back(machine.screen.Pixel(x + u, y + v));
    }
    return pixels;
  }

  HeadlessHost host;
  Machine machine;
  std::unique_ptr<Editor> editor;
};

// Whether the screens agree everywhere except the ruler strips where the position ticks
// stand (x or y below 11) and the label cells of row 24.
inline bool SameOutsideRulersAndLabel(const Screen& a, const Screen& b) {
  for (int y = 11; y < 192; ++y) {
    for (int x = 11; x < 320; ++x) {
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    }
  }
  return true;
}

// Whether the ring (x1, y1)-(x2, y2) shows the dotted select frame: along each side every
// second pixel from its top or left end is colour 3; between them shows the picture
// `under` (colour 0 without one).
inline ::testing::AssertionResult ShowsDottedFrame(const Screen& screen, int x1, int y1, int x2, int y2,
                                                   const Screen* under = nullptr) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      const bool on_row = y == y1 || y == y2;
      const bool on_column = x == x1 || x == x2;
      if (!on_row && !on_column) continue;
      const bool lit = (on_row && (x - x1) % 2 == 1) || (on_column && (y - y1) % 2 == 1);
      const int expected = lit ? 3 : under != nullptr ? under->Pixel(x, y) : 0;
      if (screen.Pixel(x, y) != expected) {
        return ::testing::AssertionFailure() << "frame pixel (" << x << ", " << y << ") is " << screen.Pixel(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The first pixel where two pictures of the same rectangle, row after row, differ.
inline std::string FirstDifference(const std::vector<int>& shown, const std::vector<int>& expected, int x0, int y0,
                                   int width) {
  for (size_t i = 0; i < shown.size() && i < expected.size(); ++i) {
    if (shown[i] != expected[i]) {
      return "first difference at (" + std::to_string(x0 + static_cast<int>(i) % width) + ", " +
             std::to_string(y0 + static_cast<int>(i) / width) + "): " + std::to_string(shown[i]) + " instead of " +
             std::to_string(expected[i]);
    }
  }
  return shown.size() == expected.size() ? "" : "sizes differ";
}

}  // namespace korvidex::testing
