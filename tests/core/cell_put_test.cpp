// Narrow image blocks at every bit offset, and rows of cells put at once, checked pixel by
// pixel against what the blocks hold.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/screen.h"

namespace korvidex {
namespace {

// A screen of the mode with every pixel set to a varied attribute.
Screen BusyScreen(ScreenMode mode) {
  // Only rows 0 to 15 get the pattern, and the puts whose pixels are compared against it stay
  // within them. A test that puts lower down on this screen would compare against zero pixels and
  // could miss a stray write.
  Screen screen;
  screen.SetScreenMode(mode);
  for (int y = 0; y < 16; ++y) {
    // Since 5 mod 4 is 1, the colours run 0 1 2 3 along a row, and each row starts three further
    // on: row 0 begins 0 1 2 3, row 1 begins 3 0 1 2. A put shifted by one pixel or one row
    // therefore shows.
    for (int x = 0; x < screen.Width(); ++x) screen.PlotPixel(x, y, (x * 5 + y * 3) % 4);
  }
  return screen;
}

// Pixel `x` of row `row` of an ImageBlock with `row_bytes` bytes a row.
int BlockPixel(const std::vector<uint16_t>& block, int row_bytes, int row, int x, int bpp) {
  // Rows start on whole bytes, so k counts bytes from the first row. With 2 row bytes and 2 bits a
  // pixel, pixel 5 of row 1 is in byte 1 * 2 + 10 / 8 = 3.
  const size_t k = static_cast<size_t>(row * row_bytes + x * bpp / 8);
  // The first two words are the width and height. Byte k is the low half of its word when k is
  // even and the high half when odd, so byte 3 is the high byte of block[3].
  const int byte = (block[2 + k / 2] >> ((k & 1) * 8)) & 0xFF;
  // The leftmost pixel is in the highest bits: at 2 bits a pixel, pixel 5 is second in its byte
  // and is shifted down by 6 - 2 = 4.
  return bpp == 2 ? (byte >> (6 - 2 * (x % 4))) & 3 : (byte >> (7 - x % 8)) & 1;
}

TEST(NarrowBlockPut, EveryPixelLandsAtEveryOffsetInBothModesAndPutModes) {
  struct Case {
    ScreenMode mode;
    int width_bits;  // 1 or 2 row bytes; 15 leaves half a pixel of Graphics320 undrawn
  };
  for (const Case c : {Case{ScreenMode::Graphics320, 16}, Case{ScreenMode::Graphics320, 6},
                       Case{ScreenMode::Graphics320, 15}, Case{ScreenMode::Graphics640, 16},
                       Case{ScreenMode::Graphics640, 5}}) {
    const int bpp = c.mode == ScreenMode::Graphics320 ? 2 : 1;
    // The pixel count rounds down and the byte count rounds up: 15 bits give 7 whole pixels of
    // Graphics320 but still 2 bytes a row.
    const int width_px = c.width_bits / bpp, row_bytes = (c.width_bits + 7) / 8, height = 3;
    // Two header words, then the row bytes packed two to a word and rounded up: three rows of one
    // byte need two data words.
    std::vector<uint16_t> block(2 + (row_bytes * height + 1) / 2);
    block[0] = static_cast<uint16_t>(c.width_bits);
    block[1] = static_cast<uint16_t>(height);
    // The padding bits beyond the last pixel get pattern values too, so a put that draws them
    // changes a pixel that should have kept its background.
    for (size_t k = 2; k < block.size(); ++k) block[k] = static_cast<uint16_t>(0x9C35 * k + 0x1234);
    for (const PutMode put : {PutMode::Replace, PutMode::Xor}) {
      // Nine starts in a row cover every pixel offset within a byte in both modes, four in
      // Graphics320 and eight in Graphics640, and run on into the next byte.
      for (int x = 0; x < 9; ++x) {
        // Each offset is tried from the left edge and from the right one; at x = 0 the second
        // position ends exactly on the last column.
        for (const int at : {x, BusyScreen(c.mode).Width() - width_px - x}) {
          Screen screen = BusyScreen(c.mode);
          const Screen before = screen;
          ASSERT_EQ(screen.PutImage(at, 2, block, put), ImageResult::Done) << at;
          // Rows 0 to 7 take in two rows above the block and three below it, so a write outside
          // its height is caught as well.
          for (int y = 0; y < 8; ++y) {
            for (int px = 0; px < screen.Width(); ++px) {
              int expected = before.Pixel(px, y);
              if (y >= 2 && y < 2 + height && px >= at && px < at + width_px) {
                const int drawn = BlockPixel(block, row_bytes, y - 2, px - at, bpp);
                // Xor combines attributes, not colours on show: a drawn 3 over a 1 gives 2, and a
                // drawn 0 leaves the pixel alone.
                expected = put == PutMode::Replace ? drawn : expected ^ drawn;
              }
              ASSERT_EQ(screen.Pixel(px, y), expected) << "bits " << c.width_bits << " at " << at << " pixel " << px
                                                       << "," << y;
            }
          }
        }
      }
    }
  }
}

// Cell pictures as a glyph set keeps them (rows far apart) and as blocks keep them.
struct CellPictures {
  // Row r of code c is word 64 * r + c, so the 512 words hold 64 pictures of eight rows and a code
  // must stay below 64.
  std::vector<uint16_t> set = std::vector<uint16_t>(8 * 64);
  std::array<uint16_t, 8> block_rows{0xC003, 0x300C, 0x0C30, 0x03C0, 0x03C0, 0x0C30, 0x300C, 0xC003};
  CellPictures() {
    for (size_t i = 0; i < set.size(); ++i) set[i] = static_cast<uint16_t>(0x6D2B * i + 0x0F0F);
  }
  // Points at row 0 of the picture; the step of 64 leads to the next row. The rows are not copied,
  // so this object must outlive the CellRows made from it.
  CellRows Glyph(int code) const { return CellRows{&set[static_cast<size_t>(code)], 64}; }
  CellRows Block() const { return CellRows{block_rows.data(), 1}; }
};

TEST(CellRowPut, DrawsWhatPuttingEachCellAloneDraws) {
  const CellPictures pictures;
  for (int count = 1; count <= 9; ++count) {
    std::vector<CellRows> cells;
    // Every third cell comes from the block, which mixes steps of 64 and 1 in one run. The highest
    // glyph code used is 7 * 7 + 1 = 50.
    for (int i = 0; i < count; ++i) cells.push_back(i % 3 == 2 ? pictures.Block() : pictures.Glyph(7 * i + 1));
    // The last column makes the run end at the right edge: nine cells from column 31 fill columns
    // 31 to 39.
    for (const int column : {0, 1, 40 - count}) {
      Screen one_by_one = BusyScreen(ScreenMode::Graphics320);
      Screen at_once = one_by_one;
      for (int i = 0; i < count; ++i) {
        // An image block of one cell: 16 bits wide, 8 rows, then one word a row gathered through
        // the picture's own step.
        std::array<uint16_t, 10> block{16, 8};
        for (int row = 0; row < 8; ++row) block[2 + row] = cells[i].first[cells[i].step * row];
        ASSERT_EQ(one_by_one.PutImage(8 * (column + i), 8, block, PutMode::Replace), ImageResult::Done);
      }
      ASSERT_EQ(at_once.PutCellRow(8 * column, 8, cells), ImageResult::Done) << count << " cells from " << column;
      EXPECT_EQ(at_once.Video(), one_by_one.Video()) << count << " cells from " << column;
      EXPECT_NE(at_once.Generation(), BusyScreen(ScreenMode::Graphics320).Generation());
    }
  }
}

// Pictures kept cell-major, each code's eight rows side by side (as the glyph sets keep
// them for drawing), alone and mixed with pictures whose rows lie apart.
TEST(CellRowPut, CellMajorPicturesDrawWhatPuttingEachCellAloneDraws) {
  const CellPictures pictures;
  // Here row r of code c is word 8 * c + r, so a picture's rows follow each other and the step is
  // 1.
  std::vector<uint16_t> cell_major(8 * 64);
  for (size_t i = 0; i < cell_major.size(); ++i) cell_major[i] = static_cast<uint16_t>(0x3B9D * i + 0x5A5A);
  const auto picture = [&](int code) { return CellRows{&cell_major[static_cast<size_t>(8 * code)], 1}; };
  for (const bool mixed : {false, true}) {
    for (int count = 1; count <= 13; ++count) {
      std::vector<CellRows> cells;
      // Steps of 11 keep neighbouring cells from being neighbouring codes, so a put that simply
      // reads on past a picture draws the wrong one. When mixed, cells 3 and 8 have their rows 64
      // words apart.
      for (int i = 0; i < count; ++i) cells.push_back(mixed && i % 5 == 3 ? pictures.Glyph(i) : picture(11 * i % 64));
      Screen one_by_one = BusyScreen(ScreenMode::Graphics320);
      Screen at_once = one_by_one;
      for (int i = 0; i < count; ++i) {
        std::array<uint16_t, 10> block{16, 8};
        for (int row = 0; row < 8; ++row) block[2 + row] = cells[i].first[cells[i].step * row];
        // The y of 4 puts the cells across two text rows: the run need not start on a multiple of
        // eight rows.
        ASSERT_EQ(one_by_one.PutImage(8 * (1 + i), 4, block, PutMode::Replace), ImageResult::Done);
      }
      ASSERT_EQ(at_once.PutCellRow(8, 4, cells), ImageResult::Done) << count;
      EXPECT_EQ(at_once.Video(), one_by_one.Video()) << count << (mixed ? " mixed" : "");
    }
  }
}

// A narrow block replacing the last pixels of video memory touches nothing beyond them.
TEST(NarrowBlockPut, TheLastRowsOfTheScreenTakeTheBlockExactly) {
  const std::array<uint16_t, 10> block{16, 8, 0xA55A, 0x0FF0, 0xC33C, 0x1234, 0x8001, 0x7FFE, 0x5AA5, 0xF00F};
  // At 304 the block is byte aligned, at 311 each row straddles three bytes and leaves one pixel
  // free, and at 312 it ends on the screen's last pixel.
  for (const int x : {304, 311, 312}) {
    Screen screen;
    screen.SetScreenMode(ScreenMode::Graphics320);
    for (int y = 190; y < 200; ++y) {
      for (int px = 0; px < 320; ++px) screen.PlotPixel(px, y, (px + y) % 4);
    }
    const Screen before = screen;
    ASSERT_EQ(screen.PutImage(x, 192, block, PutMode::Replace), ImageResult::Done) << x;
    for (int y = 190; y < 200; ++y) {
      for (int px = 0; px < 320; ++px) {
        int expected = before.Pixel(px, y);
        if (y >= 192 && px >= x && px < x + 8) {
          const uint16_t word = block[static_cast<size_t>(2 + y - 192)];
          const int byte = px - x < 4 ? word & 0xFF : word >> 8;  // low byte first
          expected = (byte >> (6 - 2 * ((px - x) % 4))) & 3;
        }
        ASSERT_EQ(screen.Pixel(px, y), expected) << "at " << x << " pixel " << px << "," << y;
      }
    }
  }
}

TEST(CellRowPut, RefusesRunsOffTheScreenOffTheByteGridOrInTheOtherModeAndChangesNothing) {
  const CellPictures pictures;
  const std::vector<CellRows> two{pictures.Glyph(1), pictures.Glyph(2)};
  struct Case {
    ScreenMode mode;
    int x, y;
  };
  // Two cells are 16 pixels wide: from 312 they would end at 328, and eight rows from 193 would
  // end at 201. An x of 2 is inside a byte, as Graphics320 has four pixels to each.
  for (const Case c : {Case{ScreenMode::Graphics320, 312, 0}, Case{ScreenMode::Graphics320, -8, 0},
                       Case{ScreenMode::Graphics320, 2, 0}, Case{ScreenMode::Graphics320, 0, 193},
                       Case{ScreenMode::Graphics320, 0, -1}, Case{ScreenMode::Graphics640, 0, 0}}) {
    Screen screen = BusyScreen(c.mode);
    const auto video = screen.Video();
    EXPECT_EQ(screen.PutCellRow(c.x, c.y, two), ImageResult::Refused) << c.x << "," << c.y;
    EXPECT_EQ(screen.Video(), video) << c.x << "," << c.y;
  }
  Screen screen = BusyScreen(ScreenMode::Graphics320);
  // 304 + 16 = 320 and 192 + 8 = 200, so the limits themselves are allowed.
  EXPECT_EQ(screen.PutCellRow(304, 192, two), ImageResult::Done) << "the last two cells fit";
}

}  // namespace
}  // namespace korvidex
