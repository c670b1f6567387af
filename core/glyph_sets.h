#pragma once

#include <array>
#include <cstdint>

namespace korvidex {

using GlyphCode = int16_t;

inline constexpr int kGlyphsPerSet = 4096;
inline constexpr int kGlyphRows = 8;
inline constexpr int kSetWords = kGlyphsPerSet * kGlyphRows;  // 32768 words, 65536 bytes
inline constexpr int kFirstUserCode = 4096;
inline constexpr int kLastUserCode = 8191;

inline constexpr GlyphCode kMarkGlyph = 129;
inline constexpr GlyphCode kCursorGlyph = 130;

// Eight row words; low byte the four left pixels, leftmost pixel in the top bits.
using GlyphImage = std::array<uint16_t, kGlyphRows>;

// One set's storage: row-major by row, so the word of code c, row r is at 4096 r + c.
// Character files are images of exactly this storage.
using GlyphSetStorage = std::array<uint16_t, kSetWords>;

struct GlyphSets {
  GlyphSetStorage main_glyph_set{};  // codes 0..4095
  GlyphSetStorage user_glyph_set{};  // codes 4096..8191

  static bool HasGlyph(int code) { return code >= 0 && code <= kLastUserCode; }
  // The row word of a code that has a glyph (callers check `HasGlyph`).
  uint16_t Row(int code, int row) const {
    return code < kFirstUserCode ? main_glyph_set[row * kGlyphsPerSet + code]
                                 : user_glyph_set[row * kGlyphsPerSet + (code - kFirstUserCode)];
  }
  uint16_t& Row(int code, int row) {
    return code < kFirstUserCode ? main_glyph_set[row * kGlyphsPerSet + code]
                                 : user_glyph_set[row * kGlyphsPerSet + (code - kFirstUserCode)];
  }
  // Every change of a glyph's picture goes through here or `SetRow`, so that anything kept
  // in step with the sets has one place to hear of it.
  void SetImage(int code, const GlyphImage& image) {
    for (int row = 0; row < kGlyphRows; ++row) Row(code, row) = image[row];
  }
  GlyphImage Image(int code) const {
    GlyphImage image{};
    for (int row = 0; row < kGlyphRows; ++row) image[row] = Row(code, row);
    return image;
  }
};

}  // namespace korvidex
