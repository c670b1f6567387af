/*
 * Checks the Ctrl+E command, which asks for a yes or no and then erases the glyph under the
 * cursor. Each test puts a code in window cell (12, 9), plays the answer, and looks at the cell,
 * the glyph's definition and the screen. The fixture gives each glyph a non-zero tag row, so an
 * erased definition can be told from an untouched one.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "support/editor_writes.h"
#include "support/glyph_sets_check.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

class GlyphEraseTest : public EditorTest {
 protected:
  GlyphEraseTest() {
    // The cursor goes first, because Redraw saves it as the position at which the loop is entered.
    SetCursor(12, 9);
    Redraw();
  }
  bool DefinitionIsEmpty(int code) const {
    for (int row = 0; row < kGlyphRows; ++row) {
      if (editor->glyphs.Row(code, row) != 0) return false;
    }
    return true;
  }
  // The key label "10ex" in glyphs at the end of the prompt line.
  bool KeyLabelShown() {
    return Shown(screen(), 36, 24) == '1' && Shown(screen(), 37, 24) == '0' && Shown(screen(), 38, 24) == 'e' &&
           Shown(screen(), 39, 24) == 'x';
  }
};

TEST_F(GlyphEraseTest, OnlyAConfirmedUserGlyphIsErased) {
  struct Case {
    GlyphCode code;
    const char* keys;
    bool erased;
  };
  // A later letter replaces the earlier one, so "n y Enter" erases, and Esc cancels even after a
  // y. Codes 200, 0, 9000 and -7 are refused despite the yes.
  const Case cases[] = {
      {4100, "y Enter", true},         {8191, "\"Y\" Enter", true},   {4096, "n y Enter", true},
      {200, "\"Y\" Enter", false},     {4100, "n Enter", false},      {4100, "\"N\" Enter", false},
      {4100, "y Esc", false},          {4100, "Esc", false},          {0, "y Enter", false},
      {9000, "y Enter", false},        {-7, "y Enter", false},
  };
  for (const Case& c : cases) {
    Under(12, 9) = c.code;
    Redraw();
    const int shown_before = Shown(screen(), 12, 9);
    Run(std::string("Ctrl+E ") + c.keys + " wait:0.3");
    EXPECT_EQ(Under(12, 9), c.erased ? 0 : c.code) << c.code << " " << c.keys;
    EXPECT_EQ(Shown(screen(), 12, 9), c.erased ? kBlankCell : shown_before) << c.code << " " << c.keys;
    // Codes such as 9000 and -7 have no definition to read.
    if (GlyphSets::HasGlyph(c.code)) {
      EXPECT_EQ(DefinitionIsEmpty(c.code), c.erased) << c.code << " " << c.keys;
    }
    EXPECT_TRUE(KeyLabelShown()) << c.code << " " << c.keys;
    EXPECT_EQ(cursor(), (Cell{12, 9}));
    if (c.erased) {
      // Puts the synthetic glyph back, so that the next case starts from a full set.
      SetGlyphRow(*editor, c.code, 0, static_cast<uint16_t>(c.code));
      SetGlyphRow(*editor, c.code, 1, kGlyphTag);
    }
  }
}

TEST_F(GlyphEraseTest, TheQuestionShowsTheCodeAndWaitsForAYesOrNo) {
  Under(12, 9) = 4100;
  // Backspace takes the y back, and Enter is ignored both on an empty answer and after a q, so the
  // question is still open when the script ends.
  Run("Ctrl+E y Backspace Enter \"q\" Enter");
  EXPECT_EQ(TextAt(screen(), 25, 37, 4), "4100");
  EXPECT_EQ(Shown(screen(), 29, 22), kBlankCell);  // the answer was blanked
  EXPECT_EQ(Under(12, 9), 4100);
  EXPECT_FALSE(DefinitionIsEmpty(4100));
  Run("Ctrl+E \"Y\"");
  EXPECT_EQ(Shown(screen(), 29, 22), 'Y');
  Run("Ctrl+E y Backspace Enter \"q\" Enter \"Y\" Enter");
  EXPECT_TRUE(DefinitionIsEmpty(4100));
  EXPECT_EQ(Under(12, 9), 0);
}

TEST_F(GlyphEraseTest, AnEmptyCellShowsCodeZero) {
  // Nothing was placed in the cell, so it holds 0, shown right-aligned in four characters.
  Run("Ctrl+E");
  EXPECT_EQ(TextAt(screen(), 25, 37, 4), "   0");
}

TEST_F(GlyphEraseTest, TheErasedGlyphIsEmptyInTheCharacterFileImageAndTheCellPictures) {
  Under(12, 9) = 5000;
  Run("Ctrl+E y Enter");
  for (int row = 0; row < kGlyphRows; ++row) {
    // The set is stored row by row across all its glyphs, so the rows of one glyph lie
    // kGlyphsPerSet entries apart.
    EXPECT_EQ(editor->glyphs.UserSet()[static_cast<size_t>(row * kGlyphsPerSet + 5000 - kFirstUserCode)], 0) << row;
  }
  EXPECT_EQ(editor->glyphs.Image(5000), GlyphImage{});
  EXPECT_NE(editor->glyphs.Image(5001), GlyphImage{}) << "only the one glyph is erased";
  EXPECT_TRUE(CellPicturesInStep(editor->glyphs));
}

TEST_F(GlyphEraseTest, OtherCellsWithTheErasedCodeShowAnEmptyGlyphAfterARedraw) {
  Under(12, 9) = 5000;
  Under(30, 3) = 5000;
  Run("Ctrl+E y Enter");
  Redraw();
  // Only the cell under the cursor is cleared; other cells keep the code and merely show its empty
  // picture.
  EXPECT_EQ(Under(30, 3), 5000);
  EXPECT_EQ(Shown(screen(), 30, 3), kBlankCell);
}

}  // namespace
}  // namespace korvidex::testing
