#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap/bitmap_loop.h"
#include "core/screen.h"
#include "editor/editor.h"
#include "platform/headless_host.h"
#include "platform/machine.h"

namespace korvidex {

// Readable points and cells in failure messages.
inline void PrintTo(const PixelPoint& point, std::ostream* out) { *out << "(" << point.x << ", " << point.y << ")"; }
inline void PrintTo(const Cell& cell, std::ostream* out) { *out << "cell (" << cell.column << ", " << cell.row << ")"; }

}  // namespace korvidex

namespace korvidex::testing {

// A fresh editor on the four-colour screen, ready to enter the bitmap draw loop.
class BitmapTest : public ::testing::Test {
 protected:
  BitmapTest() : machine(host), editor(std::make_unique<Editor>(machine)) {
    machine.screen.SetScreenMode(ScreenMode::Graphics320);
  }

  Screen& screen() { return machine.screen; }
  int Pixel(int x, int y) const { return machine.screen.Pixel(x, y); }

  // Runs the draw loop from its top with the cursor on `cell`. Returns where it resumed, or
  // nothing when the script ended first (the loop still waiting for a key).
  std::optional<Resume> Run(Cell cell, std::string_view script) {
    editor->cursor_cell = cell;
    host.AddScript(script);
    try {
      return BitmapLoop(*editor);
    } catch (const RunEnded&) {
      return std::nullopt;
    }
  }

  // A picture of every colour over the whole screen, with no period along a row or column.
  void DrawPicture() {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const uint32_t mix = static_cast<uint32_t>(x) * 2654435761U ^ static_cast<uint32_t>(y) * 40503U;
        screen().PlotPixel(x, y, static_cast<int>((mix >> 13) & 3));
      }
    }
  }

  HeadlessHost host;
  Machine machine;
  std::unique_ptr<Editor> editor;
};

// Whether two screens agree everywhere except in the mode-label cells 36..39 of row 24,
// which the loop redraws with its label.
inline ::testing::AssertionResult SameOutsideLabel(const Screen& actual, const Screen& expected) {
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (y >= 192 && x >= 288) continue;
      if (actual.Pixel(x, y) != expected.Pixel(x, y)) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.Pixel(x, y)
                                             << ", expected " << expected.Pixel(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Pixels of a rectangle that are not colour 0, as (x, y) pairs.
inline std::vector<PixelPoint> LitPixels(const Screen& screen, int x1, int y1, int x2, int y2) {
  std::vector<PixelPoint> lit;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (screen.Pixel(x, y) != 0) lit.push_back(PixelPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    }
  }
  return lit;
}

// A key-script step `times` times over, each followed by a blank.
inline std::string Repeat(std::string_view key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) (keys += key) += ' ';
  return keys;
}

// The points in the order LitPixels lists them: row by row, left to right.
inline std::vector<PixelPoint> InRowOrder(std::vector<PixelPoint> points) {
  std::sort(points.begin(), points.end(), [](PixelPoint a, PixelPoint b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return points;
}

}  // namespace korvidex::testing
