#pragma once

#include "editor/editor.h"

namespace korvidex {

// Which quarters of a cell's glyph hold a set pixel, as the preview lights them.
struct Quarters {
  bool upper_left = false;
  bool upper_right = false;
  bool lower_left = false;
  bool lower_right = false;
  friend bool operator==(const Quarters&, const Quarters&) = default;
};

// Every code is looked up, 0 and 32 included; a code without a glyph (outside 0..8191) has
// all four quarters lit, so that a damaged cell stands out in the picture.
Quarters GlyphQuarters(const GlyphLookup& glyphs, int code);

// Draws the whole active drawing (rows 1..80, columns 1..ColumnLimit) as 2 x 2 pixels per
// cell from pixel (16, 18), over the editor screen.
void DrawPreviewPicture(Editor& editor);

// Ctrl-Z: the picture, then every key is ignored until the next Ctrl-Z; returns
// Resume::Redraw with the cursor kept, so that the full redraw takes the picture away.
Resume DrawingPreview(Editor& editor);

}  // namespace korvidex
