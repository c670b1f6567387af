/*
 * Zeroes a cell grid in runs, writing only those that hold a nonzero cell.
 */
#include "core/drawing_store.h"

#include <algorithm>

namespace korvidex {

namespace {

constexpr size_t kRunCells = 4096 / sizeof(GlyphCode);  // a page's worth

}  // namespace

void ClearCells(CellGrid& grid) {
  for (size_t first = 0; first < grid.cells.size(); first += kRunCells) {
    const auto run = grid.cells.begin() + static_cast<std::ptrdiff_t>(first);
    // 10692 cells make five runs of 2048 and a last one of 452.
    const auto end = run + static_cast<std::ptrdiff_t>(std::min(kRunCells, grid.cells.size() - first));
    if (std::any_of(run, end, [](GlyphCode code) { return code != 0; })) std::fill(run, end, GlyphCode{0});
  }
}

}  // namespace korvidex
