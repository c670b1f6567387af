#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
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

// How far the dots of a stream reach: the width and height of the page ReadPrinterStream
// gives, found without keeping the page.
struct PageExtent {
  int width = 0;   // in 1/120 inch
  int height = 0;  // in 1/216 inch
};
PageExtent MeasurePrinterStream(std::span<const uint8_t> stream, PageReport& report);

// The rows of the page ReadPrinterStream gives, one after the other from the top, read from
// the stream as the head leaves them behind: only the few rows the needles can still reach
// are kept. `extent` is the stream's MeasurePrinterStream; the stream must outlive this.
class StreamStrikeRows {
 public:
  StreamStrikeRows(std::span<const uint8_t> stream, PageExtent extent);
  ~StreamStrikeRows();
  StreamStrikeRows(const StreamStrikeRows&) = delete;
  StreamStrikeRows& operator=(const StreamStrikeRows&) = delete;
  // The next row's extent.width strike counts, valid until the next call. At most
  // extent.height calls.
  const uint8_t* Next();

 private:
  class Window;
  struct Reading;
  std::span<const uint8_t> stream_;
  PageExtent extent_;
  PageReport report_;
  std::unique_ptr<Reading> reading_;
  size_t read_ = 0;
  int next_row_ = 0;
  bool finished_ = false;
};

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

// The rows of RenderPageGrey's picture one after the other, from the page's strike rows
// given in order by `strike_rows` (each of page.width counts, asked for once each, valid
// until the next ask): a few rows of ink are kept, never the picture.
class PageGreyRows {
 public:
  PageGreyRows(PageExtent page, std::function<const uint8_t*()> strike_rows);
  ~PageGreyRows();
  PageGreyRows(const PageGreyRows&) = delete;
  PageGreyRows& operator=(const PageGreyRows&) = delete;
  int width_px() const { return width_px_; }
  int height_px() const { return height_px_; }
  // Writes the next row (width_px greys) into `out`; at most height_px calls.
  void Next(std::span<uint8_t> out);

 private:
  struct Ink;
  PageExtent page_;
  int width_px_;
  int height_px_;
  std::function<const uint8_t*()> strike_rows_;
  std::unique_ptr<Ink> ink_;
  int next_row_ = 0;
};

}  // namespace korvidex
