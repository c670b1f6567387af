#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphedit/object_operations.h"
#include "glyphedit_fixture.h"

namespace korvidex::testing {
namespace {

// The object stands at cell (25, 3), away from the enlarge and magnify targets at (16, 72).
constexpr int kObjectX = 200, kObjectY = 24;

class PixelOperationsTest : public EditModeTest {
 protected:
  // A 16 x 16 object in a 24 x 24 picture, so that its outline has pixels to lose.
  void DrawObject() { DrawPattern(kObjectX - 4, kObjectY - 4, 24, 24); }
  std::vector<int> Object() const { return Pixels(kObjectX, kObjectY, 16, 16); }
  bool OutlineIsBlank() const {
    for (int i = -1; i <= 16; ++i) {
      if (screen_pixel(kObjectX + i, kObjectY - 1) != 0 || screen_pixel(kObjectX + i, kObjectY + 16) != 0 ||
          screen_pixel(kObjectX - 1, kObjectY + i) != 0 || screen_pixel(kObjectX + 16, kObjectY + i) != 0) {
        return false;
      }
    }
    return true;
  }
  int screen_pixel(int x, int y) const { return machine.screen.Pixel(x, y); }
};

TEST_F(PixelOperationsTest, EnlargeDrawsTwoByTwoSquaresFromTheFixedPoint) {
  DrawObject();
  const std::vector<int> object = Object();
  PlaceBitmapCursor(25, 3);
  const Screen before = screen();
  ASSERT_EQ(Run("PgDn Ctrl+Z"), kNoResult);
  for (int y = 70; y < 106; ++y) {
    for (int x = 14; x < 50; ++x) {
      const bool inside = x >= 16 && x < 48 && y >= 72 && y < 104;
      const int expected = inside ? object[static_cast<size_t>((y - 72) / 2 * 16 + (x - 16) / 2)] : 0;
      EXPECT_EQ(screen_pixel(x, y), expected) << x << ", " << y;
    }
  }
  EXPECT_TRUE(ShowsDottedFrame(screen(), kObjectX - 1, kObjectY - 1, kObjectX + 16, kObjectY + 16, &before));
  EXPECT_EQ(Object(), object);
}

TEST_F(PixelOperationsTest, MagnifyEditsTheDotsAndFoldsExactlyThoseBack) {
  DrawObject();
  std::vector<int> expected = Object();
  // Dot (2, 2) is set with Enter, dot (4, 2) cleared with Space.
  ASSERT_NE(expected[2 * 16 + 2], 3);
  ASSERT_NE(expected[2 * 16 + 4], 0);
  expected[2 * 16 + 2] = 3;
  expected[2 * 16 + 4] = 0;
  PlaceBitmapCursor(25, 3);
  ASSERT_EQ(Run("PgDn Ctrl+X Down Right Right Down Down Enter Right Right Space Ctrl+X Esc"),
            static_cast<int>(Resume::BitmapTop));
  EXPECT_EQ(Object(), expected);
  EXPECT_TRUE(OutlineIsBlank());
  EXPECT_EQ(Pixels(16, 72, 32, 32), std::vector<int>(32 * 32, 0));  // the dots are cleared
}

TEST_F(PixelOperationsTest, MagnifyAndEscLeaveTheObjectAsItWas) {
  DrawObject();
  const std::vector<int> object = Object();
  PlaceBitmapCursor(25, 3);
  ASSERT_EQ(Run("PgDn Ctrl+X wait:2 Esc Esc"), static_cast<int>(Resume::BitmapTop));
  EXPECT_EQ(Object(), object);
  EXPECT_TRUE(OutlineIsBlank());
  EXPECT_EQ(Pixels(16, 72, 32, 32), std::vector<int>(32 * 32, 0));
}

TEST_F(PixelOperationsTest, MagnifyShowsTheObjectAsDotsWhileEditing) {
  DrawObject();
  const std::vector<int> object = Object();
  PlaceBitmapCursor(25, 3);
  ASSERT_EQ(Run("PgDn Ctrl+X Down Down Down"), kNoResult);  // the hot spot stands on row 76
  for (int v = 0; v < 16; ++v) {
    for (int u = 0; u < 16; ++u) {
      if (u == 0 && v == 2) continue;  // under the blinking hot spot
      EXPECT_EQ(screen_pixel(16 + 2 * u, 72 + 2 * v), object[static_cast<size_t>(v * 16 + u)]) << u << ", " << v;
      EXPECT_EQ(screen_pixel(17 + 2 * u, 73 + 2 * v), 0);
    }
  }
  EXPECT_EQ(corner(), (PixelPoint{12, 73}));
}

TEST_F(PixelOperationsTest, DelBlanksTheObjectAndItsOutline) {
  DrawObject();
  const Screen before = screen();
  PlaceBitmapCursor(25, 3);
  ASSERT_EQ(Run("PgDn Del Down Esc"), static_cast<int>(Resume::BitmapTop));
  EXPECT_EQ(Object(), std::vector<int>(16 * 16, 0));
  EXPECT_TRUE(OutlineIsBlank());
  EXPECT_EQ(screen_pixel(kObjectX - 2, kObjectY - 2), before.Pixel(kObjectX - 2, kObjectY - 2));
}

struct DragCase {
  const char* keys;                   // up to the Esc that ends the drag
  std::vector<PixelPoint> copies_at;  // where the object stands afterwards
};

TEST_F(EditModeTest, CopyAndShiftDragTheObjectByExclusiveOr) {
  const DragCase cases[] = {
      {"Ctrl+C Right Right Right Ctrl+P Right Right Right Esc", {{96, 80}, {120, 80}, {144, 80}}},
      {"Ctrl+S Right Right Right Esc", {{120, 80}}},
      {"Ctrl+S RShift+KP6 RShift+KP6 RShift+KP6 RShift+KP2 Esc", {{99, 81}}},
      {"Ctrl+C Left Left Left Esc", {{72, 80}, {96, 80}}},
      {"Ctrl+S Down Down RShift+Esc RShift+Ctrl+P Esc", {{96, 96}}},  // with right Shift no key ends or places
      {"Ctrl+C Esc", {}},         // the image is taken off the object itself
      {"Ctrl+C Ctrl+P Esc", {}},  // placed, then taken off again by Esc
      {"Ctrl+S Esc", {{96, 80}}},
  };
  for (const DragCase& c : cases) {
    editor = std::make_unique<Editor>(machine);
    screen().ClearScreen();
    DrawPattern(96, 80, 16, 16);
    const std::vector<int> object = Pixels(96, 80, 16, 16);
    PlaceBitmapCursor(12, 10);
    ASSERT_EQ(Run("PgDn " + std::string(c.keys) + " Esc"), static_cast<int>(Resume::BitmapTop)) << c.keys;
    // Rows 16..175 hold every place the drags reach; the left ruler's ticks are left out.
    std::vector<int> expected(320 * 160, 0);
    for (const PixelPoint at : c.copies_at) {
      for (int v = 0; v < 16; ++v) {
        for (int u = 0; u < 16; ++u) {
          expected[static_cast<size_t>((at.y - 16 + v) * 320 + at.x + u)] = object[static_cast<size_t>(v * 16 + u)];
        }
      }
    }
    std::vector<int> shown = Pixels(0, 16, 320, 160);
    for (int y = 0; y < 160; ++y) {
      for (int x = 0; x < 11; ++x) shown[static_cast<size_t>(y * 320 + x)] = 0;
    }
    EXPECT_TRUE(shown == expected) << c.keys << ": " << FirstDifference(shown, expected, 0, 16, 320);
    EXPECT_EQ(editor->line_style.line_flag, kDragLoose) << c.keys;
  }
}

}  // namespace
}  // namespace korvidex::testing
