#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "bitmap/bitmap_loop.h"
#include "bitmap_fixture.h"
#include "platform/headless_host.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

// A headless host that looks at the bitmap cursor whenever the program shows the screen
// (every poll of every loop and every circle step): the HotSpot and its ticks must be on the
// screen, the colour kept for the HotSpot a real one, and in the draw loop the cross's
// square and the cell under it on the screen too.
class CheckingHost : public HeadlessHost {
 public:
  void Present(const Screen& screen) override {
    HeadlessHost::Present(screen);
    if (editor == nullptr) return;
    const BitmapState& bitmap = editor->bitmap;
    const int spot_x = bitmap.pixel_cursor.x + 4;
    const int spot_y = bitmap.pixel_cursor.y + 3;
    std::ostringstream fault;
    if (spot_x < 0 || spot_x > 319 || spot_y < 11 || spot_y > 199) fault << "HotSpot (" << spot_x << ", " << spot_y << ")";
    if (bitmap.saved_pixel_colour < 0 || bitmap.saved_pixel_colour > 3) fault << "saved colour " << bitmap.saved_pixel_colour;
    if (editor->prompt_line == "btmp") {
      const Cell cell = editor->cursor_cell;
      if (bitmap.pixel_cursor.x > 312 || bitmap.pixel_cursor.y > 192) fault << "cross at " << bitmap.pixel_cursor.x << ", " << bitmap.pixel_cursor.y;
      if (cell.column < 0 || cell.column > 39 || cell.row < 0 || cell.row > 24) fault << "cell " << cell.column << ", " << cell.row;
    }
    if (!fault.str().empty() && first_fault.empty()) first_fault = fault.str();
  }

  const Editor* editor = nullptr;
  std::string first_fault;
};

// The submodes' keys that neither mark, draw nor leave.
std::string PixelKeys() {
  return "Enter Space Enter RShift+KP1 RShift+KP3 RShift+KP7 RShift+KP9 RShift+KP2 RShift+KP4 RShift+KP6 "
         "RShift+KP8 RShift+Ctrl+M Home End PgUp PgDn KP5 ";
}

std::string Toward(const char* across, const char* along, int times) { return Repeat(across, times) + Repeat(along, times); }

struct Corner {
  const char* across;
  const char* along;
};

void PrintTo(const Corner& c, std::ostream* os) { *os << c.across << " " << c.along; }

class ScreenBoundsTest : public ::testing::TestWithParam<Corner> {};

TEST_P(ScreenBoundsTest, NoKeyAtAnyBoundTakesTheCursorOffTheScreen) {
  CheckingHost host;
  Machine machine(host);
  machine.screen.SetScreenMode(ScreenMode::Graphics320);
  auto editor = std::make_unique<Editor>(machine);
  host.editor = editor.get();
  const char* across = GetParam().across;
  const char* along = GetParam().along;

  std::string keys;
  // The draw loop at its bound, with every fill and the undo.
  keys += Toward(across, along, 45) + "f LShift+F Ctrl+F Alt+F RShift+F Ctrl+O Tab a 1 F2 F1 Space ";
  // The line submode at the marking bound, marked there, at the line-stage bound, drawn, and
  // marked again at the end point; then back, and the cell handed back moved from.
  keys += "Ctrl+L " + Toward(across, along, 320) + PixelKeys() + "RShift+Esc Ctrl+S Ctrl+D Ctrl+M " + PixelKeys() +
          Toward(across, along, 320) + "Ctrl+D Ctrl+M Ctrl+D Ctrl+M " + Toward(across, along, 20) +
          "Ctrl+D Ctrl+M Esc " + Toward(across, along, 2) + "Ctrl+F ";
  // The circle submode: marked at the bound, marked again after the jump, drawn round.
  keys += "Ctrl+C " + Toward(across, along, 320) + PixelKeys() + "Ctrl+M Ctrl+M Ctrl+M " + PixelKeys() +
          Toward(across, along, 320) + "Ctrl+M Ctrl+S wait:0.2 Space Ctrl+C Ctrl+D wait:6 ";
  keys += "Ctrl+C Esc Ctrl+C Ctrl+M Esc Ctrl+C Ctrl+D wait:6 " + Toward(across, along, 2);
  // The rectangle submode: marked at the bound, marked again, drawn, and left by Esc.
  keys += "Ctrl+R " + Toward(across, along, 320) + PixelKeys() + "Ctrl+M Ctrl+M " + PixelKeys() + "Ctrl+D ";
  keys += "Ctrl+R Ctrl+M Ctrl+M Esc Ctrl+R Ctrl+D Ctrl+R " + Toward(across, along, 320) + "Ctrl+M Ctrl+D ";
  keys += Toward(across, along, 3) + "Ctrl+O f Esc";
  host.AddScript(keys);

  Resume resume = Resume::Quit;
  try {
    resume = BitmapLoop(*editor);
  } catch (const RunEnded&) {
    FAIL() << "the script ended before the loop was left";
  }
  EXPECT_EQ(resume, Resume::LoopTop);
  EXPECT_EQ(host.first_fault, "");
  EXPECT_TRUE(host.ScriptFinished());
}

INSTANTIATE_TEST_SUITE_P(EveryCorner, ScreenBoundsTest,
                         ::testing::Values(Corner{"Right", "Down"}, Corner{"Left", "Up"}, Corner{"Right", "Up"},
                                           Corner{"Left", "Down"}),
                         ParamName());

}  // namespace
}  // namespace korvidex::testing
