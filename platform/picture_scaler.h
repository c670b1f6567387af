#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/pointer.h"
#include "core/screen.h"

namespace korvidex {

// A rectangle of target pixels.
struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The largest 4:3 rectangle centred in a width x height area (at least 1 x 1).
PictureRect LetterboxRect(int width, int height);

// A click at (x, y) of an area that shows the screen as `picture`: on the emulated pixel
// under it, counted in the screen's own pixels (`screen_width` across, 200 down); nothing on
// the bars beside the picture.
std::optional<PointerEvent> ClickOnPicture(int64_t x, int64_t y, const PictureRect& picture, int screen_width);

// Where one picture pixel takes its colour from along one direction: the first source pixel
// it covers and the share (0..256) of the next one.
struct AxisSample {
  int first = 0;
  int next_share = 0;
  friend bool operator==(const AxisSample&, const AxisSample&) = default;
};

// For each of `picture_count` picture pixels along one direction: the source pixel (of
// `source_count`) it takes its colour from. Enlarged, a picture pixel lies in one source
// pixel, or straddles two and mixes them by how much of it each covers; made smaller, it
// takes the source pixel at its centre.
std::vector<AxisSample> MapAxis(int source_count, int picture_count);

// Two 0xAARRGGBB colours mixed by the share (0..256) of the second; opaque.
uint32_t MixColours(uint32_t first, uint32_t second, int second_share);

enum class DrawExtent : uint8_t { ChangedRows, Whole };

// Scales a picture of source colours into a target of 32-bit pixels, letterboxed to 4:3 with
// sharp pixels: each target pixel takes the colour of the source pixel it lies in, and only
// a pixel that straddles two source pixels mixes them. The source columns written in each
// row are marked, so that a draw computes and reports only the target pixels that show them.
class PictureScaler {
 public:
  PictureScaler(int source_width, int source_height);

  int source_width() const { return source_width_; }
  int source_height() const { return source_height_; }
  // One source row of 0xAARRGGBB colours, to be written; it is drawn again at the next draw.
  uint32_t* SourceRow(int y) { return SourceRow(y, 0, source_width_ - 1); }
  // The same, when only its columns `first_column` to `last_column` are written.
  uint32_t* SourceRow(int y, int first_column, int last_column);
  // The target size; the next draw must be Whole.
  void Resize(int target_width, int target_height);
  const PictureRect& picture() const { return picture_; }

  // Draws into `target` (rows `pitch_bytes` apart, of the size given to Resize). Whole: every
  // target pixel, the bars beside the picture black. ChangedRows: only the picture pixels
  // that show source pixels written since the last draw. Returns the target rectangles
  // drawn, one for each run of neighbouring rows (the columns drawn in any of them).
  const std::vector<PictureRect>& Draw(uint32_t* target, int pitch_bytes, DrawExtent extent);
  // The same into a target that holds the picture only (picture().width x picture().height,
  // its first pixel the picture's top left): the bars are left to whoever shows it. The
  // rectangles returned are still in the coordinates of the whole target.
  const std::vector<PictureRect>& DrawPicture(uint32_t* picture_pixels, int pitch_bytes, DrawExtent extent);

 private:
  // Draws into `target`, whose pixel (0, 0) is the target's pixel (origin_x, origin_y).
  const std::vector<PictureRect>& DrawFrom(uint32_t* target, int pitch_bytes, DrawExtent extent, int origin_x,
                                           int origin_y, bool with_bars);

  int source_width_;
  int source_height_;
  std::vector<uint32_t> source_;
  // The source columns written in each row since the last draw; first > last: none.
  struct ColumnSpan {
    int first = 0;
    int last = -1;
  };
  std::vector<ColumnSpan> changed_;
  std::vector<AxisSample> column_samples_;
  std::vector<AxisSample> row_samples_;
  std::vector<uint32_t> mixed_row_;  // one source row mixed with the next
  std::vector<PictureRect> bands_;
  int target_width_ = 0;
  int target_height_ = 0;
  PictureRect picture_;
};

// Bytes [first, end) of a screen row; first >= end: none.
struct ByteSpan {
  int first = 0;
  int end = 0;
  bool Empty() const { return first >= end; }
};

// What changed on the screen since it was taken last: for each row the bytes from the first
// to the last that differ, or every byte after a mode or palette change or the first time.
class ScreenChanges {
 public:
  // Compares the screen with what was taken last and takes it; false when nothing changed.
  bool Take(const Screen& screen);
  // The bytes of row `y` that changed at the last Take.
  const ByteSpan& Row(int y) const { return rows_[static_cast<size_t>(y)]; }

 private:
  std::array<ByteSpan, kScreenHeight> rows_{};
  std::array<uint8_t, kVideoBytes> shown_video_{};
  ScreenMode shown_mode_ = ScreenMode::Graphics640;
  std::array<int, 4> shown_palette_{};
  bool shown_any_ = false;
};

// The emulated screen as the scaler's source: 640 x 200 colours, a pixel of the 320 x 200
// screen being two of them, in the display colours of the screen's palette.
inline constexpr int kScreenSourceWidth = 640;

class ScreenSource {
 public:
  // Writes the screen's rows that differ from what was taken last (all of them after a mode
  // or palette change, or the first time) into `scaler`; false when none did.
  bool Take(const Screen& screen, PictureScaler& scaler);

 private:
  ScreenChanges changes_;
};

}  // namespace korvidex
