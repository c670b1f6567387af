#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "tools/source/glyph_source.h"

namespace korvidex {

// `korvidex render --sheet CHARACTER-FILE OUT.png` and `korvidex render --chart GLYPH-SOURCE
// OUT.png OUT.md`, given the arguments after "render" (the first is "--sheet" or "--chart").
// Return the exit status (0 done, 1 bad command line, 2 failure) after printing any error to stderr.
int RunGlyphSheetCommand(const std::vector<std::string>& args);
int RunPaletteChartCommand(const std::vector<std::string>& args);

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, row after row
};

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
