#include "core/drawing_store.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvidex {
namespace {

// Cells in the first page's worth, on both sides of a page boundary and in the last, short one.
constexpr int kMarkedWords[] = {0, 2047, 2048, 6000, kDrawingWords - 1};

CellGrid Marked(GlyphCode first) {
  CellGrid grid;
  GlyphCode code = first;
  for (const int word : kMarkedWords) grid.cells[static_cast<size_t>(word)] = code++;
  return grid;
}

TEST(DrawingStore, StartsBlankAndKeepsWhatIsWritten) {
  DrawingStore store;
  for (const CellGrid& drawing : store.drawings) {
    for (const GlyphCode code : drawing.cells) ASSERT_EQ(code, 0);
  }
  store.Cell(7, 80, 131) = -1;
  const DrawingStore copy = store;
  EXPECT_EQ(copy.Cell(7, 80, 131), -1);
  EXPECT_EQ(copy.Cell(0, 0, 0), 0);
}

TEST(DrawingStore, ClearCellsReachesEveryCell) {
  auto grid = std::make_unique<CellGrid>(Marked(-300));
  ClearCells(*grid);
  EXPECT_EQ(grid->cells, CellGrid{}.cells);
}

}  // namespace
}  // namespace korvidex
