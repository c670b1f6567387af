#include "core/screen.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/dos_error.h"

namespace korvidex {

namespace {

constexpr int kTextRows = 25;
constexpr int kFillWordsPerRow = 10;  // 640 bits of the fill mask per pixel row

// Each font bit doubled into two bits: a font row as eight attribute-3 pixels of Graphics320.
constexpr std::array<uint16_t, 256> MakeDoubledBits() {
  std::array<uint16_t, 256> table{};
  for (int value = 0; value < 256; ++value) {
    int doubled = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if ((value >> bit) & 1) doubled |= 3 << (2 * bit);
    }
    table[value] = static_cast<uint16_t>(doubled);
  }
  return table;
}
constexpr std::array<uint16_t, 256> kDoubledBits = MakeDoubledBits();

// A byte's bits in reverse order: the pixels of a Graphics640 byte, leftmost in bit 0.
constexpr std::array<uint8_t, 256> kReversedBits = [] {
  std::array<uint8_t, 256> table{};
  for (int value = 0; value < 256; ++value) {
    for (int bit = 0; bit < 8; ++bit) {
      if ((value >> bit) & 1) table[value] |= static_cast<uint8_t>(0x80 >> bit);
    }
  }
  return table;
}();

// For the low bits of the four pixel pairs of a Graphics320 byte (bits 6, 4, 2, 0, leftmost
// pixel first), the four pixels as bits 0..3, leftmost in bit 0.
constexpr std::array<uint8_t, 256> kOpenPairs = [] {
  std::array<uint8_t, 256> table{};
  for (int value = 0; value < 256; ++value) {
    for (int pixel = 0; pixel < 4; ++pixel) {
      if ((value >> (6 - 2 * pixel)) & 1) table[value] |= static_cast<uint8_t>(1 << pixel);
    }
  }
  return table;
}();

// Byte k of an ImageBlock's rows: the low byte of word 2 + k/2 for even k, its high byte for odd.
inline uint8_t BlockByte(std::span<const uint16_t> block, size_t k) {
  return static_cast<uint8_t>(block[2 + k / 2] >> ((k & 1) * 8));
}

inline void SetBlockByte(std::span<uint16_t> block, size_t k, uint8_t value) {
  uint16_t& word = block[2 + k / 2];
  if (k & 1) {
    word = static_cast<uint16_t>((word & 0x00FF) | (value << 8));
  } else {
    word = static_cast<uint16_t>((word & 0xFF00) | value);
  }
}

// Four screen bytes as one number, the first byte in the top bits, and back.
inline uint32_t BigEndianWord(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}
inline void StoreBigEndianWord(uint8_t* bytes, uint32_t word) {
  bytes[0] = static_cast<uint8_t>(word >> 24);
  bytes[1] = static_cast<uint8_t>(word >> 16);
  bytes[2] = static_cast<uint8_t>(word >> 8);
  bytes[3] = static_cast<uint8_t>(word);
}

// The bits of a byte from bit `first` (0 = most significant) up to, not including, `end`.
inline uint8_t BitRange(int first, int end) {
  return static_cast<uint8_t>((0xFF >> first) & (0xFF << (8 - end)));
}

}  // namespace

int RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // Far beyond any screen; keeps the conversion and later sums inside int.
  constexpr double kLimit = 1.0e9;
  value = std::clamp(value, -kLimit, kLimit);
  const double floor_value = std::floor(value);
  const double fraction = value - floor_value;
  auto rounded = static_cast<int>(floor_value);
  if (fraction > 0.5 || (fraction == 0.5 && rounded % 2 != 0)) ++rounded;
  return rounded;
}

Screen::Screen() {
  ResetPalette();
  fill_seeds_.reserve(1024);  // enough for the fills of a drawing; grows only for a maze
}

void Screen::ResetPalette() {
  if (mode_ == ScreenMode::Graphics320) {
    palette_ = {0, 3, 5, 7};  // black, cyan, magenta, white
  } else {
    palette_ = {0, 15, 0, 0};  // black, bright white
  }
}

void Screen::SetScreenMode(ScreenMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  video_.fill(0);
  ResetPalette();
  viewport_x1_ = 0;
  viewport_y1_ = 0;
  viewport_x2_ = Width() - 1;
  viewport_y2_ = kScreenHeight - 1;
  SetTextPosition(1, 1);
  Touch();
}

void Screen::ClearScreen() {
  const int x1 = std::max(viewport_x1_, 0);
  const int y1 = std::max(viewport_y1_, 0);
  const int x2 = std::min(viewport_x2_, Width() - 1);
  const int y2 = std::min(viewport_y2_, kScreenHeight - 1);
  const int bpp = BitsPerPixel();
  for (int y = y1; y <= y2 && x1 <= x2; ++y) WriteBits(y, x1 * bpp, (x2 + 1) * bpp, 0);
  SetTextPosition(1, 1);
  Touch();
}

void Screen::SetViewport(int x1, int y1, int x2, int y2) {
  viewport_x1_ = std::min(x1, x2);
  viewport_x2_ = std::max(x1, x2);
  viewport_y1_ = std::min(y1, y2);
  viewport_y2_ = std::max(y1, y2);
}

void Screen::SetPalette(int attribute, int colour) {
  const int attributes = mode_ == ScreenMode::Graphics320 ? 4 : 2;
  if (attribute < 0 || attribute >= attributes || colour < 0 || colour > 15) return;
  if (palette_[attribute] == colour) return;
  palette_[attribute] = static_cast<uint8_t>(colour);
  Touch();
}

// ---- Text -------------------------------------------------------------------------------

void Screen::SetTextPosition(int row, int column) {
  text_row_ = std::clamp(row, 1, kTextRows);
  text_column_ = std::clamp(column, 1, TextColumns());
  wrap_pending_ = false;
}

void Screen::PrintAt(int row, int column, std::string_view text, Newline newline) {
  SetTextPosition(row, column);
  Print(text, newline);
}

void Screen::Print(std::string_view text, Newline newline) {
  for (const char ch : text) {
    if (wrap_pending_) NextLine();
    PutGlyph(text_row_, text_column_, static_cast<uint8_t>(ch));
    if (text_column_ == TextColumns()) {
      wrap_pending_ = true;
    } else {
      ++text_column_;
    }
  }
  if (newline == Newline::Yes) NextLine();
}

void Screen::PrintNumber(long value, Newline newline) {
  std::string text = value < 0 ? "" : " ";
  text += std::to_string(value);
  text += ' ';
  Print(text, newline);
}

void Screen::NextLine() {
  wrap_pending_ = false;
  text_column_ = 1;
  if (text_row_ == kTextRows) {
    Scroll();
  } else {
    ++text_row_;
  }
}

void Screen::PutGlyph(int row, int column, uint8_t ch) {
  const auto& font = ScreenFont();
  const int top = 8 * (row - 1);
  for (int line = 0; line < 8; ++line) {
    const uint8_t shape = font[ch * 8 + line];
    uint8_t* video_row = &video_[(top + line) * kBytesPerRow];
    if (mode_ == ScreenMode::Graphics320) {
      const uint16_t doubled = kDoubledBits[shape];
      video_row[2 * (column - 1)] = static_cast<uint8_t>(doubled >> 8);
      video_row[2 * (column - 1) + 1] = static_cast<uint8_t>(doubled);
    } else {
      video_row[column - 1] = shape;
    }
  }
  Touch();
}

void Screen::Scroll() {
  constexpr int kTextRowBytes = 8 * kBytesPerRow;
  std::memmove(video_.data(), video_.data() + kTextRowBytes, kVideoBytes - kTextRowBytes);
  std::fill(video_.end() - kTextRowBytes, video_.end(), uint8_t{0});
  Touch();
}

// ---- Pixels -----------------------------------------------------------------------------

int Screen::Attribute(int colour) const {
  if (mode_ == ScreenMode::Graphics320) return colour < 0 ? 3 : std::min(colour, 3);
  return colour != 0 ? 1 : 0;
}

int Screen::Pixel(int x, int y) const {
  if (x < 0 || x >= Width() || y < 0 || y >= kScreenHeight) return -1;
  return (video_[y * kBytesPerRow + x * BitsPerPixel() / 8] >> PixelShift(x)) & PixelMask();
}

void Screen::SetPixel(int x, int y, int attribute) {
  uint8_t& byte = video_[y * kBytesPerRow + x * BitsPerPixel() / 8];
  const int shift = PixelShift(x);
  byte = static_cast<uint8_t>((byte & ~(PixelMask() << shift)) | (attribute << shift));
}

bool Screen::SetPixelClipped(int64_t x, int64_t y, int attribute) {
  if (x < 0 || x >= Width() || y < 0 || y >= kScreenHeight) return false;
  SetPixel(static_cast<int>(x), static_cast<int>(y), attribute);
  return true;
}

// Sets the bits [first_bit, end_bit) of a pixel row to the repeating byte `value`.
void Screen::WriteBits(int row, int first_bit, int end_bit, uint8_t value) {
  uint8_t* video_row = &video_[row * kBytesPerRow];
  const int first_byte = first_bit / 8;
  const int last_byte = (end_bit - 1) / 8;
  const auto put = [&](int index, int from, int to) {
    const uint8_t mask = BitRange(from, to);
    video_row[index] = static_cast<uint8_t>((video_row[index] & ~mask) | (value & mask));
  };
  if (first_byte == last_byte) {
    put(first_byte, first_bit % 8, end_bit - 8 * last_byte);
    return;
  }
  // The end bytes keep the bits outside the run; the bytes between them are taken whole.
  put(first_byte, first_bit % 8, 8);
  std::fill(video_row + first_byte + 1, video_row + last_byte, value);
  put(last_byte, 0, end_bit - 8 * last_byte);
}

void Screen::PlotPixel(double x, double y, int colour) {
  last_x_ = RoundHalfEven(x);
  last_y_ = RoundHalfEven(y);
  if (SetPixelClipped(last_x_, last_y_, Attribute(colour))) Touch();
}

void Screen::PlotPixelRelative(double dx, double dy, int colour) {
  PlotPixel(last_x_ + dx, last_y_ + dy, colour);
}

int Screen::ReadPixel(double x, double y) const { return Pixel(RoundHalfEven(x), RoundHalfEven(y)); }

// Bresenham's line: one pixel per step along the longer axis; the other coordinate steps
// when the true line has passed the midpoint between two pixels (ties stay put). Each step's
// pixel is computed directly, so only the steps that can be on the screen are visited. The
// line is always walked from its end with the smaller coordinate on the longer axis, so that
// a line drawn backwards has the same pixels and can be undone by drawing it again.
void Screen::DrawLine(int x1, int y1, int x2, int y2, int colour) {
  const int attribute = Attribute(colour);
  last_x_ = x2;
  last_y_ = y2;
  if (std::abs(int64_t{x2} - x1) >= std::abs(int64_t{y2} - y1) ? x2 < x1 : y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int64_t dx = int64_t{x2} - x1;
  const int64_t dy = int64_t{y2} - y1;
  const bool x_major = std::abs(dx) >= std::abs(dy);
  const int64_t major = x_major ? std::abs(dx) : std::abs(dy);
  const int64_t minor = x_major ? std::abs(dy) : std::abs(dx);
  const int64_t major_start = x_major ? x1 : y1;
  const int64_t minor_start = x_major ? y1 : x1;
  const int64_t major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  const int64_t minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
  const int64_t major_limit = x_major ? Width() : kScreenHeight;

  // Steps whose major coordinate lies on the screen.
  int64_t first = 0, last = major;
  if (major_step > 0) {
    first = std::max<int64_t>(first, -major_start);
    last = std::min<int64_t>(last, major_limit - 1 - major_start);
  } else {
    first = std::max<int64_t>(first, major_start - (major_limit - 1));
    last = std::min<int64_t>(last, major_start);
  }
  // A level line (the frames of the title and text screens) is one run of a pixel row.
  if (x_major && minor == 0) {
    if (first > last || y1 < 0 || y1 >= kScreenHeight) return;
    const int64_t left = std::min(major_start + major_step * first, major_start + major_step * last);
    const int64_t right = std::max(major_start + major_step * first, major_start + major_step * last);
    const int bpp = BitsPerPixel();
    WriteBits(y1, static_cast<int>(left) * bpp, static_cast<int>(right + 1) * bpp,
              static_cast<uint8_t>(attribute * (bpp == 2 ? 0x55 : 0xFF)));
    Touch();
    return;
  }
  bool drawn = false;
  for (int64_t step = first; step <= last; ++step) {
    const int64_t offset = major == 0 ? 0 : (2 * step * minor + major - 1) / (2 * major);
    const int64_t along = major_start + major_step * step;
    const int64_t across = minor_start + minor_step * offset;
    drawn |= x_major ? SetPixelClipped(along, across, attribute) : SetPixelClipped(across, along, attribute);
  }
  if (drawn) Touch();
}

void Screen::DrawFrame(int x1, int y1, int x2, int y2, int colour, uint16_t pattern) {
  const int attribute = Attribute(colour);
  last_x_ = x2;
  last_y_ = y2;
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  auto bit_set = [pattern](int64_t index) { return (pattern >> (15 - index % 16)) & 1; };
  bool drawn = false;
  // Every side starts its pattern at its top or left end.
  const int64_t x_from = std::max(left, 0), x_to = std::min(right, Width() - 1);
  for (int64_t x = x_from; x <= x_to; ++x) {
    if (!bit_set(x - left)) continue;
    drawn |= SetPixelClipped(x, top, attribute);
    drawn |= SetPixelClipped(x, bottom, attribute);
  }
  const int64_t y_from = std::max(top, 0), y_to = std::min(bottom, kScreenHeight - 1);
  for (int64_t y = y_from; y <= y_to; ++y) {
    if (!bit_set(y - top)) continue;
    drawn |= SetPixelClipped(left, y, attribute);
    drawn |= SetPixelClipped(right, y, attribute);
  }
  if (drawn) Touch();
}

void Screen::DrawPath(std::string_view commands) {
  size_t at = 0;
  while (at < commands.size()) {
    const char letter = static_cast<char>(commands[at] & ~0x20);  // upper case
    ++at;
    int dx = 0, dy = 0;
    switch (letter) {
      case 'R': dx = 1; break;
      case 'L': dx = -1; break;
      case 'D': dy = 1; break;
      case 'U': dy = -1; break;
      default: continue;  // blanks and anything unknown
    }
    int distance = 0;
    bool has_digits = false;
    while (at < commands.size() && commands[at] >= '0' && commands[at] <= '9') {
      distance = std::min(distance * 10 + (commands[at] - '0'), 1'000'000);
      has_digits = true;
      ++at;
    }
    if (!has_digits) distance = 1;
    // Far moves stop at a bound well outside any screen instead of overflowing.
    constexpr int64_t kBound = 1'000'000'000;
    const int to_x = static_cast<int>(std::clamp<int64_t>(int64_t{last_x_} + dx * distance, -kBound, kBound));
    const int to_y = static_cast<int>(std::clamp<int64_t>(int64_t{last_y_} + dy * distance, -kBound, kBound));
    DrawLine(last_x_, last_y_, to_x, to_y);
  }
}

// ---- Fill -------------------------------------------------------------------------------

// The fill keeps one bit per pixel, set for a pixel it may not enter: a border pixel, a
// pixel already painted, or a position beyond the right edge. Bit x % 64 of word x / 64 of
// the row stands for pixel x, so runs are found a word at a time.
void Screen::MarkFillBorders(int border) {
  const int width = Width();
  for (int row = 0; row < kScreenHeight; ++row) {
    uint64_t* closed = &fill_closed_[row * kFillWordsPerRow];
    const uint8_t* video_row = &video_[row * kBytesPerRow];
    std::fill(closed, closed + kFillWordsPerRow, ~uint64_t{0});
    for (int index = 0; index < kBytesPerRow; ++index) {
      uint64_t open = 0;
      if (mode_ == ScreenMode::Graphics320) {
        const int differing = video_row[index] ^ (border * 0x55);
        open = kOpenPairs[(differing | differing >> 1) & 0x55];
      } else {
        open = kReversedBits[video_row[index] ^ (border != 0 ? 0xFF : 0x00)];
      }
      const int x = index * width / kBytesPerRow;
      closed[x / 64] &= ~(open << (x % 64));
    }
  }
}

namespace {

// The first position at or after `from` whose bit equals `wanted` (640 when none).
int NextBit(const uint64_t* row, int from, bool wanted) {
  int word = from / 64;
  uint64_t bits = (wanted ? row[word] : ~row[word]) & (~uint64_t{0} << (from % 64));
  while (bits == 0) {
    if (++word == kFillWordsPerRow) return 64 * kFillWordsPerRow;
    bits = wanted ? row[word] : ~row[word];
  }
  return 64 * word + std::countr_zero(bits);
}

// The last set bit at or before `from` (-1 when none).
int PreviousSetBit(const uint64_t* row, int from) {
  int word = from / 64;
  uint64_t bits = row[word] & (~uint64_t{0} >> (63 - from % 64));
  while (bits == 0) {
    if (--word < 0) return -1;
    bits = row[word];
  }
  return 64 * word + 63 - std::countl_zero(bits);
}

void SetBits(uint64_t* row, int first, int last) {
  for (int word = first / 64; word <= last / 64; ++word) {
    const int from = word == first / 64 ? first % 64 : 0;
    const int to = word == last / 64 ? last % 64 : 63;
    row[word] |= (~uint64_t{0} << from) & (~uint64_t{0} >> (63 - to));
  }
}

}  // namespace

// A scanline flood: each seed grows into the widest open run on its row, the run is painted
// and closed, and every open run touching it on the rows above and below becomes a seed.
// Painted pixels are closed at once, so the tile may use the border colour and the fill
// still ends, and the area is decided by the screen as it was before the fill.
void Screen::TileFill(int x, int y, std::span<const uint8_t> tile, int border) {
  last_x_ = x;
  last_y_ = y;
  const int border_attribute = Attribute(border);
  if (tile.empty() || Pixel(x, y) < 0 || Pixel(x, y) == border_attribute) return;
  const int bpp = BitsPerPixel();
  MarkFillBorders(border_attribute);
  fill_seeds_.clear();
  fill_seeds_.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
  while (!fill_seeds_.empty()) {
    const FillSeed seed = fill_seeds_.back();
    fill_seeds_.pop_back();
    const int row = seed.y;
    uint64_t* closed = &fill_closed_[row * kFillWordsPerRow];
    if ((closed[seed.x / 64] >> (seed.x % 64)) & 1) continue;
    const int left = PreviousSetBit(closed, seed.x) + 1;
    const int right = NextBit(closed, seed.x, true) - 1;
    SetBits(closed, left, right);
    WriteBits(row, left * bpp, (right + 1) * bpp, tile[row % tile.size()]);
    for (const int next_row : {row - 1, row + 1}) {
      if (next_row < 0 || next_row >= kScreenHeight) continue;
      const uint64_t* next_closed = &fill_closed_[next_row * kFillWordsPerRow];
      for (int start = NextBit(next_closed, left, false); start <= right;) {
        fill_seeds_.push_back({static_cast<int16_t>(start), static_cast<int16_t>(next_row)});
        const int end = NextBit(next_closed, start, true);
        if (end >= right) break;
        start = NextBit(next_closed, end, false);
      }
    }
  }
  Touch();
}

// ---- Image blocks -----------------------------------------------------------------------

ImageResult Screen::GetImage(int x1, int y1, int x2, int y2, std::span<uint16_t> block) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (left < 0 || right >= Width() || top < 0 || bottom >= kScreenHeight) return ImageResult::Refused;
  const int bpp = BitsPerPixel();
  const int width_px = right - left + 1, height = bottom - top + 1;
  if (block.size() < ImageBlockWords(width_px, height, mode_)) return ImageResult::Refused;
  const int width_bits = width_px * bpp;
  const int row_bytes = (width_bits + 7) / 8;
  block[0] = static_cast<uint16_t>(width_bits);
  block[1] = static_cast<uint16_t>(height);
  const int first_bit = left * bpp;
  const int shift = first_bit % 8;
  const uint8_t last_mask = BitRange(0, width_bits - 8 * (row_bytes - 1));
  size_t k = 0;
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* video_row = &video_[y * kBytesPerRow + first_bit / 8];
    for (int index = 0; index < row_bytes; ++index, ++k) {
      int value = video_row[index] << shift;
      // The next screen byte exists whenever it holds pixels of this block byte.
      if (shift != 0 && first_bit / 8 + index + 1 < kBytesPerRow) value |= video_row[index + 1] >> (8 - shift);
      uint8_t byte = static_cast<uint8_t>(value);
      if (index == row_bytes - 1) byte &= last_mask;
      SetBlockByte(block, k, byte);
    }
  }
  if (k & 1) SetBlockByte(block, k, 0);  // the pad byte of the last word
  last_x_ = x2;
  last_y_ = y2;
  return ImageResult::Done;
}

ImageResult Screen::PutImage(int x, int y, std::span<const uint16_t> block, PutMode mode) {
  if (block.size() < 2) return ImageResult::Refused;
  const int bpp = BitsPerPixel();
  const int width_bits = block[0];
  const int width_px = width_bits >> (bpp - 1);  // bpp is 1 or 2; a shift keeps the hot path short
  const int height = block[1];
  const int row_bytes = (width_bits + 7) / 8;
  if (block.size() < 2 + (static_cast<size_t>(row_bytes) * height + 1) / 2) return ImageResult::Refused;
  if (x < 0 || y < 0 || x > Width() - width_px || y > kScreenHeight - height) return ImageResult::Refused;
  last_x_ = x;
  last_y_ = y;
  if (width_px == 0 || height == 0) return ImageResult::Done;
  const int first_bit = x * bpp;
  const int shift = first_bit % 8;
  uint8_t* video_row = &video_[y * kBytesPerRow + first_bit / 8];

  if (width_bits == 16 && shift == 0 && mode == PutMode::Replace) {
    // A cell of Graphics320 on a byte boundary: one block word per screen row, whose low
    // byte comes first, which is the host's own order on a little-endian machine.
    const uint16_t* words = block.data() + 2;
    for (int row = 0; row < height; ++row, video_row += kBytesPerRow) {
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(video_row, words + row, 2);
      } else {
        video_row[0] = static_cast<uint8_t>(words[row]);
        video_row[1] = static_cast<uint8_t>(words[row] >> 8);
      }
    }
    Touch();
    return ImageResult::Done;
  }

  // Only whole pixels are drawn; bits of a partial pixel at the end of a row stay out.
  const int drawn_bits = width_px * bpp;
  const int drawn_bytes = (drawn_bits + 7) / 8;

  if (row_bytes <= 2) {
    // A row of at most two bytes (a cell, a cursor) lands on at most three screen bytes:
    // it is shifted into place as one word. A screen byte is touched only where the mask
    // has bits, so nothing beyond the rectangle is read or written.
    const uint32_t row_mask = (0xFFFFU << (16 - drawn_bits)) & 0xFFFFU;
    const uint32_t mask = row_mask << (8 - shift);
    const auto mask0 = static_cast<uint8_t>(mask >> 16);  // never 0: the first pixel is drawn
    const auto mask1 = static_cast<uint8_t>(mask >> 8);
    const auto mask2 = static_cast<uint8_t>(mask);
    const bool xor_mode = mode == PutMode::Xor;
    // Two bytes a row are one block word, low byte first; one byte a row is half a word.
    const auto row_bits = [block, row_bytes, row_mask, shift](int row) {
      uint32_t word = 0;
      if (row_bytes == 2) {
        const uint32_t block_word = block[2 + static_cast<size_t>(row)];
        word = ((block_word & 0xFFU) << 8) | (block_word >> 8);
      } else {
        word = uint32_t{BlockByte(block, static_cast<size_t>(row))} << 8;
      }
      return (word & row_mask) << (8 - shift);
    };
    // Replacing, with a fourth screen byte after every row (kept as it is), each row is one
    // four-byte read and write, the leftmost pixel in the top bits.
    const size_t last_row_start = static_cast<size_t>(video_row - video_.data()) + static_cast<size_t>(height - 1) * kBytesPerRow;
    if (!xor_mode && last_row_start + 4 <= video_.size()) {
      const uint32_t keep = ~(mask << 8);
      for (int row = 0; row < height; ++row, video_row += kBytesPerRow) {
        const uint32_t bits = (BigEndianWord(video_row) & keep) | (row_bits(row) << 8);
        StoreBigEndianWord(video_row, bits);
      }
      Touch();
      return ImageResult::Done;
    }
    for (int row = 0; row < height; ++row, video_row += kBytesPerRow) {
      const uint32_t value = row_bits(row);
      const auto put = [xor_mode](uint8_t& screen_byte, uint8_t byte_mask, uint32_t bits) {
        const auto byte = static_cast<uint8_t>(bits);
        screen_byte = xor_mode ? static_cast<uint8_t>(screen_byte ^ byte)
                               : static_cast<uint8_t>((screen_byte & ~byte_mask) | byte);
      };
      put(video_row[0], mask0, value >> 16);
      if (mask1 != 0) put(video_row[1], mask1, value >> 8);
      if (mask2 != 0) put(video_row[2], mask2, value);
    }
    Touch();
    return ImageResult::Done;
  }

  const uint8_t last_mask = BitRange(0, drawn_bits - 8 * (drawn_bytes - 1));
  size_t row_start = 0;
  for (int row = 0; row < height; ++row, video_row += kBytesPerRow, row_start += static_cast<size_t>(row_bytes)) {
    for (int index = 0; index < drawn_bytes; ++index) {
      const uint8_t mask = index == drawn_bytes - 1 ? last_mask : uint8_t{0xFF};
      const uint8_t value = static_cast<uint8_t>(BlockByte(block, row_start + static_cast<size_t>(index)) & mask);
      // The block byte lands on up to two screen bytes.
      const uint8_t high_mask = static_cast<uint8_t>(mask >> shift);
      const uint8_t high_value = static_cast<uint8_t>(value >> shift);
      const uint8_t low_mask = static_cast<uint8_t>(mask << (8 - shift));
      const uint8_t low_value = static_cast<uint8_t>(value << (8 - shift));
      if (mode == PutMode::Replace) {
        video_row[index] = static_cast<uint8_t>((video_row[index] & ~high_mask) | high_value);
        if (low_mask != 0) video_row[index + 1] = static_cast<uint8_t>((video_row[index + 1] & ~low_mask) | low_value);
      } else {
        video_row[index] ^= high_value;
        if (low_mask != 0) video_row[index + 1] ^= low_value;
      }
    }
  }
  Touch();
  return ImageResult::Done;
}

namespace {

// Row `row` of a cell picture.
inline uint64_t CellRow(const CellRows& cell, int row) { return cell.first[cell.step * row]; }

// Two bytes of a row word, low byte first.
inline void StoreRowWord(uint8_t* video, uint16_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(video, &word, sizeof word);
  } else {
    video[0] = static_cast<uint8_t>(word);
    video[1] = static_cast<uint8_t>(word >> 8);
  }
}

}  // namespace

ImageResult Screen::PutCellRow(int x, int y, std::span<const CellRows> cells) {
  constexpr int kCellPixels = 8;
  const int count = static_cast<int>(cells.size());
  if (mode_ != ScreenMode::Graphics320 || x < 0 || x % 4 != 0 || y < 0 || y > kScreenHeight - kCellPixels ||
      count > (Width() - x) / kCellPixels) {
    return ImageResult::Refused;
  }
  if (count == 0) return ImageResult::Done;
  uint8_t* video_row = &video_[y * kBytesPerRow + x / 4];
  int index = 0;
  // Four cells make eight bytes of a screen row, stored at once on a little-endian host.
  for (; index + 4 <= count; index += 4, video_row += 8) {
    const CellRows a = cells[index], b = cells[index + 1], c = cells[index + 2], d = cells[index + 3];
#if defined(__SSE2__)
    // Four pictures whose rows lie side by side (the glyph sets' cell pictures, the blank
    // and bad cells): the 4 x 8 words are turned into 8 rows of four words in registers.
    if (a.step == 1 && b.step == 1 && c.step == 1 && d.step == 1) {
      const __m128i rows_a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.first));
      const __m128i rows_b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.first));
      const __m128i rows_c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.first));
      const __m128i rows_d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d.first));
      const __m128i ab_low = _mm_unpacklo_epi16(rows_a, rows_b), ab_high = _mm_unpackhi_epi16(rows_a, rows_b);
      const __m128i cd_low = _mm_unpacklo_epi16(rows_c, rows_d), cd_high = _mm_unpackhi_epi16(rows_c, rows_d);
      // Each register holds two screen rows: the low half goes to the first, the high half
      // to the next.
      const auto store_rows = [video_row](int first_row, __m128i rows) {
        uint8_t* out = video_row + first_row * kBytesPerRow;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), rows);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + kBytesPerRow), _mm_unpackhi_epi64(rows, rows));
      };
      store_rows(0, _mm_unpacklo_epi32(ab_low, cd_low));
      store_rows(2, _mm_unpackhi_epi32(ab_low, cd_low));
      store_rows(4, _mm_unpacklo_epi32(ab_high, cd_high));
      store_rows(6, _mm_unpackhi_epi32(ab_high, cd_high));
      continue;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
      // Four glyphs of one set, or four blanks, have their rows the same step apart: one
      // offset serves all four.
      if (a.step == b.step && a.step == c.step && a.step == d.step) {
        const ptrdiff_t step = a.step;
        ptrdiff_t offset = 0;
        for (int row = 0; row < kCellPixels; ++row, offset += step) {
          const uint64_t bytes = uint64_t{a.first[offset]} | uint64_t{b.first[offset]} << 16 |
                                 uint64_t{c.first[offset]} << 32 | uint64_t{d.first[offset]} << 48;
          std::memcpy(video_row + row * kBytesPerRow, &bytes, sizeof bytes);
        }
        continue;
      }
    }
    for (int row = 0; row < kCellPixels; ++row) {
      uint8_t* out = video_row + row * kBytesPerRow;
      if constexpr (std::endian::native == std::endian::little) {
        const uint64_t bytes = CellRow(a, row) | CellRow(b, row) << 16 | CellRow(c, row) << 32 | CellRow(d, row) << 48;
        std::memcpy(out, &bytes, sizeof bytes);
      } else {
        StoreRowWord(out, static_cast<uint16_t>(CellRow(a, row)));
        StoreRowWord(out + 2, static_cast<uint16_t>(CellRow(b, row)));
        StoreRowWord(out + 4, static_cast<uint16_t>(CellRow(c, row)));
        StoreRowWord(out + 6, static_cast<uint16_t>(CellRow(d, row)));
      }
    }
  }
  for (; index < count; ++index, video_row += 2) {
    for (int row = 0; row < kCellPixels; ++row) {
      StoreRowWord(video_row + row * kBytesPerRow, static_cast<uint16_t>(CellRow(cells[index], row)));
    }
  }
  last_x_ = x + kCellPixels * (count - 1);
  last_y_ = y;
  Touch();
  return ImageResult::Done;
}

}  // namespace korvidex
