#pragma once

#include "core/glyph_sets.h"

namespace korvidex::testing {

// Whether every cell picture (what drawing a cell reads) holds the same rows as the sets'
// file images (what the character files hold).
inline bool CellPicturesInStep(const GlyphLookup& sets) {
  for (int code = 0; code <= kLastUserCode; ++code) {
    const GlyphSetStorage& set = code < kFirstUserCode ? sets.MainSet() : sets.UserSet();
    for (int row = 0; row < kGlyphRows; ++row) {
      const uint16_t file_word = set[static_cast<size_t>(row * kGlyphsPerSet + code % kGlyphsPerSet)];
      if (sets.CellPicture(code)[row] != file_word || sets.Row(code, row) != file_word) return false;
    }
  }
  return true;
}

}  // namespace korvidex::testing
