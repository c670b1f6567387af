#include "print/page_render.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace korvidex {

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr int kNeedles = 8;  // the 9th needle takes no part in bit images

// Steps through the stream one byte at a time; every state knows what the next byte means,
// so a bad or short stream can only end early, never lose its place. Each dot that lands on
// the paper goes to `Paper::Dot(row, x)`; the head only ever moves down the paper, so a row
// above head_row() gets no more dots.
template <typename Paper>
class StreamReader {
 public:
  StreamReader(PageReport& report, Paper& paper) : report_(report), paper_(paper) {}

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

  // Reads bytes until the head has moved below `row` or the bytes end; gives how many it read.
  // The data of a bit image, most of any printout, is read in one run.
  size_t Read(std::span<const uint8_t> bytes, long row = std::numeric_limits<long>::max()) {
    size_t at = 0;
    while (at < bytes.size() && y_ <= row) {
      if (state_ != State::ImageData) {
        Step(bytes[at++]);
        continue;
      }
      const size_t run = std::min(static_cast<size_t>(count_), bytes.size() - at);
      for (size_t k = 0; k < run; ++k) {
        Strike(bytes[at + k]);
        x_ += column_step_;
      }
      at += run;
      count_ -= static_cast<long>(run);
      if (count_ == 0) state_ = State::Ground;
    }
    return at;
  }

  void Finish() {
    if (state_ != State::Ground) report_.truncated = true;
  }

  long head_row() const { return y_; }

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
    if (y_ + kNeedleSpacing * (kNeedles - 1) < kMaxPageRows) {
      paper_.Column(byte, static_cast<size_t>(y_), static_cast<int>(x_));
      return;
    }
    // Near the end of the paper, needle by needle: the top one (bit 7) first.
    for (unsigned bits = byte; bits != 0;) {
      const int needle = std::countl_zero(static_cast<uint8_t>(bits));
      bits &= ~(0x80U >> needle);
      const long y = y_ + static_cast<long>(kNeedleSpacing) * needle;
      if (y >= kMaxPageRows) {
        ++report_.dropped_dots;
        continue;
      }
      paper_.Dot(static_cast<size_t>(y), static_cast<int>(x_));
    }
  }

  PageReport& report_;
  Paper& paper_;
  State state_ = State::Ground;
  long x_ = 0;
  long y_ = 0;
  long count_ = 0;
  int column_step_ = 1;
};

// The dots of one column of needles, `byte` fired with the top needle on `row`, the top one
// (bit 7) first.
template <typename Paper>
void DotsOfColumn(Paper& paper, uint8_t byte, size_t row, int x) {
  for (unsigned bits = byte; bits != 0;) {
    const int needle = std::countl_zero(static_cast<uint8_t>(bits));
    bits &= ~(0x80U >> needle);
    paper.Dot(row + static_cast<size_t>(kNeedleSpacing * needle), x);
  }
}

// The whole paper as far as it was printed on: kMaxPageColumns strike counts per row.
class WholePaper {
 public:
  void Column(uint8_t byte, size_t row, int x) { DotsOfColumn(*this, byte, row, x); }
  void Dot(size_t row, int x) {
    // The paper grows as the head reaches it, one full-width row at a time.
    if (row >= rows_) {
      rows_ = row + 1;
      grid_.resize(rows_ * kMaxPageColumns, 0);
    }
    uint8_t& strikes = grid_[row * kMaxPageColumns + static_cast<size_t>(x)];
    if (strikes < 255) ++strikes;
    width_ = std::max(width_, x + 1);
  }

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
  std::vector<uint8_t> grid_;
  size_t rows_ = 0;
  int width_ = 0;
};

// Only how far the dots reach.
class PaperExtent {
 public:
  // The lowest needle that fires is the lowest bit set.
  void Column(uint8_t byte, size_t row, int x) {
    Dot(row + static_cast<size_t>(kNeedleSpacing * (kNeedles - 1 - std::countr_zero(byte))), x);
  }
  void Dot(size_t row, int x) {
    rows_ = std::max(rows_, row + 1);
    width_ = std::max(width_, x + 1);
  }
  PageExtent Extent() const { return PageExtent{width_, static_cast<int>(rows_)}; }

 private:
  size_t rows_ = 0;
  int width_ = 0;
};

// The whole stream read onto `paper`.
template <typename Paper>
Paper& ReadOnto(Paper& paper, std::span<const uint8_t> stream, PageReport& report) {
  StreamReader reader(report, paper);
  reader.Read(stream);
  reader.Finish();
  return paper;
}

}  // namespace

PrintedPage ReadPrinterStream(std::span<const uint8_t> stream, PageReport& report) {
  WholePaper paper;
  return ReadOnto(paper, stream, report).Page();
}

PageExtent MeasurePrinterStream(std::span<const uint8_t> stream, PageReport& report) {
  PaperExtent paper;
  return ReadOnto(paper, stream, report).Extent();
}

// The rows the head has not yet left behind, in a ring: a dot lands at most seven needle
// spacings below the head, and a row is handed on once the head is past it.
class StreamStrikeRows::Window {
 public:
  explicit Window(int width) : width_(static_cast<size_t>(width)), rows_(kRingRows * width_, 0) {}

  void Column(uint8_t byte, size_t row, int x) { DotsOfColumn(*this, byte, row, x); }
  void Dot(size_t row, int x) {
    uint8_t& strikes = rows_[(row % kRingRows) * width_ + static_cast<size_t>(x)];
    if (strikes < 255) ++strikes;
  }
  uint8_t* Row(size_t row) { return &rows_[(row % kRingRows) * width_]; }

 private:
  // The needles reach 7 spacings below the head; the ring holds that and the row handed on.
  static constexpr size_t kRingRows = 32;
  static_assert(kRingRows > 7 * kNeedleSpacing + 1);
  size_t width_;
  std::vector<uint8_t> rows_;
};

struct StreamStrikeRows::Reading {
  Reading(PageReport& report_in, int width) : report(report_in), window(width), reader(report, window) {}
  PageReport& report;
  Window window;
  StreamReader<Window> reader;
};

StreamStrikeRows::StreamStrikeRows(std::span<const uint8_t> stream, PageExtent extent)
    : stream_(stream), extent_(extent), reading_(std::make_unique<Reading>(report_, std::max(extent.width, 1))) {}

StreamStrikeRows::~StreamStrikeRows() = default;

const uint8_t* StreamStrikeRows::Next() {
  // The row handed on last is free for the row a ring further down.
  if (next_row_ > 0) {
    uint8_t* last = reading_->window.Row(static_cast<size_t>(next_row_ - 1));
    std::fill(last, last + extent_.width, 0);
  }
  const auto row = static_cast<size_t>(next_row_++);
  // The row is complete once the head has moved below it, or the stream has ended.
  read_ += reading_->reader.Read(stream_.subspan(read_), static_cast<long>(row));
  if (read_ == stream_.size() && !finished_) {
    reading_->reader.Finish();
    finished_ = true;
  }
  return reading_->window.Row(row);
}

namespace {

// A needle leaves a dot about 1/72 inch across: 3 pixels at 216 per inch. Across, one
// column of 1/120 inch is 1.8 pixels, so neighbouring dots overlap as on paper.
constexpr double kPixelsPerColumn = static_cast<double>(kUnitsPerInchDown) / kUnitsPerInchAcross;
constexpr double kBlotRadiusPx = 1.5;
constexpr double kInkPerStrike = 1.2;  // each strike lets through e^-1.2 of the light
constexpr int kBlotPx = 4;             // a blot touches 4 x 4 pixels

int PictureWidth(PageExtent page) {
  const int paper_columns = std::max(page.width, 960);
  return 2 * kPictureMarginPx + static_cast<int>(std::ceil(paper_columns * kPixelsPerColumn));
}
int PictureHeight(PageExtent page) { return 2 * kPictureMarginPx + page.height + kNeedleSpacing; }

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

// The blots of dot row y fall on pixel rows margin + y .. margin + y + 3, so once row y is
// struck, pixel row margin + y has all its ink: four rows of ink are enough, each reused for
// the row four below once it is shaded. Each pixel takes its ink in the same order as row
// after row of the whole page would give it, so the sums are the same.
struct PageGreyRows::Ink {
  std::vector<ColumnBlot> blots;
  std::array<std::vector<float>, kBlotPx> rows;
  InkShade shade;
};

PageGreyRows::PageGreyRows(PageExtent page, std::function<const uint8_t*()> strike_rows)
    : page_(page),
      width_px_(PictureWidth(page)),
      height_px_(PictureHeight(page)),
      strike_rows_(std::move(strike_rows)),
      ink_(std::make_unique<Ink>()) {
  ink_->blots.reserve(static_cast<size_t>(page.width));
  for (int x = 0; x < page.width; ++x) ink_->blots.push_back(MakeColumnBlot(x));
  for (std::vector<float>& row : ink_->rows) row.assign(static_cast<size_t>(width_px_), 0.0F);
}

PageGreyRows::~PageGreyRows() = default;

void PageGreyRows::Next(std::span<uint8_t> out) {
  const int pixel_row = next_row_++;
  std::fill(out.begin(), out.end(), uint8_t{255});
  const int strike_row = pixel_row - kPictureMarginPx;
  if (page_.height == 0 || strike_row < 0 || strike_row >= page_.height + kBlotPx - 1) return;
  if (strike_row < page_.height) {
    const uint8_t* strikes = strike_rows_();
    for (int x = 0; x < page_.width; ++x) {
      if (strikes[x] == 0) continue;
      const ColumnBlot& blot = ink_->blots[static_cast<size_t>(x)];
      for (int dy = 0; dy < kBlotPx; ++dy) {
        float* row = &ink_->rows[static_cast<size_t>((pixel_row + dy) % kBlotPx)][static_cast<size_t>(blot.left_px)];
        // A pixel the blot misses takes +0, which leaves its ink as it is.
        for (int dx = 0; dx < kBlotPx; ++dx) row[dx] += static_cast<float>(blot.coverage[dy][dx] * strikes[x]);
      }
    }
  }
  std::vector<float>& row = ink_->rows[static_cast<size_t>(pixel_row % kBlotPx)];
  for (size_t px = 0; px < row.size(); ++px) {
    if (row[px] != 0.0F) out[px] = ink_->shade(row[px]);
  }
  std::fill(row.begin(), row.end(), 0.0F);
}

PageGreyPicture RenderPageGrey(const PrintedPage& page) {
  int strike_row = 0;
  PageGreyRows rows(PageExtent{page.width, page.height}, [&page, &strike_row] {
    return &page.strikes[static_cast<size_t>(strike_row++) * static_cast<size_t>(page.width)];
  });
  PageGreyPicture picture;
  picture.width_px = rows.width_px();
  picture.height_px = rows.height_px();
  const auto width = static_cast<size_t>(picture.width_px);
  picture.grey.resize(width * static_cast<size_t>(picture.height_px));
  for (size_t y = 0; y < static_cast<size_t>(picture.height_px); ++y) rows.Next(std::span(&picture.grey[y * width], width));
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
