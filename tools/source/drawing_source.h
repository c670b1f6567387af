#pragma once

#include <string_view>
#include <vector>

#include "core/drawing_store.h"
#include "tools/source/glyph_source.h"

namespace korvidex {

struct CompiledDrawing {
  CellGrid grid{};
  int column_limit = kLargeColumnLimit;
};

// Compiles a drawing source. Lines (a "#" outside quotes starts a comment):
//
//   size large | small        the drawing size (large when not given)
//   name dic                  stamps the name on row 77 as saving the drawing would
//   key R 240                 in grids, the character R stands for glyph code 240
//   grid ROW COLUMN           then lines "|cells" until "end": each character after the
//   |--R>--                   bar is one cell, from COLUMN on, one line per row from ROW;
//   end                       a blank leaves the cell as it is
//   text ROW COLUMN "Vcc"     typed text, one character code per cell
//   cell ROW COLUMN CODE      a single cell
//
// Every cell written must lie in rows 1..80 and in the columns the drawing file stores
// (1..130 large, 1..99 small). Returns false with the line of the first fault.
bool CompileDrawingSource(std::string_view text, CompiledDrawing& result, SourceError& error);

// The drawing file's bytes: a memory image of the first columns of the grid (0..130 for a
// large drawing, 0..99 for a small one).
std::vector<uint8_t> DrawingFileBytes(const CompiledDrawing& drawing);

}  // namespace korvidex
