#include "print/page_render.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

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
    if (byte == 0) return;
    if (x_ >= kMaxPageColumns) {
      report_.dropped_dots += std::popcount(byte);
      return;
    }
    // The needles that fire, the top one (bit 7) first.
    for (unsigned bits = byte; bits != 0;) {
      const int needle = std::countl_zero(static_cast<uint8_t>(bits));
      bits &= ~(0x80U >> needle);
      const long y = y_ + static_cast<long>(kNeedleSpacing) * needle;
      if (y >= kMaxPageRows) {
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

namespace {

// A needle leaves a dot about 1/72 inch across: 3 pixels at 216 per inch. Across, one
// column of 1/120 inch is 1.8 pixels, so neighbouring dots overlap as on paper.
constexpr double kPixelsPerColumn = static_cast<double>(kUnitsPerInchDown) / kUnitsPerInchAcross;
constexpr double kBlotRadiusPx = 1.5;
constexpr double kInkPerStrike = 1.2;  // each strike lets through e^-1.2 of the light
constexpr int kBlotPx = 4;             // a blot touches 4 x 4 pixels

int PictureWidth(const PrintedPage& page) {
  const int paper_columns = std::max(page.width, 960);
  return 2 * kPictureMarginPx + static_cast<int>(std::ceil(paper_columns * kPixelsPerColumn));
}
int PictureHeight(const PrintedPage& page) { return 2 * kPictureMarginPx + page.height + kNeedleSpacing; }

// How much of each of the 4 x 4 pixels a blot covers, for the blots of one column. The
// blot's centre is at (x + 1/2) columns across and half a needle spacing below its row
// (whose top pixel row is the row's own), so only the column decides the picture.
struct ColumnBlot {
  int left_px;
  std::array<std::array<double, kBlotPx>, kBlotPx> coverage;  // [row][column]
};

ColumnBlot MakeColumnBlot(int x) {
  ColumnBlot blot{};
  const double centre_x = kPictureMarginPx + (x + 0.5) * kPixelsPerColumn;
  const double centre_y = 0.5 * kNeedleSpacing;
  blot.left_px = static_cast<int>(std::floor(centre_x - kBlotRadiusPx));
  const int top = static_cast<int>(std::floor(centre_y - kBlotRadiusPx));
  for (int dy = 0; dy < kBlotPx; ++dy) {
    for (int dx = 0; dx < kBlotPx; ++dx) {
      const double distance = std::hypot(blot.left_px + dx + 0.5 - centre_x, top + dy + 0.5 - centre_y);
      blot.coverage[dy][dx] = std::clamp(kBlotRadiusPx + 0.5 - distance, 0.0, 1.0);
    }
  }
  return blot;
}

// The grey of a pixel that holds `ink`, remembering recent answers: a page has few
// distinct amounts of ink.
class InkShade {
 public:
  uint8_t operator()(float ink) {
    if (ink == 0.0F) return 255;
    uint32_t bits = 0;
    std::memcpy(&bits, &ink, sizeof bits);
    Entry& entry = entries_[(bits * 2654435761U) >> (32 - kEntryBits)];
    if (!entry.used || entry.bits != bits) {
      const double light = std::exp(-kInkPerStrike * ink);
      entry = Entry{bits, static_cast<uint8_t>(std::lround(255.0 * light)), true};
    }
    return entry.grey;
  }

 private:
  static constexpr int kEntryBits = 12;
  struct Entry {
    uint32_t bits = 0;
    uint8_t grey = 0;
    bool used = false;
  };
  std::vector<Entry> entries_ = std::vector<Entry>(size_t{1} << kEntryBits);
};

}  // namespace

std::array<uint8_t, 3> PageInkColour(uint8_t grey) {
  // Ribbon ink is a slightly blue black on white paper.
  return {grey, grey, static_cast<uint8_t>(std::min(255, grey + (255 - grey) / 8))};
}

PageGreyPicture RenderPageGrey(const PrintedPage& page) {
  PageGreyPicture picture;
  picture.width_px = PictureWidth(page);
  picture.height_px = PictureHeight(page);
  const auto width = static_cast<size_t>(picture.width_px);
  picture.grey.assign(width * static_cast<size_t>(picture.height_px), 255);

  std::vector<ColumnBlot> blots;
  blots.reserve(static_cast<size_t>(page.width));
  for (int x = 0; x < page.width; ++x) blots.push_back(MakeColumnBlot(x));

  // The blots of dot row y fall on pixel rows margin + y .. margin + y + 3, so once row y
  // is struck, pixel row margin + y has all its ink: four rows of ink are enough, each
  // reused for the row four below once it is shaded. Each pixel takes its ink in the same
  // order as row after row of the whole page would give it, so the sums are the same.
  std::array<std::vector<float>, kBlotPx> ink;
  for (std::vector<float>& row : ink) row.assign(width, 0.0F);
  InkShade shade;
  const auto finish_row = [&](int pixel_row) {
    std::vector<float>& row = ink[static_cast<size_t>(pixel_row % kBlotPx)];
    uint8_t* grey = &picture.grey[static_cast<size_t>(pixel_row) * width];
    for (size_t px = 0; px < width; ++px) {
      if (row[px] != 0.0F) grey[px] = shade(row[px]);
    }
    std::fill(row.begin(), row.end(), 0.0F);
  };
  for (int y = 0; y < page.height; ++y) {
    const int top = kPictureMarginPx + y;
    const uint8_t* strikes = &page.strikes[static_cast<size_t>(y) * static_cast<size_t>(page.width)];
    for (int x = 0; x < page.width; ++x) {
      if (strikes[x] == 0) continue;
      const ColumnBlot& blot = blots[static_cast<size_t>(x)];
      for (int dy = 0; dy < kBlotPx; ++dy) {
        float* row = &ink[static_cast<size_t>((top + dy) % kBlotPx)][static_cast<size_t>(blot.left_px)];
        // A pixel the blot misses takes +0, which leaves its ink as it is.
        for (int dx = 0; dx < kBlotPx; ++dx) row[dx] += static_cast<float>(blot.coverage[dy][dx] * strikes[x]);
      }
    }
    finish_row(top);
  }
  for (int dy = 1; dy < kBlotPx; ++dy) {
    if (page.height > 0) finish_row(kPictureMarginPx + page.height - 1 + dy);
  }
  return picture;
}

PagePicture RenderPagePicture(const PrintedPage& page) {
  const PageGreyPicture grey = RenderPageGrey(page);
  PagePicture picture;
  picture.width_px = grey.width_px;
  picture.height_px = grey.height_px;
  picture.rgb.resize(grey.grey.size() * 3);
  for (size_t index = 0; index < grey.grey.size(); ++index) {
    const std::array<uint8_t, 3> colour = PageInkColour(grey.grey[index]);
    std::copy(colour.begin(), colour.end(), picture.rgb.begin() + static_cast<std::ptrdiff_t>(3 * index));
  }
  return picture;
}

}  // namespace korvidex
