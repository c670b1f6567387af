#pragma once

// Glyph sets, drawings and an independent stream builder shared by the printout tests.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "editor/editor.h"
#include "print/print_stream.h"

namespace korvidex::print_test {

// Every glyph of both sets filled with a fixed pseudo-random pattern, so that a byte taken
// from the wrong row, pixel or set shows.
inline std::unique_ptr<GlyphSets> ScrambledGlyphs() {
  auto glyphs = std::make_unique<GlyphSets>();
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245U + 12345U;
    return static_cast<uint16_t>(state >> 12);
  };
  for (const GlyphSetId id : {GlyphSetId::Main, GlyphSetId::User}) {
    glyphs->LoadSet(id, [&next](std::span<uint16_t> set) {
      for (uint16_t& word : set) word = next();
    });
  }
  return glyphs;
}

// Text, symbols, user glyphs, blanks and odd codes scattered over the whole drawing.
inline std::unique_ptr<CellGrid> MixedDrawing() {
  auto drawing = std::make_unique<CellGrid>();
  constexpr std::array<GlyphCode, 16> kCodes{65, 97, 33, 96, 127, 64, 200, 4096, 8191, 0, 32, 7, 31, -3, 8192, 380};
  for (int column = 0; column < kDrawingColumns; ++column) {
    for (int row = 0; row < kDrawingRows; ++row) {
      drawing->At(row, column) = kCodes[static_cast<size_t>(row * 7 + column * 3) % kCodes.size()];
    }
  }
  return drawing;
}

// The printed pixel of a glyph: colours 1 and 3 print, 0 and 2 do not.
inline bool PixelPrints(uint16_t row_word, int pixel) {
  const int shift = pixel < 4 ? 6 - 2 * pixel : 14 - 2 * (pixel - 4);
  return ((row_word >> shift) & 3U) % 2 == 1;
}

// Which glyph rows a code's 12 dot columns show, bottom row first; empty for blank cells.
inline std::vector<int> RowsEmitted(int code) {
  if (code == 0 || code == 32 || code < 0 || code > 8191 || (code >= 1 && code <= 31)) return {};
  if ((code >= 33 && code <= 64) || (code >= 97 && code <= 127)) return {7, 7, 6, 5, 5, 4, 3, 3, 2, 1, 1, 0};
  if (code >= 65 && code <= 96) return {7, 6, 5, 5, 4, 4, 3, 2, 2, 1, 1, 0};
  return {7, 6, 6, 5, 4, 4, 3, 3, 2, 1, 1, 0};
}

// The stream written out step by step from the printout's rules, sharing nothing with the
// program's builder.
inline std::vector<uint8_t> ReferenceStream(const GlyphSets& glyphs, const CellGrid& drawing, int column_limit,
                                            const Settings& settings, const PrintOptions& options) {
  std::vector<uint8_t> out;
  auto put = [&out](int byte) { out.push_back(static_cast<uint8_t>(byte)); };
  // The needles a pass drives, top needle first: which glyph pixel each one prints.
  const std::vector<int> fast{0, 1, 2, 3, 4, 5, 6, 7}, a{0, 1, 2, 3}, b{4, 5, 6, 7}, b1{4, 5}, b2{6, 7};
  auto pass = [&](const std::vector<int>& pixels, int column, int strikes, bool negative) {
    const int mask = (0xFF00 >> pixels.size()) & 0xFF;
    for (int strike = 0; strike < strikes; ++strike) {
      if (strike > 0) put(13);
      put(27), put(settings.graphics_command), put(settings.graphics_count_low), put(settings.graphics_count_high);
      for (int row = 80; row >= 1; --row) {
        const int code = drawing.At(row, column);
        const std::vector<int> rows = RowsEmitted(code);
        for (int index = 0; index < 12; ++index) {
          int byte = 0;
          for (size_t needle = 0; needle < pixels.size() && !rows.empty(); ++needle) {
            if (PixelPrints(glyphs.Row(code, rows[index]), pixels[needle])) byte |= 0x80 >> needle;
          }
          put(negative ? mask - byte : byte);
        }
      }
    }
  };
  const bool serial = settings.printer_port.rfind("COM", 0) == 0;
  put(27), put('@'), put(13);
  if (!serial) put(10);
  for (int column = 1; column <= column_limit; ++column) {
    if (options.quality == PrintQuality::Fast) {
      pass(fast, column, 1, false);
      put(27), put(settings.feed24_command), put(settings.feed24_amount);
    } else {
      const bool negative = options.polarity == Polarity::Negative;
      pass(a, column, options.strikes, negative);
      put(27), put(settings.feed_fine_command), put(settings.feed11_amount);
      if (column % 3 != 0) {
        pass(b, column, options.strikes, negative);
        put(27), put(settings.feed_fine_command), put(settings.feed11_amount);
      } else {
        pass(b1, column, options.strikes, negative);
        put(27), put(settings.feed_fine_command), put(settings.feed5_amount);
        pass(b2, column, options.strikes, negative);
        put(27), put(settings.feed_fine_command), put(settings.feed5_amount);
      }
    }
    put(13);
  }
  if (options.quality == PrintQuality::Fast) put(27), put('@');
  return out;
}

}  // namespace korvidex::print_test
