#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "editor/settings.h"

namespace korvidex {

// The printer byte stream of a drawing printout, built in memory from the glyph sets, the
// drawing and the settings alone, so that it can be compared byte for byte.

enum class PrintQuality : uint8_t { Fast, Corrected };
enum class Polarity : uint8_t { Positive, Negative };
enum class LineEnd : uint8_t { CrLf, Cr };

struct PrintOptions {
  PrintQuality quality = PrintQuality::Fast;
  int strikes = 1;  // 1..8; fast printing always strikes once
  Polarity polarity = Polarity::Positive;
};

inline constexpr uint8_t kEscape = 27;
inline constexpr uint8_t kReset = '@';
inline constexpr uint8_t kCarriageReturn = 13;
inline constexpr uint8_t kLineFeed = 10;
inline constexpr int kBytesPerCell = 12;
inline constexpr int kMaxStrikes = 8;

// One cell's 12 dot columns in fast quality: each byte one emitted glyph row, bit 7 pixel 0
// down to bit 0 pixel 7, a bit set for colours 1 and 3. Blank cells give zeros.
using CellPattern = std::array<uint8_t, kBytesPerCell>;

// The printed pixels of one glyph row word (bit 7 pixel 0 ... bit 0 pixel 7).
uint8_t DotByte(uint16_t glyph_row);
// Codes that print as blank cells: 0 and 32, and every code outside the three row classes
// (1 to 31, negative codes and codes beyond the user set).
bool PrintsBlank(int code);
// The glyph rows emitted for a code, row 7 first (meaningless for blank codes).
const std::array<int, kBytesPerCell>& EmissionOrder(int code);
CellPattern FastCellPattern(const GlyphLookup& glyphs, int code);

// A parallel port ends lines with CR LF, a serial port (COM1, COM2) with CR alone.
LineEnd LineEndForPort(std::string_view port);

// False when a command byte, amount or count of the settings does not fit in one byte;
// such settings cannot be sent as they stand.
bool SettingsFitBytes(const Settings& settings);

// ESC "@" and the port's line end.
void AppendOpening(std::vector<uint8_t>& out, const Settings& settings);
// Every pass of drawing column `column` (1..ColumnLimit) with its strikes, feeds and the
// closing carriage return.
void AppendBand(std::vector<uint8_t>& out, const GlyphLookup& glyphs, const CellGrid& drawing, int column,
                const Settings& settings, const PrintOptions& options);
// ESC "@" after a fast printout; a corrected printout ends without one.
void AppendClosing(std::vector<uint8_t>& out, const PrintOptions& options);
// How many cells a band emits, which is how often the keyboard is read while it prints.
int CellsEmittedInBand(int column, const PrintOptions& options);

// The whole job: opening, the bands of columns 1..column_limit, closing.
std::vector<uint8_t> BuildPrintStream(const GlyphLookup& glyphs, const CellGrid& drawing, int column_limit,
                                      const Settings& settings, const PrintOptions& options);

}  // namespace korvidex
