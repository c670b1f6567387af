/*
 * Turns a drawing into the bytes a dot-matrix printer takes, one drawing column to a band, so the
 * drawing comes out lying on its side. Each cell becomes a pattern of fast bytes, a band gathers
 * those of a whole column, and each pass over the band sends its own share of their bits. A stream
 * is an opening, the bands from column 1 up, then a closing; BuildPrintStream makes it whole,
 * while SendJob asks for the same pieces one at a time. Nothing is kept between calls: the Append
 * functions only add to the caller's buffer.
 */
#include "print/print_stream.h"

#include <algorithm>
#include <cctype>

namespace korvidex {

namespace {

constexpr int kCellsPerBand = kLastRow;  // drawing rows 80 down to 1
constexpr int kBandBytes = kCellsPerBand * kBytesPerCell;

// Letters are squeezed differently from capitals and from graphic glyphs, so that each
// class keeps the rows that carry its strokes.
constexpr std::array<int, kBytesPerCell> kSymbolAndSmallLetterOrder{7, 7, 6, 5, 5, 4, 3, 3, 2, 1, 1, 0};
// Each order names all eight glyph rows and sends four of them twice; here the doubled rows are 5,
// 4, 2 and 1.
constexpr std::array<int, kBytesPerCell> kCapitalOrder{7, 6, 5, 5, 4, 4, 3, 2, 2, 1, 1, 0};
constexpr std::array<int, kBytesPerCell> kGraphicOrder{7, 6, 6, 5, 4, 4, 3, 3, 2, 1, 1, 0};

// The passes of a band. Fast uses all eight needles; the corrected passes use the upper
// four (A, B) or two (B1, B2) needles, which the feeds between them interleave.
enum class Pass : uint8_t { Fast, A, B, B1, B2 };

uint8_t PassMask(Pass pass) {
  switch (pass) {
    case Pass::Fast: return 0xFF;
    case Pass::A:
    case Pass::B: return 0xF0;
    case Pass::B1:
    case Pass::B2: return 0xC0;
  }
  return 0;
}

// The pass's share of a fast byte, moved up to the top needles.
uint8_t PassByte(Pass pass, uint8_t fast_byte) {
  // For fast byte 0xB7, A gives 0xB0 and B gives 0x70; B1 and B2 split that lower half into 0x40
  // and 0xC0.
  switch (pass) {
    case Pass::Fast: return fast_byte;
    case Pass::A: return static_cast<uint8_t>(fast_byte & 0xF0);
    case Pass::B: return static_cast<uint8_t>((fast_byte << 4) & 0xF0);
    case Pass::B1: return static_cast<uint8_t>((fast_byte << 4) & 0xC0);
    case Pass::B2: return static_cast<uint8_t>((fast_byte << 6) & 0xC0);
  }
  return 0;
}

// Keeps the low eight bits only, so 256 would go out as 0; SettingsFitBytes is the check that
// rules this out beforehand.
uint8_t Low(int16_t value) { return static_cast<uint8_t>(value & 0xFF); }

bool FitsByte(int16_t value) { return value >= 0 && value <= 255; }

// The fast bytes of the 80 cells of one drawing column, bottom row first.
void FillFastBand(std::array<uint8_t, kBandBytes>& band, const GlyphLookup& glyphs, const CellGrid& drawing, int column) {
  // The rows run from the bottom up and so do the bytes within each pattern, so the band is one
  // unbroken line. The patterns fill it exactly.
  auto out = band.begin();
  for (int row = kLastRow; row >= 1; --row) {
    const CellPattern pattern = FastCellPattern(glyphs, drawing.At(row, column));
    out = std::copy(pattern.begin(), pattern.end(), out);
  }
}

// One pass: its graphics line sent `strikes` times, repetitions joined by a carriage
// return so that the head strikes the same dots again without feeding.
void AppendPass(std::vector<uint8_t>& out, Pass pass, const std::array<uint8_t, kBandBytes>& fast_band,
                const Settings& settings, const PrintOptions& options) {
  std::array<uint8_t, kBandBytes> data{};
  const uint8_t mask = PassMask(pass);
  const bool negative = pass != Pass::Fast && options.polarity == Polarity::Negative;
  for (int index = 0; index < kBandBytes; ++index) {
    const uint8_t positive = PassByte(pass, fast_band[index]);
    // The positive bits all lie within the mask, so the subtraction flips them without a borrow:
    // 0xF0 - 0xB0 is 0x40. Needles outside the mask stay off, and a blank cell prints solid.
    data[index] = negative ? static_cast<uint8_t>(mask - positive) : positive;
  }
  // CellsEmittedInBand and BuildPrintStream clamp the strikes the same way; the three must agree.
  const int strikes = pass == Pass::Fast ? 1 : std::clamp(options.strikes, 1, kMaxStrikes);
  for (int strike = 0; strike < strikes; ++strike) {
    if (strike > 0) out.push_back(kCarriageReturn);
    out.insert(out.end(), {kEscape, Low(settings.graphics_command), Low(settings.graphics_count_low),
                           Low(settings.graphics_count_high)});
    out.insert(out.end(), data.begin(), data.end());
  }
}

void AppendFeed(std::vector<uint8_t>& out, int16_t command, int16_t amount) {
  out.insert(out.end(), {kEscape, Low(command), Low(amount)});
}

bool IsMultipleOfThree(int column) { return column % 3 == 0; }

}  // namespace

uint8_t DotByte(uint16_t glyph_row) {
  // Pixel p's colour has its low bit at bit 6 - 2p of the low byte for pixels 0..3 and at
  // bit 14 - 2(p - 4) for pixels 4..7.
  uint8_t dots = 0;
  for (int pixel = 0; pixel < 8; ++pixel) {
    // Only the low bit of a pixel's two-bit colour is tested, so colours 1 and 3 print and colour
    // 2 does not. Row 0x4040 has bits 6 and 14 set, which are pixels 0 and 4, and gives 0x88.
    const int low_bit = pixel < 4 ? 6 - 2 * pixel : 14 - 2 * (pixel - 4);
    if ((glyph_row >> low_bit) & 1U) dots = static_cast<uint8_t>(dots | (0x80U >> pixel));
  }
  return dots;
}

bool PrintsBlank(int code) { return code < 33 || code > kLastUserCode; }

const std::array<int, kBytesPerCell>& EmissionOrder(int code) {
  // Codes 91 to 96, the signs just after Z, are squeezed as capitals too.
  if (code >= 65 && code <= 96) return kCapitalOrder;
  if (code >= 128) return kGraphicOrder;
  return kSymbolAndSmallLetterOrder;
}

CellPattern FastCellPattern(const GlyphLookup& glyphs, int code) {
  CellPattern pattern{};
  if (PrintsBlank(code)) return pattern;
  const std::array<int, kBytesPerCell>& order = EmissionOrder(code);
  for (int index = 0; index < kBytesPerCell; ++index) pattern[index] = DotByte(glyphs.Row(code, order[index]));
  return pattern;
}

LineEnd LineEndForPort(std::string_view port) {
  // Only the first three letters count, in either case: "com2" is serial, while "LPT1" or an empty
  // name gets the line feed as well.
  const bool serial = port.size() >= 3 && std::toupper(static_cast<unsigned char>(port[0])) == 'C' &&
                      std::toupper(static_cast<unsigned char>(port[1])) == 'O' &&
                      std::toupper(static_cast<unsigned char>(port[2])) == 'M';
  return serial ? LineEnd::Cr : LineEnd::CrLf;
}

bool SettingsFitBytes(const Settings& settings) {
  return FitsByte(settings.feed24_command) && FitsByte(settings.feed24_amount) &&
         FitsByte(settings.feed_fine_command) && FitsByte(settings.feed11_amount) &&
         FitsByte(settings.feed5_amount) && FitsByte(settings.graphics_command) &&
         FitsByte(settings.graphics_count_low) && FitsByte(settings.graphics_count_high);
}

void AppendOpening(std::vector<uint8_t>& out, const Settings& settings) {
  out.insert(out.end(), {kEscape, kReset, kCarriageReturn});
  if (LineEndForPort(settings.printer_port) == LineEnd::CrLf) out.push_back(kLineFeed);
}

void AppendBand(std::vector<uint8_t>& out, const GlyphLookup& glyphs, const CellGrid& drawing, int column,
                const Settings& settings, const PrintOptions& options) {
  std::array<uint8_t, kBandBytes> fast_band{};
  FillFastBand(fast_band, glyphs, drawing, column);
  if (options.quality == PrintQuality::Fast) {
    AppendPass(out, Pass::Fast, fast_band, settings, options);
    AppendFeed(out, settings.feed24_command, settings.feed24_amount);
  } else {
    AppendPass(out, Pass::A, fast_band, settings, options);
    AppendFeed(out, settings.feed_fine_command, settings.feed11_amount);
    // Every third band makes B in two halves, with two feed5 amounts in place of one feed11. Three
    // bands in a row thus feed five times feed11_amount and twice feed5_amount.
    if (!IsMultipleOfThree(column)) {
      AppendPass(out, Pass::B, fast_band, settings, options);
      AppendFeed(out, settings.feed_fine_command, settings.feed11_amount);
    } else {
      AppendPass(out, Pass::B1, fast_band, settings, options);
      AppendFeed(out, settings.feed_fine_command, settings.feed5_amount);
      AppendPass(out, Pass::B2, fast_band, settings, options);
      AppendFeed(out, settings.feed_fine_command, settings.feed5_amount);
    }
  }
  // AppendPass puts returns only between its own repeats, so this one brings the head back for the
  // next band.
  out.push_back(kCarriageReturn);
}

void AppendClosing(std::vector<uint8_t>& out, const PrintOptions& options) {
  // Corrected printing adds nothing here, so a caller may be left with an empty buffer.
  if (options.quality == PrintQuality::Fast) out.insert(out.end(), {kEscape, kReset});
}

int CellsEmittedInBand(int column, const PrintOptions& options) {
  if (options.quality == PrintQuality::Fast) return kCellsPerBand;
  // Must match the passes AppendBand makes, since SendJob sizes its buffer and paces its key
  // reading by this. Corrected at two strikes, column 3 gives 80 * 3 * 2 = 480 cells and column 1
  // gives 320.
  const int passes = IsMultipleOfThree(column) ? 3 : 2;
  return kCellsPerBand * passes * std::clamp(options.strikes, 1, kMaxStrikes);
}

std::vector<uint8_t> BuildPrintStream(const GlyphLookup& glyphs, const CellGrid& drawing, int column_limit,
                                      const Settings& settings, const PrintOptions& options) {
  std::vector<uint8_t> out;
  // A limit of zero or less leaves just the opening and closing.
  column_limit = std::clamp(column_limit, 0, kDrawingColumns - 1);
  const int strikes = options.quality == PrintQuality::Fast ? 1 : std::clamp(options.strikes, 1, kMaxStrikes);
  // Room for the largest case, so the buffer need not grow: each strike adds at most four command
  // bytes and a return to its data, and the feeds and last return of a band fit in the 8.
  out.reserve(static_cast<size_t>(column_limit) * static_cast<size_t>(3 * strikes * (kBandBytes + 5) + 8) + 8);
  AppendOpening(out, settings);
  for (int column = 1; column <= column_limit; ++column) AppendBand(out, glyphs, drawing, column, settings, options);
  AppendClosing(out, options);
  return out;
}

}  // namespace korvidex
