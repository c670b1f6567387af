/*
 * Draws single cells, palette entries and text, then reads the picture back from the emulated
 * screen as codes; the last test compares palette colours for each monitor type instead. The
 * fixture selects the 320 mode first, and the colour test switches modes itself.
 */
#include <gtest/gtest.h>

#include "editor/cells.h"
#include "editor_fixture.h"

namespace korvidex::testing {
namespace {

class CellsTest : public EditorTest {
 protected:
  CellsTest() { screen().SetScreenMode(ScreenMode::Graphics320); }
};

TEST_F(CellsTest, CellDrawingShowsEachKindOfCode) {
  struct Case {
    int code;
    int shown;
  };
  const Case cases[] = {
      {0, kBlankCell},  {32, kBlankCell}, {65, 65},          {4095, 4095},      {4096, 4096},
      {8191, 8191},     {8192, kBadCell}, {-1, kBadCell},    {32767, kBadCell},
  };
  for (const Case& c : cases) {
    // Clearing first keeps the previous code's picture from passing for this one.
    screen().ClearScreen();
    DrawCell(*editor, c.code, 5, 7);
    EXPECT_EQ(Shown(screen(), 5, 7), c.shown) << "code " << c.code;
    EXPECT_EQ(Shown(screen(), 6, 7), kBlankCell) << "code " << c.code;
  }
}

TEST_F(CellsTest, CellOffTheScreenDrawsNothing) {
  // Columns run from 0 to 39 and rows from 0 to 24, so 40 and 25 are the first values outside; an
  // unchanged generation shows that neither call drew.
  const uint64_t before = screen().Generation();
  DrawCell(*editor, 65, 40, 0);
  DrawCell(*editor, 65, 0, 25);
  EXPECT_EQ(screen().Generation(), before);
}

TEST_F(CellsTest, PaletteEntryTakesMainSetPicturesAndZeroAsSpace) {
  DrawPaletteEntry(*editor, 0, 20);
  DrawPaletteEntry(*editor, 212, 3);
  EXPECT_EQ(ShownPalette(screen(), 20), 32);
  EXPECT_EQ(ShownPalette(screen(), 3), 212);
  // The palette column's neighbours stay background.
  for (int y = 0; y < 200; ++y) {
    EXPECT_EQ(screen().Pixel(310, y), 0) << y;
    EXPECT_EQ(screen().Pixel(319, y), 0) << y;
  }
}

TEST_F(CellsTest, PaletteColumnShowsTheColumnsGlyphsTopToBottom) {
  editor->palette_cursor = PaletteCursor{2, 7};
  DrawPaletteColumn(*editor);
  // The 21 rows are four codes apart, 84 codes in a column, so column 2 starts at 128 + 2 * 84 =
  // 296 and ends at 376.
  for (int row = 0; row <= 20; ++row) EXPECT_EQ(ShownPalette(screen(), row), 128 + 168 + 4 * row) << row;
}

TEST_F(CellsTest, GlyphTextStartsAtItsColumnKeepsBlanksAndStopsAtColumn39) {
  DrawGlyphText(*editor, "a b", 2, 3);
  EXPECT_EQ(Shown(screen(), 2, 3), 'a');
  EXPECT_EQ(Shown(screen(), 3, 3), kBlankCell);
  EXPECT_EQ(Shown(screen(), 4, 3), 'b');

  // Only two columns are left, so x and y fit and the rest must not wrap to the next row.
  DrawGlyphText(*editor, "xyzw", 38, 5);
  EXPECT_EQ(Shown(screen(), 38, 5), 'x');
  EXPECT_EQ(Shown(screen(), 39, 5), 'y');
  EXPECT_EQ(Shown(screen(), 0, 6), kBlankCell);
}

TEST_F(CellsTest, MonitorColoursOnlyForAColourMonitor) {
  struct Case {
    const char* monitor;
    ScreenMode mode;
    // A -1 stands for an entry that must keep the mode's default colour.
    std::array<int, 4> palette;
  };
  const Case cases[] = {
      {"C", ScreenMode::Graphics320, {1, -1, -1, 15}},
      {"C", ScreenMode::Graphics640, {1, 15, -1, -1}},
      {"M", ScreenMode::Graphics320, {-1, -1, -1, -1}},
      {"M", ScreenMode::Graphics640, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    // Passing through the other mode makes the second call a real mode change even if c.mode was
    // already set; the defaults are then read before the monitor colours apply.
    screen().SetScreenMode(c.mode == ScreenMode::Graphics320 ? ScreenMode::Graphics640 : ScreenMode::Graphics320);
    screen().SetScreenMode(c.mode);
    std::array<int, 4> defaults{};
    for (int a = 0; a < 4; ++a) defaults[static_cast<size_t>(a)] = screen().PaletteColour(a);
    editor->settings.monitor_type = c.monitor;
    ApplyMonitorColours(*editor, c.mode);
    for (int a = 0; a < 4; ++a) {
      const int expected = c.palette[static_cast<size_t>(a)] < 0 ? defaults[static_cast<size_t>(a)] : c.palette[static_cast<size_t>(a)];
      EXPECT_EQ(screen().PaletteColour(a), expected) << c.monitor << " attribute " << a;
    }
  }
}

}  // namespace
}  // namespace korvidex::testing
