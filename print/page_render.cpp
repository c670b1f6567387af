#include "print/page_render.h"

#include <algorithm>
#include <cmath>

namespace korvidex {

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr int kNeedles = 8;  // the 9th needle takes no part in bit images

// Steps through the stream one byte at a time; every state knows what the next byte means,
// so a bad or short stream can only end early, never lose its place.
class StreamReader {
 public:
  explicit StreamReader(PageReport& report) : report_(report) {}

  void Step(uint8_t byte) {
    switch (state_) {
      case State::Ground: Ground(byte); break;
      case State::Escape: Escape(byte); break;
      case State::FeedAmount:
        Feed(byte);
        state_ = State::Ground;
        break;
      case State::ImageCountLow:
        count_ = byte;
        state_ = State::ImageCountHigh;
        break;
      case State::ImageCountHigh:
        count_ += 256L * byte;
        state_ = count_ > 0 ? State::ImageData : State::Ground;
        break;
      case State::ImageData:
        Strike(byte);
        x_ += column_step_;
        if (--count_ == 0) state_ = State::Ground;
        break;
    }
  }

  void Finish() {
    if (state_ != State::Ground) report_.truncated = true;
  }

  // The paper as far as it was printed on.
  PrintedPage Page() const {
    PrintedPage page;
    page.width = width_;
    page.height = static_cast<int>(rows_);
    page.strikes.resize(static_cast<size_t>(page.width) * rows_);
    for (size_t row = 0; row < rows_; ++row) {
      const auto source = grid_.begin() + static_cast<std::ptrdiff_t>(row * kMaxPageColumns);
      std::copy(source, source + page.width, page.strikes.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(page.width)));
    }
    return page;
  }

 private:
  enum class State : uint8_t { Ground, Escape, FeedAmount, ImageCountLow, ImageCountHigh, ImageData };

  void Ground(uint8_t byte) {
    if (byte == kEsc) {
      state_ = State::Escape;
    } else if (byte == kCr) {
      x_ = 0;
    } else if (byte == kLf) {
      Feed(kLineFeedUnits);
    } else {
      ++report_.unknown_bytes;
    }
  }

  void Escape(uint8_t byte) {
    state_ = State::Ground;
    switch (byte) {
      case '@': x_ = 0; break;
      case 'J': state_ = State::FeedAmount; break;
      case 'L':
        column_step_ = 1;
        state_ = State::ImageCountLow;
        break;
      case 'K':
        column_step_ = 2;
        state_ = State::ImageCountLow;
        break;
      default: ++report_.unknown_bytes; break;
    }
  }

  // A feed prints the line and starts the next one at the left margin, so a pass that
  // follows a fine feed lies under the columns of the pass before it.
  void Feed(int units) {
    y_ += units;
    x_ = 0;
  }

  void Strike(uint8_t byte) {
    for (int needle = 0; needle < kNeedles; ++needle) {
      if ((byte & (0x80U >> needle)) == 0) continue;
      const long y = y_ + static_cast<long>(kNeedleSpacing) * needle;
      if (x_ >= kMaxPageColumns || y >= kMaxPageRows) {
        ++report_.dropped_dots;
        continue;
      }
      // The paper grows as the head reaches it, one full-width row at a time.
      const auto row = static_cast<size_t>(y);
      if (row >= rows_) {
        rows_ = row + 1;
        grid_.resize(rows_ * kMaxPageColumns, 0);
      }
      uint8_t& strikes = grid_[row * kMaxPageColumns + static_cast<size_t>(x_)];
      if (strikes < 255) ++strikes;
      width_ = std::max(width_, static_cast<int>(x_) + 1);
    }
  }

  PageReport& report_;
  State state_ = State::Ground;
  long x_ = 0;
  long y_ = 0;
  long count_ = 0;
  int column_step_ = 1;
  std::vector<uint8_t> grid_;  // kMaxPageColumns strike counts per row
  size_t rows_ = 0;
  int width_ = 0;
};

}  // namespace

PrintedPage ReadPrinterStream(std::span<const uint8_t> stream, PageReport& report) {
  StreamReader reader(report);
  for (const uint8_t byte : stream) reader.Step(byte);
  reader.Finish();

  return reader.Page();
}

PagePicture RenderPagePicture(const PrintedPage& page) {
  // A needle leaves a dot about 1/72 inch across: 3 pixels at 216 per inch. Across, one
  // column of 1/120 inch is 1.8 pixels, so neighbouring dots overlap as on paper.
  constexpr double kPixelsPerColumn = static_cast<double>(kUnitsPerInchDown) / kUnitsPerInchAcross;
  constexpr double kBlotRadiusPx = 1.5;
  constexpr double kInkPerStrike = 1.2;  // each strike lets through e^-1.2 of the light

  const int paper_columns = std::max(page.width, 960);
  PagePicture picture;
  picture.width_px = 2 * kPictureMarginPx + static_cast<int>(std::ceil(paper_columns * kPixelsPerColumn));
  picture.height_px = 2 * kPictureMarginPx + page.height + kNeedleSpacing;
  const size_t pixel_count = static_cast<size_t>(picture.width_px) * static_cast<size_t>(picture.height_px);
  std::vector<float> ink(pixel_count, 0.0F);

  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const int strikes = page.StrikesAt(x, y);
      if (strikes == 0) continue;
      const double centre_x = kPictureMarginPx + (x + 0.5) * kPixelsPerColumn;
      const double centre_y = kPictureMarginPx + y + 0.5 * kNeedleSpacing;
      const int left = static_cast<int>(std::floor(centre_x - kBlotRadiusPx));
      const int top = static_cast<int>(std::floor(centre_y - kBlotRadiusPx));
      for (int py = top; py <= top + 3; ++py) {
        for (int px = left; px <= left + 3; ++px) {
          const double distance = std::hypot(px + 0.5 - centre_x, py + 0.5 - centre_y);
          const double coverage = std::clamp(kBlotRadiusPx + 0.5 - distance, 0.0, 1.0);
          if (coverage <= 0.0) continue;
          ink[static_cast<size_t>(py) * static_cast<size_t>(picture.width_px) + static_cast<size_t>(px)] +=
              static_cast<float>(coverage * strikes);
        }
      }
    }
  }

  picture.rgb.resize(pixel_count * 3);
  for (size_t index = 0; index < pixel_count; ++index) {
    const double light = std::exp(-kInkPerStrike * ink[index]);
    const auto grey = static_cast<uint8_t>(std::lround(255.0 * light));
    // Ribbon ink is a slightly blue black on white paper.
    picture.rgb[3 * index] = grey;
    picture.rgb[3 * index + 1] = grey;
    picture.rgb[3 * index + 2] = static_cast<uint8_t>(std::min(255, grey + (255 - grey) / 8));
  }
  return picture;
}

}  // namespace korvidex
