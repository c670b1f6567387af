#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace korvidex {

enum class ScreenMode : uint8_t { Graphics320, Graphics640 };
enum class PutMode : uint8_t { Replace, Xor };
enum class Newline : uint8_t { No, Yes };

// Video memory of both modes: 200 rows of 80 bytes, row after row. In Graphics320 a byte
// holds four pixels of two bits, in Graphics640 eight pixels of one bit; the leftmost pixel
// is in the most significant bits. This is also the row layout of an ImageBlock.
inline constexpr int kScreenHeight = 200;
inline constexpr int kBytesPerRow = 80;
inline constexpr int kVideoBytes = kScreenHeight * kBytesPerRow;  // 16000

// Words of an ImageBlock that holds a w x h rectangle taken in `mode` (header included).
constexpr size_t ImageBlockWords(int width_px, int height_px, ScreenMode mode) {
  const int width_bits = width_px * (mode == ScreenMode::Graphics320 ? 2 : 1);
  const int row_bytes = (width_bits + 7) / 8;
  return 2 + (static_cast<size_t>(row_bytes) * height_px + 1) / 2;
}

// Where the eight row words of one 8 x 8 cell picture are: `first`, then every `step` words
// on (1 in an ImageBlock, the set's glyph count in a glyph set).
struct CellRows {
  const uint16_t* first;
  ptrdiff_t step;
};

// What an image operation that the PC can refuse did. A refusal (the PC's error 5) leaves
// the screen and the block as they were.
enum class [[nodiscard]] ImageResult : uint8_t { Done, Refused };

// For an image operation on a rectangle that the caller keeps on the screen: a refusal
// there is a fault in the caller.
inline void ExpectDone([[maybe_unused]] ImageResult result) { assert(result == ImageResult::Done); }

// The emulated colour graphics screen. Every drawing operation of the program goes through
// here. Image operations that the PC refuses say so in their ImageResult; everything else
// silently clips.
class Screen {
 public:
  static constexpr int kDefaultColour = -1;  // "no colour given": the mode's foreground

  Screen();

  // Changing the mode clears the screen, restores the mode's palette, removes the viewport
  // and homes the text position; selecting the current mode changes nothing.
  void SetScreenMode(ScreenMode mode);
  ScreenMode Mode() const { return mode_; }
  int Width() const { return mode_ == ScreenMode::Graphics320 ? 320 : 640; }
  int TextColumns() const { return mode_ == ScreenMode::Graphics320 ? 40 : 80; }
  int BitsPerPixel() const { return mode_ == ScreenMode::Graphics320 ? 2 : 1; }

  void ClearScreen();
  void SetViewport(int x1, int y1, int x2, int y2);

  // Attribute -> display colour 0..15. Default maps: Graphics320 0 black, 1 cyan,
  // 2 magenta, 3 white; Graphics640 0 black, 1 white.
  void SetPalette(int attribute, int colour);
  int PaletteColour(int attribute) const { return palette_[attribute & 3]; }

  // Text in the 8 x 8 screen font at text rows and columns counted from 1.
  void PrintAt(int row, int column, std::string_view text, Newline newline);
  void Print(std::string_view text, Newline newline);  // continues at the text position
  void PrintNumber(long value, Newline newline);       // " 12 " / "-3 "
  // After a character in the last column the position stays there until the next character
  // (which wraps to the next row) or a newline, so a full row never leaves an empty one.
  int TextRow() const { return text_row_; }
  int TextColumn() const { return text_column_; }
  void SetTextPosition(int row, int column);  // clamped to the text grid

  void PlotPixel(double x, double y, int colour = kDefaultColour);
  void PlotPixelRelative(double dx, double dy, int colour = kDefaultColour);
  int ReadPixel(double x, double y) const;  // -1 outside the screen
  void DrawLine(int x1, int y1, int x2, int y2, int colour = kDefaultColour);
  void DrawFrame(int x1, int y1, int x2, int y2, int colour = kDefaultColour, uint16_t pattern = 0xFFFF);
  void TileFill(int x, int y, std::span<const uint8_t> tile, int border);
  // Pen moves from the last point: "R639 D199 L639 U199".
  void DrawPath(std::string_view commands);

  // ImageBlock in 16-bit words: width in bits, height, then the packed rows as bytes in
  // little-endian word order. Both are refused (nothing is then changed) for a block too
  // small for its rectangle, a rectangle or block not wholly on the screen.
  [[nodiscard]] ImageResult GetImage(int x1, int y1, int x2, int y2, std::span<uint16_t> block);
  [[nodiscard]] ImageResult PutImage(int x, int y, std::span<const uint16_t> block, PutMode mode);
  // Cells of Graphics320 side by side from a byte-aligned (x, y), as PutImage in Replace mode
  // would put them one by one, but a screen row of several cells at a time: a redraw puts a
  // thousand cells. Refused (nothing is then changed) in another mode, for an x off a byte
  // boundary, for a run not wholly on the screen.
  [[nodiscard]] ImageResult PutCellRow(int x, int y, std::span<const CellRows> cells);

  int LastPointX() const { return last_x_; }
  int LastPointY() const { return last_y_; }

  // What a host shows. The generation changes whenever anything visible changes.
  const std::array<uint8_t, kVideoBytes>& Video() const { return video_; }
  uint64_t Generation() const { return generation_; }
  // Attribute of a pixel, for hosts and tests (no range check beyond the screen).
  int Pixel(int x, int y) const;

 private:
  struct FillSeed {
    int16_t x, y;
  };

  void SetPixel(int x, int y, int attribute);  // x, y on the screen
  bool SetPixelClipped(int64_t x, int64_t y, int attribute);
  int Attribute(int colour) const;
  void ResetPalette();
  void PutGlyph(int row, int column, uint8_t ch);
  void NextLine();
  void Scroll();
  void WriteBits(int row, int first_bit, int end_bit, uint8_t value);
  void MarkFillBorders(int border);
  // Where pixel x sits in its video byte.
  int PixelShift(int x) const { return mode_ == ScreenMode::Graphics320 ? 6 - 2 * (x & 3) : 7 - (x & 7); }
  int PixelMask() const { return mode_ == ScreenMode::Graphics320 ? 3 : 1; }
  void Touch() { ++generation_; }

  std::array<uint8_t, kVideoBytes> video_{};
  std::array<uint8_t, 4> palette_{};
  ScreenMode mode_ = ScreenMode::Graphics640;
  int viewport_x1_ = 0, viewport_y1_ = 0, viewport_x2_ = 639, viewport_y2_ = 199;
  int text_row_ = 1, text_column_ = 1;
  bool wrap_pending_ = false;
  int last_x_ = 0, last_y_ = 0;
  uint64_t generation_ = 0;
  // Work space of TileFill, kept so that a fill allocates nothing in the common case: one bit
  // per position of the 640 x 200 grid that the fill may not enter, and the seeds of the
  // runs still to scan.
  std::array<uint64_t, kScreenHeight * 10> fill_closed_{};
  std::vector<FillSeed> fill_seeds_;
};

// The 8 x 8 screen font: 256 shapes of code page 437, eight row bytes each, top row first,
// leftmost pixel in bit 7.
const std::array<uint8_t, 256 * 8>& ScreenFont();

// Rounds to the nearest whole number, ties to even, as pixel coordinates are rounded.
int RoundHalfEven(double value);

}  // namespace korvidex
