#include "core/drawing_store.h"

#include <gtest/gtest.h>

#include <utility>

namespace korvidex {
namespace {

// Cells in the first page's worth, on both sides of a page boundary, in the first and last
// drawings and in the last, short page.
constexpr int kMarkedCells[][2] = {{0, 0}, {0, 2047}, {0, 2048}, {3, 6000}, {7, kDrawingWords - 1}};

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

TEST(DrawingStore, ClearReachesEveryCell) {
  DrawingStore store;
  GlyphCode code = -300;
  for (const auto& [drawing, word] : kMarkedCells) store.drawings[static_cast<size_t>(drawing)].cells[static_cast<size_t>(word)] = code++;
  store.drawings.Clear();
  EXPECT_TRUE(store.drawings.Blank());
  for (const CellGrid& drawing : std::as_const(store.drawings)) EXPECT_EQ(drawing.cells, CellGrid{}.cells);
}

}  // namespace
}  // namespace korvidex
