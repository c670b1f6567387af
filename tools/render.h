#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "tools/source/glyph_source.h"

namespace korvidex {

// `korvidex render DRAWING-FILE OUT.png [--chars FILE] [--user-chars FILE] [--small]` and
// `korvidex render --sheet CHARACTER-FILE OUT.png` and
// `korvidex render --chart GLYPH-SOURCE OUT.png OUT.md`. `argv[0]` is "render". Returns the exit
// status (0 done, 1 bad command line, 2 failure) after printing any error to stderr.
int RunRenderCommand(int argc, char** argv);

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, row after row
};

// The drawing's rows 1..80 and the columns the window can show (1..130 large, 1..99 small)
// at 8 x 8 pixels a cell, in the editor's default colours. Cells 0 and 32, and codes without a glyph, are blank.
RgbImage RenderDrawing(const CellGrid& drawing, const GlyphSets& sets, int column_limit);

// The program's icon, `size` pixels square: cells rows 1..6, columns 1..6 of the drawing, each
// glyph pixel as a square of whole pixels (size / 48 across), centred on black.
RgbImage RenderIcon(const CellGrid& drawing, const GlyphSets& sets, int size);
// `iconc DRAWING-FILE SIZE OUT.png`: the icon from a drawing file, in the shipped electronics
// sets. Returns the exit status after printing any error to stderr.
int RunIconCommand(int argc, char** argv);

enum class SheetKind : uint8_t { Main, User };
// A labelled sheet of one glyph set: for a main set the palette with its four variants a
// row, the ruler and mark codes, then every non-empty glyph with its code; for a user set
// every non-empty glyph with its code.
RgbImage RenderSheet(const GlyphSetStorage& set, SheetKind kind);

// The palette chart of a main set's source: for every palette column and row, the picture of
// each variant at one and at three screen pixels a pixel, its code and its name.
RgbImage RenderPaletteChart(const CompiledGlyphSet& source);

// The same chart as a Markdown page headed `title`: the picture `picture_file` (a path relative
// to the page), then one table a palette column of row, variant, code and name.
std::string PaletteChartMarkdown(const CompiledGlyphSet& source, std::string_view title, std::string_view picture_file);

}  // namespace korvidex
