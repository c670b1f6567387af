#pragma once

#include <string>
#include <string_view>

#include "tools/source/drawing_source.h"
#include "tools/source/glyph_source.h"

namespace korvidex {

// Builds a symbol catalogue drawing from a main set's glyph source and a catalogue source.
// The drawing shows every palette row (its four variants and its name), then each part of
// the catalogue source assembled in its four turns with its label above it; a second
// catalogue of the same set may hold parts only. Lines of the
// catalogue source ("#" starts a comment):
//
//   title SYMBOL CATALOGUE        the text on row 2
//   name cte                      stamps the name on row 77 as saving the drawing would
//   parts only                    leaves the palette rows out: the parts start on row 4
//   key R 236                     in parts, the character R stands for glyph code 240
//   part resistor                 then lines "|cells" until "end": the part in its first
//   |-RS-                         turn; a blank is an empty cell. "part LABEL once" shows
//   end                           the part only as drawn
//
// A part turns a quarter clockwise with every cell turned: a glyph named NAME-turned-K
// follows the one named NAME-turned-(K-1) (or NAME), and the line pieces follow their line
// style's order. Returns false with the line of the first fault in the catalogue source.
bool CompileCatalogueSource(std::string_view text, const CompiledGlyphSet& glyphs, CompiledDrawing& result,
                            SourceError& error);

}  // namespace korvidex
