/*
 * Turns the emulated screen's video bytes into a letterboxed picture of 32-bit pixels, redoing
 * just what changed. ScreenSource::Take compares the bytes with its last copy and writes the
 * differing ones as colours into the rows PictureScaler::SourceRow hands out, which also marks
 * those columns. Resize must come before a draw, because it builds the maps from picture pixels to
 * source pixels. A draw follows the marks through these maps, mixes pixels that straddle two
 * sources, and clears the marks.
 */
#include "platform/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/image_output.h"

namespace korvidex {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

uint32_t Argb(Rgb rgb) { return kOpaqueBlack | (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b; }

}  // namespace

// Tries the full width first and falls back to the full height. For 1000 x 600 the height would be
// 750, so the picture becomes 800 x 600 at x = 100.
PictureRect LetterboxRect(int width, int height) {
  int picture_width = width;
  int picture_height = width * 3 / 4;
  if (picture_height > height) {
    picture_height = height;
    picture_width = height * 4 / 3;
  }
  return PictureRect{(width - picture_width) / 2, (height - picture_height) / 2, std::max(picture_width, 1),
                     std::max(picture_height, 1)};
}

// The bounds test comes first, so the rounded-down results stay below the screen's size. With an
// 800 x 600 picture at x = 100 and a 640 wide screen, a click at (500, 300) gives (320, 100).
std::optional<PointerEvent> ClickOnPicture(int64_t x, int64_t y, const PictureRect& picture, int screen_width) {
  x -= picture.x;
  y -= picture.y;
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return std::nullopt;
  return PointerEvent{PointerAction::Click, static_cast<int>(x * screen_width / picture.width),
                      static_cast<int>(y * kScreenHeight / picture.height)};
}

// `first` never decreases along the result, which the binary searches in DrawFrom rely on. With 2
// source and 3 picture pixels the step is 2/3: pixel 1 covers 0.67 to 1.33, half of it in each
// source pixel, so it becomes {0, 128}.
std::vector<AxisSample> MapAxis(int source_count, int picture_count) {
  std::vector<AxisSample> samples(static_cast<size_t>(std::max(picture_count, 0)));
  const double step = static_cast<double>(source_count) / picture_count;
  for (int picture_pixel = 0; picture_pixel < picture_count; ++picture_pixel) {
    AxisSample& sample = samples[static_cast<size_t>(picture_pixel)];
    if (step >= 1.0) {
      sample = AxisSample{std::min(source_count - 1, static_cast<int>((picture_pixel + 0.5) * step)), 0};
      continue;
    }
    const double end = (picture_pixel + 1) * step;
    const int first = std::min(source_count - 1, static_cast<int>(picture_pixel * step));
    const double boundary = first + 1.0;
    int share = 0;
    // A share above 0 guarantees that source pixel first + 1 exists, and DrawFrom reads that row
    // or column without a further test. The tolerance keeps rounding errors at an exact boundary
    // from counting as a straddle.
    if (end > boundary + 1e-9 && first + 1 < source_count) {
      share = static_cast<int>(std::lround((end - boundary) / step * 256));
    }
    sample = AxisSample{first, std::clamp(share, 0, 256)};
  }
  return samples;
}

// The two weights add up to 256, so the shift by 8 brings each channel back to 0..255, rounded
// down. Mixing 255 with 0 at a share of 64 gives 255 * 192 / 256 = 191.
uint32_t MixColours(uint32_t first, uint32_t second, int second_share) {
  if (second_share == 0) return first;
  const auto keep = static_cast<uint32_t>(256 - second_share);
  const auto take = static_cast<uint32_t>(second_share);
  const uint32_t red = (((first >> 16) & 0xFF) * keep + ((second >> 16) & 0xFF) * take) >> 8;
  const uint32_t green = (((first >> 8) & 0xFF) * keep + ((second >> 8) & 0xFF) * take) >> 8;
  const uint32_t blue = ((first & 0xFF) * keep + (second & 0xFF) * take) >> 8;
  return kOpaqueBlack | (red << 16) | (green << 8) | blue;
}

// Every row starts out marked over its full width, so the first draw covers the whole black source
// even before a row is written.
PictureScaler::PictureScaler(int source_width, int source_height)
    : source_width_(source_width),
      source_height_(source_height),
      source_(static_cast<size_t>(source_width) * source_height, kOpaqueBlack),
      changed_(static_cast<size_t>(source_height), ColumnSpan{0, source_width - 1}),
      mixed_row_(static_cast<size_t>(source_width)) {}

// Marks add up until the next draw as one span per row: columns 0 to 7 and then 80 to 87 leave 0
// to 87 marked. The pointer returned is the start of the row, not `first_column`.
uint32_t* PictureScaler::SourceRow(int y, int first_column, int last_column) {
  ColumnSpan& span = changed_[static_cast<size_t>(y)];
  if (span.first > span.last) {
    span = ColumnSpan{first_column, last_column};
  } else {
    span = ColumnSpan{std::min(span.first, first_column), std::max(span.last, last_column)};
  }
  return &source_[static_cast<size_t>(y) * source_width_];
}

// The marks are left alone: they record changed source pixels, not a moved picture, so a
// ChangedRows draw would miss most of the new layout.
void PictureScaler::Resize(int target_width, int target_height) {
  target_width_ = target_width;
  target_height_ = target_height;
  picture_ = LetterboxRect(target_width, target_height);
  column_samples_ = MapAxis(source_width_, picture_.width);
  row_samples_ = MapAxis(source_height_, picture_.height);
}

const std::vector<PictureRect>& PictureScaler::Draw(uint32_t* target, int pitch_bytes, DrawExtent extent) {
  return DrawFrom(target, pitch_bytes, extent, 0, 0, true);
}

// Taking the picture's corner as origin cancels the picture's offset in DrawFrom, so its top left
// pixel lands on the first pixel of the buffer.
const std::vector<PictureRect>& PictureScaler::DrawPicture(uint32_t* picture_pixels, int pitch_bytes,
                                                           DrawExtent extent) {
  return DrawFrom(picture_pixels, pitch_bytes, extent, picture_.x, picture_.y, false);
}

// The rectangles live in `bands_` and are overwritten by the next draw. A ChangedRows draw leaves
// all other pixels as they are, so the target must still hold the previous picture.
const std::vector<PictureRect>& PictureScaler::DrawFrom(uint32_t* target, int pitch_bytes, DrawExtent extent,
                                                        int origin_x, int origin_y, bool with_bars) {
  bands_.clear();
  const bool whole = extent == DrawExtent::Whole;
  const auto target_row = [&](int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(target) +
                                       static_cast<ptrdiff_t>(y - origin_y) * pitch_bytes);
  };
  if (whole && with_bars) {
    for (int y = 0; y < target_height_; ++y) std::fill_n(target_row(y), target_width_, kOpaqueBlack);
  }
  const int last_source_column = source_width_ - 1;
  for (size_t picture_row = 0; picture_row < row_samples_.size(); ++picture_row) {
    const AxisSample& row = row_samples_[picture_row];
    const bool uses_next = row.next_share > 0;
    // The source columns of this picture row that changed, in either source row it shows.
    ColumnSpan span = whole ? ColumnSpan{0, last_source_column} : changed_[static_cast<size_t>(row.first)];
    if (!whole && uses_next) {
      const ColumnSpan& next = changed_[static_cast<size_t>(row.first + 1)];
      // An empty span is {0, -1}; taking its minimum with the other would stretch the result to
      // column 0, so it is replaced instead.
      if (span.first > span.last) {
        span = next;
      } else if (next.first <= next.last) {
        span = ColumnSpan{std::min(span.first, next.first), std::max(span.last, next.last)};
      }
    }
    if (span.first > span.last) continue;
    // The picture columns that show them: those whose source pixel, or the next one that
    // they mix in, lies in the span.
    const auto column_begin = column_samples_.begin();
    // Finds the first picture column whose last source pixel reaches the span. With 2 source
    // pixels shown as 3 and just source pixel 1 changed, it is column 1, which mixes that pixel
    // in, not column 2.
    const auto lowest = std::partition_point(column_begin, column_samples_.end(), [&](const AxisSample& column) {
      return column.first + (column.next_share > 0 ? 1 : 0) < span.first;
    });
    const auto end = std::partition_point(lowest, column_samples_.end(),
                                          [&](const AxisSample& column) { return column.first <= span.last; });
    // A shrunken picture skips source pixels. At a step of 2 the columns shown are 1, 3, 5 and so
    // on, so a change in column 0 alone draws nothing.
    if (lowest == end) continue;
    const int first_picture_column = static_cast<int>(lowest - column_begin);
    const int end_picture_column = static_cast<int>(end - column_begin);
    const int first_mixed = lowest->first;
    // Reaches one column past the last sample, because that picture column may mix in its right
    // neighbour. Likewise the range may start left of the changed span.
    const int last_mixed = std::min((end - 1)->first + 1, last_source_column);

    const uint32_t* upper = &source_[static_cast<size_t>(row.first) * source_width_];
    // Without a mix `lower` stays on the same row, since the loop reads it in any case and the
    // last source row has none below it.
    const uint32_t* lower = uses_next ? upper + source_width_ : upper;
    // Rows are mixed first and columns afterwards, so a picture pixel over a corner blends four
    // source pixels through two-way mixes.
    for (int column = first_mixed; column <= last_mixed; ++column) {
      mixed_row_[static_cast<size_t>(column)] = MixColours(upper[column], lower[column], row.next_share);
    }
    const int y = picture_.y + static_cast<int>(picture_row);
    uint32_t* out = target_row(y) + (picture_.x - origin_x) + first_picture_column;
    for (int picture_column = first_picture_column; picture_column < end_picture_column; ++picture_column) {
      const AxisSample& column = column_samples_[static_cast<size_t>(picture_column)];
      const auto at = static_cast<size_t>(column.first);
      const auto next = std::min<size_t>(at + 1, static_cast<size_t>(last_source_column));
      *out++ = MixColours(mixed_row_[at], mixed_row_[next], column.next_share);
    }

    const int left = picture_.x + first_picture_column;
    const int right = picture_.x + end_picture_column;
    // A row directly below the last band joins it and widens it. Columns 4 to 7 and, one row down,
    // 20 to 25 make one band with x = 4, width 22 and height 2.
    if (!bands_.empty() && bands_.back().y + bands_.back().height == y) {
      PictureRect& band = bands_.back();
      const int band_right = std::max(band.x + band.width, right);
      band.x = std::min(band.x, left);
      band.width = band_right - band.x;
      ++band.height;
    } else {
      bands_.push_back(PictureRect{left, y, right - left, 1});
    }
  }
  // Any draw uses up the marks, so a second target drawn from the same scaler needs a Whole draw
  // to catch up.
  std::fill(changed_.begin(), changed_.end(), ColumnSpan{});
  if (whole) bands_.assign(1, with_bars ? PictureRect{0, 0, target_width_, target_height_} : picture_);
  return bands_;
}

bool ScreenChanges::Take(const Screen& screen) {
  std::array<int, 4> palette{};
  for (int attribute = 0; attribute < 4; ++attribute) palette[static_cast<size_t>(attribute)] = screen.PaletteColour(attribute);
  // A new mode or palette changes how equal bytes look, so comparing bytes is enough only while
  // both stay the same.
  const bool same_look = shown_any_ && screen.Mode() == shown_mode_ && palette == shown_palette_;
  const auto& video = screen.Video();
  bool any = false;
  for (int y = 0; y < kScreenHeight; ++y) {
    const auto row = video.begin() + static_cast<ptrdiff_t>(y) * kBytesPerRow;
    const auto shown = shown_video_.begin() + static_cast<ptrdiff_t>(y) * kBytesPerRow;
    ByteSpan& span = rows_[static_cast<size_t>(y)];
    // The full row stands when the look changed; otherwise it is narrowed below. If bytes 10 and
    // 12 differ, the span becomes [10, 13), including the equal byte between them.
    span = ByteSpan{0, kBytesPerRow};
    if (same_look) {
      const auto mismatch = std::mismatch(row, row + kBytesPerRow, shown);
      if (mismatch.first == row + kBytesPerRow) {
        span = ByteSpan{};
        continue;
      }
      // The backward scan needs no lower bound: the byte at `first` is known to differ and stops
      // it.
      span.first = static_cast<int>(mismatch.first - row);
      while (row[span.end - 1] == shown[span.end - 1]) --span.end;
    }
    any = true;
  }
  if (!any) return false;
  shown_mode_ = screen.Mode();
  shown_palette_ = palette;
  shown_video_ = video;
  shown_any_ = true;
  return true;
}

// Changes count as taken once they are written to `scaler`, so one ScreenSource should keep
// feeding the same scaler. Several takes before a draw add up in its marks.
bool ScreenSource::Take(const Screen& screen, PictureScaler& scaler) {
  if (!changes_.Take(screen)) return false;
  std::array<uint32_t, 4> colours{};
  for (int attribute = 0; attribute < 4; ++attribute) {
    colours[static_cast<size_t>(attribute)] = Argb(DisplayColour(screen.PaletteColour(attribute)));
  }
  const bool wide = screen.Mode() == ScreenMode::Graphics640;
  const auto& video = screen.Video();
  for (int y = 0; y < kScreenHeight; ++y) {
    // Each changed byte is 8 source pixels in both modes.
    const ByteSpan& span = changes_.Row(y);
    if (span.Empty()) continue;
    const auto row = video.begin() + static_cast<ptrdiff_t>(y) * kBytesPerRow;
    // Bytes [10, 13) become columns 80 to 103. SourceRow returns the start of the row, hence the
    // second offset.
    uint32_t* out = scaler.SourceRow(y, 8 * span.first, 8 * span.end - 1) + 8 * span.first;
    for (int byte_index = span.first; byte_index < span.end; ++byte_index) {
      const unsigned byte = row[byte_index];
      // The highest bits are the leftmost pixel. In the wide mode each bit picks colour 0 or 1;
      // otherwise bit pairs pick one of four and are written twice, so 0x1B gives colours 0, 0, 1,
      // 1, 2, 2, 3, 3.
      if (wide) {
        for (int bit = 0; bit < 8; ++bit) *out++ = colours[(byte >> (7 - bit)) & 1];
      } else {
        for (int pixel = 0; pixel < 4; ++pixel) {
          const uint32_t colour = colours[(byte >> (6 - 2 * pixel)) & 3];
          *out++ = colour;
          *out++ = colour;
        }
      }
    }
  }
  return true;
}

}  // namespace korvidex
