/*
 * Checks the four-place number text and the Ctrl+X command that copies pads from the shown drawing
 * to a chosen one. The fixture scatters pads and other glyphs over drawing 0 and fills every other
 * drawing with a code of its own, so counting the cells that differ from the filling exposes any
 * stray write. The tests type keys through Run, then compare the documents, the cursor and the
 * screen area the box had covered.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/screen.h"
#include "editor/code_display.h"
#include "editor_fixture.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

TEST(CodeDisplayTest, NumbersAreRightAlignedInFourPlaces) {
  struct Case {
    int value;
    const char* text;
  };
  // The sign takes a place too: -999 just fits, while -1000 needs five characters and turns into
  // stars like 10000.
  const Case cases[] = {{0, "   0"}, {80, "  80"}, {4100, "4100"}, {8191, "8191"}, {-5, "  -5"},
                        {-999, "-999"}, {9999, "9999"}, {10000, "****"}, {-1000, "****"}};
  for (const Case& c : cases) {
    const auto text = CodeDisplayText(c.value);
    EXPECT_EQ(std::string(text.begin(), text.end()), c.text) << c.value;
  }
}

// Pads at the corners of the transferred range and just outside it, and other glyphs.
struct Placed {
  int row;
  int column;
  GlyphCode code;
};
// Row 0 and column 0 lie outside the range, and column 100 is inside it with the large column
// limit but not with the small one. Code 384 lies between the pads 380 and 388 and still stays
// behind, so the pad codes are not one unbroken run.
constexpr Placed kPlaced[] = {
    {1, 1, 380},    {80, 131, 463}, {40, 99, 391},  {40, 100, 388}, {0, 5, 381},
    {5, 0, 462},    {3, 3, 384},    {3, 4, 379},    {60, 60, 4200}, {22, 20, 460},
};

class PadTransferTest : public EditorTest {
 protected:
  PadTransferTest() {
    for (const Placed& placed : kPlaced) editor->document.SetCell(0, placed.row, placed.column, placed.code);
    // The target drawings hold something everywhere, so that an overwrite shows.
    for (int drawing = 1; drawing < kDrawingCount; ++drawing) {
      for (int row = 0; row < kDrawingRows; ++row) {
        for (int column = 0; column < kDrawingColumns; ++column) {
          editor->document.SetCell(drawing, row, column, static_cast<GlyphCode>(1000 + drawing));
        }
      }
    }
    // This cell shows drawing row 22, column 20, which holds the pad 460. A key that slipped past
    // the box into the drawing would have a known code to overwrite.
    SetCursor(20, 22);  // under the box
    Redraw();
  }
  // Row comes before column here, as in the document, while Shown, Under and Cell take the column
  // first.
  GlyphCode InDrawing(int drawing, int row, int column) const {
    return editor->document.Cell(drawing, row, column);
  }
  // How many cells of the drawing differ from its filling.
  int Changed(int drawing) const {
    // Meaningful for drawings 1 and up; drawing 0 has no filling to compare with.
    int changed = 0;
    for (int row = 0; row < kDrawingRows; ++row) {
      for (int column = 0; column < kDrawingColumns; ++column) {
        if (InDrawing(drawing, row, column) != 1000 + drawing) ++changed;
      }
    }
    return changed;
  }
  ::testing::AssertionResult BoxAreaShowsTheDrawing() {
    for (int column = 8; column <= 30; ++column) {
      for (int row = 21; row <= 23; ++row) {
        if (column == cursor().column && row == cursor().row) continue;  // the blink's cell
        const int shown = Shown(screen(), column, row);
        const int code = Under(column, row);
        // Codes 0 and 32 both appear as a blank cell, so they are folded together before
        // comparing.
        if (shown != (code == 0 || code == 32 ? kBlankCell : code)) {
          return ::testing::AssertionFailure() << "cell (" << column << ", " << row << ") shows " << shown;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(PadTransferTest, PadsOfTheTransferredRangeReachTheChosenDrawing) {
  struct Case {
    int column_limit;
    std::vector<Placed> transferred;
  };
  const Case cases[] = {
      {kLargeColumnLimit, {{1, 1, 380}, {80, 131, 463}, {40, 99, 391}, {40, 100, 388}, {22, 20, 460}}},
      {kSmallColumnLimit, {{1, 1, 380}, {40, 99, 391}, {22, 20, 460}}},
  };
  for (const Case& c : cases) {
    editor->column_limit = c.column_limit;
    // The filling is put back for each case, or pads copied under the large limit would still be
    // counted under the small one.
    for (int row = 0; row < kDrawingRows; ++row) {
      for (int column = 0; column < kDrawingColumns; ++column) editor->document.SetCell(2, row, column, 1002);
    }
    // Typed numbers start at 1 and drawings at 0, so "3" means drawing 2.
    Run("Ctrl+X \"3\" Enter");
    for (const Placed& pad : c.transferred) {
      EXPECT_EQ(InDrawing(2, pad.row, pad.column), pad.code) << c.column_limit << " (" << pad.row << ", " << pad.column << ")";
    }
    // The loop above proves that the expected pads arrived; the equal count proves that nothing
    // else did.
    EXPECT_EQ(Changed(2), static_cast<int>(c.transferred.size())) << c.column_limit;
    EXPECT_EQ(editor->pad_target, 2);
    EXPECT_EQ(TextAt(screen(), 25, 37, 4), "  80");
    EXPECT_EQ(cursor(), (Cell{20, 22}));
    EXPECT_TRUE(BoxAreaShowsTheDrawing());
    // The transfer copies, so the source keeps its pads and the next case can use them again.
    for (const Placed& placed : kPlaced) EXPECT_EQ(InDrawing(0, placed.row, placed.column), placed.code);
  }
  for (int drawing = 3; drawing < kDrawingCount; ++drawing) EXPECT_EQ(Changed(drawing), 0) << drawing;
  EXPECT_EQ(Changed(1), 0);
}

TEST_F(PadTransferTest, EnterAloneUsesTheLastTargetAndDrawingOneAtFirst) {
  editor->document.SetCell(4, 7, 7, 461);
  // No digit has been typed yet, so Enter falls back on the starting target, drawing 0.
  Run("Alt+5 Ctrl+X Enter");
  EXPECT_EQ(InDrawing(0, 7, 7), 461);
  // A second digit replaces the first. No Enter follows it in this run, yet the 5 is what the next
  // Enter uses, and drawing 1 stays untouched.
  Run("Alt+1 Ctrl+X \"2\" \"5\"");
  EXPECT_EQ(Shown(screen(), 26, 22), '5');
  Run("Ctrl+X Enter");
  EXPECT_EQ(InDrawing(4, 80, 131), 463);
  EXPECT_EQ(Changed(1), 0);
}

TEST_F(PadTransferTest, OtherDigitsAndKeysAreIgnored) {
  // The 4 stays chosen through all the keys after it. Drawings 6 and 7 exist, but 7 and 8 do not
  // select them.
  Run("Ctrl+X \"4\" \"7\" \"8\" \"0\" \"a\" Space Enter");
  EXPECT_EQ(editor->pad_target, 3);
  EXPECT_EQ(InDrawing(3, 1, 1), 380);
  EXPECT_EQ(Changed(6), 0);
  EXPECT_EQ(Changed(7), 0);
  EXPECT_EQ(Under(20, 22), 460);  // no key reached the drawing
}

TEST_F(PadTransferTest, EscTransfersNothing) {
  // Esc comes after a valid digit, so a target has been typed and still nothing may be written.
  Run("Ctrl+X \"2\" Esc");
  for (int drawing = 1; drawing < kDrawingCount; ++drawing) EXPECT_EQ(Changed(drawing), 0) << drawing;
  EXPECT_EQ(cursor(), (Cell{20, 22}));
  EXPECT_TRUE(BoxAreaShowsTheDrawing());
  EXPECT_EQ(Shown(screen(), 36, 24), '1');  // the key label was never covered
}

}  // namespace
}  // namespace korvidex::testing
