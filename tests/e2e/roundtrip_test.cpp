// A picture drawn in bitmap mode and installed as user glyphs becomes part of the drawing: it
// is saved with the drawing, the user set is saved on the way out, and after a restart of the
// program on the same data folder the loaded drawing draws the same pixels again.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "program/driver.h"
#include "core/memory_image.h"
#include "e2e/program_run.h"

namespace korvidex::e2e {
namespace {

namespace fs = std::filesystem;

// The picture's 2 x 2 cells, from screen cell (18, 11) on; the bitmap cursor starts there.
constexpr int kPictureColumn = 18, kPictureRow = 11;

// Start-up with Enter at every question; in bitmap mode a rectangle from the corner
// (148, 91) to (156, 99) and a fine shade inside it; the screen written to `picture` with
// the cross moved away; then the edit mode on cell (18, 11), the box grown to 16 x 16 and
// installed `installs` times; back to the character mode, the drawing saved as abc, and F10
// saving the user set before it quits without saving the drawing again.
std::string DrawInstallSaveQuit(int installs, const fs::path& picture) {
  std::string script =
      "Enter Enter Enter Enter Enter Ctrl+B "
      "Ctrl+R Ctrl+M Down Down Down Down Down Down Down Down Ctrl+D "  // the cross comes back on (19, 12)
      "f "
      "Right Right Right screenshot:" +
      picture.string() +
      " Left Left Left Left Up "
      "Ctrl+E PgDn ";
  for (int i = 0; i < installs; ++i) script += "Tab ";
  script +=
      "Esc Esc "
      "F9 \"abc\" Enter "
      "F10 y Enter y Enter n Enter";
  return script;
}

// The same data folder started again: the character cursor is moved off the picture's cells
// before the drawing is loaded, so that its blink hides none of them.
constexpr std::string_view kRestartAndLoad =
    "Enter Enter Enter Enter Enter Right Right Right Right Right Right F3 \"abc\" Enter";

AttributeImage Crop(const AttributeImage& screen, int x, int y, int width, int height) {
  AttributeImage part{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height))};
  for (int v = 0; v < height; ++v) {
    for (int u = 0; u < width; ++u) part.At(u, v) = screen.At(x + u, y + v);
  }
  return part;
}

AttributeImage PictureCells(const AttributeImage& screen) {
  return Crop(screen, 8 * kPictureColumn, 8 * kPictureRow, 16, 16);
}

// The outline of colour 3 and, inside it, the fine shade's checkerboard, which the tile lays
// out from the screen's own origin.
AttributeImage ExpectedPicture() {
  AttributeImage picture{16, 16, std::vector<uint8_t>(256)};
  for (int y = 88; y < 104; ++y) {
    for (int x = 144; x < 160; ++x) {
      const bool on_outline = ((x == 148 || x == 156) && y >= 91 && y <= 99) ||
                              ((y == 91 || y == 99) && x >= 148 && x <= 156);
      const bool inside = x > 148 && x < 156 && y > 91 && y < 99;
      const bool shaded = inside && (x + y) % 2 == 0;
      picture.At(x - 144, y - 88) = on_outline || shaded ? 3 : 0;
    }
  }
  return picture;
}

// A cell of a picture as glyph row words: the low byte holds the four left pixels, the
// leftmost in its top bits.
GlyphImage CellGlyph(const AttributeImage& picture, int cell_x, int cell_y) {
  GlyphImage glyph{};
  for (int row = 0; row < kGlyphRows; ++row) {
    for (int i = 0; i < 8; ++i) {
      const int shift = i < 4 ? 6 - 2 * i : 14 - 2 * (i - 4);
      glyph[static_cast<size_t>(row)] |=
          static_cast<uint16_t>(picture.At(8 * cell_x + i, 8 * cell_y + row) << shift);
    }
  }
  return glyph;
}

GlyphImage UserGlyph(const GlyphSetStorage& set, int code) {
  GlyphImage glyph{};
  for (int row = 0; row < kGlyphRows; ++row) {
    glyph[static_cast<size_t>(row)] = set[static_cast<size_t>(row * kGlyphsPerSet + code - kFirstUserCode)];
  }
  return glyph;
}

GlyphSetStorage UserSetFile(const ProgramRun& run) {
  GlyphSetStorage set{};
  EXPECT_EQ(ParseMemoryImage(ReadFileBytes(run.DriveA() / "KRV-CHRU.DAE"), set), MemoryImageResult::Done);
  return set;
}

// The codes of the picture's cells in drawing 0, row by row.
std::array<GlyphCode, 4> PictureCodes(const Editor& editor) {
  std::array<GlyphCode, 4> codes{};
  for (int i = 0; i < 4; ++i) codes[static_cast<size_t>(i)] = editor.document.Cell(0, kPictureRow + i / 2, kPictureColumn + i % 2);
  return codes;
}

TEST(RoundTrip, AnInstalledPictureDrawsTheSameAfterSaveQuitRestartAndLoad) {
  ProgramRun first;
  const fs::path picture_file = first.data() / "picture.pgm";
  first.Run(DrawInstallSaveQuit(1, picture_file));

  const std::optional<AttributeImage> drawn = ReadPgm(picture_file);
  ASSERT_TRUE(drawn.has_value()) << "no screenshot of the picture";
  const AttributeImage picture = PictureCells(*drawn);
  ASSERT_TRUE(SameAttributes(ExpectedPicture(), picture)) << "the rectangle and its shading as drawn";

  // Install gave every cell a user glyph of its own, stored in the user set where it was empty.
  const std::array<GlyphCode, 4> codes = PictureCodes(first.editor());
  EXPECT_EQ(std::set<GlyphCode>(codes.begin(), codes.end()).size(), 4U);
  EXPECT_EQ(first.editor().document.HighestInstalledCode(), *std::max_element(codes.begin(), codes.end()));
  const GlyphSetStorage shipped = ShippedGlyphSet("KRV-CHRU.DAE");
  const GlyphSetStorage saved = UserSetFile(first);
  for (int i = 0; i < 4; ++i) {
    const GlyphCode code = codes[static_cast<size_t>(i)];
    ASSERT_GE(code, kFirstUserCode);
    ASSERT_LE(code, kLastUserCode);
    EXPECT_EQ(UserGlyph(shipped, code), GlyphImage{}) << code << " was in use before";
    EXPECT_EQ(UserGlyph(saved, code), CellGlyph(picture, i % 2, i / 2)) << code;
  }
  int changed_words = 0;
  for (size_t word = 0; word < saved.size(); ++word) changed_words += saved[word] != shipped[word] ? 1 : 0;
  int picture_words = 0;
  for (int i = 0; i < 4; ++i) {
    for (const uint16_t row : CellGlyph(picture, i % 2, i / 2)) picture_words += row != 0 ? 1 : 0;
  }
  EXPECT_EQ(changed_words, picture_words) << "nothing but the four glyphs changed in the user set";

  ProgramRun second(first.data());
  second.Run(kRestartAndLoad);
  EXPECT_EQ(TextAt(second.screen(), 25, 1, 3), "abc") << "the loaded name at the prompt line";
  EXPECT_EQ(PictureCodes(second.editor()), codes);
  EXPECT_TRUE(SameAttributes(picture, PictureCells(ScreenAttributes(second.screen()))));
  EXPECT_EQ(second.editor().cursor_cell, (Cell{24, 11})) << "the cursor stood off the picture";
}

TEST(RoundTrip, ASecondInstallOfTheSamePictureStoresNoGlyph) {
  ProgramRun once;
  once.Run(DrawInstallSaveQuit(1, once.data() / "picture.pgm"));
  ProgramRun twice;
  twice.Run(DrawInstallSaveQuit(2, twice.data() / "picture.pgm"));

  EXPECT_NE(once.editor().document.HighestInstalledCode(), kHighestInstalledStart);
  EXPECT_EQ(twice.editor().document.HighestInstalledCode(), once.editor().document.HighestInstalledCode());
  EXPECT_EQ(PictureCodes(twice.editor()), PictureCodes(once.editor()));
  EXPECT_EQ(ReadFileBytes(twice.DriveA() / "KRV-CHRU.DAE"), ReadFileBytes(once.DriveA() / "KRV-CHRU.DAE"));
  EXPECT_EQ(ReadFileBytes(twice.DriveA() / "KRV-ART.ABC"), ReadFileBytes(once.DriveA() / "KRV-ART.ABC"));
}

}  // namespace
}  // namespace korvidex::e2e
