#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace korvidex {

// What a 9-pin dot-matrix printer puts on the paper for a byte stream. Dots sit on a grid
// of 1/120 inch across (the double-density graphics column) and 1/216 inch down (the
// smallest feed); needles are 3/216 inch apart, the top needle on the current line.

inline constexpr int kUnitsPerInchAcross = 120;
inline constexpr int kUnitsPerInchDown = 216;
inline constexpr int kNeedleSpacing = 3;   // 1/216 inch
inline constexpr int kLineFeedUnits = 36;  // LF: 1/6 inch
// Paper beyond which dots are dropped (and counted): a wide carriage and a length of
// continuous paper (40 inches), far more than any drawing needs.
inline constexpr int kMaxPageColumns = 1632;
inline constexpr int kMaxPageRows = 40 * kUnitsPerInchDown;

// How often each dot position was struck, row after row.
struct PrintedPage {
  int width = 0;   // in 1/120 inch
  int height = 0;  // in 1/216 inch
  std::vector<uint8_t> strikes;  // saturates at 255

  int StrikesAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return strikes[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// What the reader met besides what it understood.
struct PageReport {
  long unknown_bytes = 0;   // control bytes and sequences skipped (each sequence counts once)
  long dropped_dots = 0;    // dots beyond the paper
  bool truncated = false;   // the stream ended inside a sequence
};

// Reads ESC "@" (reset), ESC L and ESC K bit images (120 and 60 columns an inch), ESC J n
// (feed n/216 inch), CR and LF (feed 1/6 inch); both feeds return the carriage as well. Anything else is skipped and counted; the reader never
// fails, and a stream that ends inside a sequence ends the page where it stopped.
PrintedPage ReadPrinterStream(std::span<const uint8_t> stream, PageReport& report);

// A picture of the paper at 216 pixels an inch both ways, RGB, row after row: white paper
// with a margin, each dot a round blot of ribbon ink that grows darker with every strike.
struct PagePicture {
  int width_px = 0;
  int height_px = 0;
  std::vector<uint8_t> rgb;
};
inline constexpr int kPictureMarginPx = 54;  // 1/4 inch
PagePicture RenderPagePicture(const PrintedPage& page);

// The same picture as grey levels, one byte a pixel; a pixel of level g has the colour
// PageInkColour(g) (white paper is 255). A quarter of the memory of the RGB form.
struct PageGreyPicture {
  int width_px = 0;
  int height_px = 0;
  std::vector<uint8_t> grey;
};
PageGreyPicture RenderPageGrey(const PrintedPage& page);
std::array<uint8_t, 3> PageInkColour(uint8_t grey);

}  // namespace korvidex
