/*
 * Checks the contents of the shipped disk: that it holds the expected files and no others, that
 * the settings and set line files have their exact text, and that four sample drawings can be
 * shown. The last test loads the main and user sets first, then walks the cells of each drawing
 * and asks the sets for the picture of each code it finds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/shipped_disk.h"
#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "core/memory_image.h"

namespace korvidex {
namespace {

std::string Text(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

TEST(ShippedDisk, HoldsEveryDataFileWithTheDefaultSettingsAndSetLines) {
  const std::vector<std::string> expected = {"KRV-CHR.DAE", "KRV-CHR.DAG", "KRV-CHRU.DAE", "KRV-CHRU.DAG",
                                             "KRV-PRN.CDE", "KRV-ART4.FLS", "KRV-ART.DIC", "KRV-ART.TMP",
                                             "KRV-ART.SCL", "KRV-ART.LYO", "KRV-ART.FLT", "KRV-ART.DRV",
                                             "KRV-ART.CNT", "KRV-ART.PCB", "KRV-ART.FLO", "KRV-ART.BLK",
                                             "KRV-ART.WIR", "KRV-ART.CTE", "KRV-ART.CTS", "KRV-ART.CTG"};
  for (const std::string& name : expected) EXPECT_NE(FindShippedFile(name.c_str()), nullptr) << name;
  // With each expected name found above and no name listed twice, equal counts mean the disk holds
  // no further file.
  EXPECT_EQ(ShippedFiles().size(), expected.size());
  for (const char* name : {"KRV-CHR.DAE", "KRV-CHR.DAG", "KRV-CHRU.DAE", "KRV-CHRU.DAG"})
    EXPECT_EQ(FindShippedFile(name)->bytes.size(), 65542u) << name;
  EXPECT_EQ(Text(FindShippedFile("KRV-PRN.CDE")->bytes), "\"LPT1\",74,24,74,11,5,76,192,3,\"M\"\r\n");
  // The first-run set names the four electronics samples.
  EXPECT_EQ(Text(FindShippedFile("KRV-ART4.FLS")->bytes), "\"flt\",\"drv\",\"cnt\",\"pcb\"\r\n");
}

TEST(SampleDrawings, AreLargeDrawingFilesWhoseEveryCodeHasAPicture) {
  static GlyphSets sets;
  // LoadSet passes the storage to be filled to the callback, which parses the shipped file
  // straight into it.
  ASSERT_EQ(sets.LoadSet(GlyphSetId::Main,
                         [](std::span<uint16_t> set) { return ParseMemoryImage(FindShippedFile("KRV-CHR.DAE")->bytes, set); }),
            MemoryImageResult::Done);
  ASSERT_EQ(sets.LoadSet(GlyphSetId::User,
                         [](std::span<uint16_t> set) { return ParseMemoryImage(FindShippedFile("KRV-CHRU.DAE")->bytes, set); }),
            MemoryImageResult::Done);
  for (const char* name : {"dic", "tmp", "scl", "lyo"}) {
    const std::string file_name = std::string("KRV-ART.") + name;
    std::string upper = file_name;
    // Turns "KRV-ART.dic" into the disk's "KRV-ART.DIC". The cast to unsigned char is needed
    // because toupper is undefined for negative values other than EOF.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const ShippedFile* file = FindShippedFile(upper.c_str());
    ASSERT_NE(file, nullptr) << upper;
    EXPECT_EQ(file->bytes.size(), 21229u) << upper;
    static CellGrid drawing;
    // The grid is static and outlives each pass, so it is cleared to keep the previous drawing's
    // cells from being counted.
    drawing = CellGrid{};
    ASSERT_EQ(ParseMemoryImage(file->bytes, std::span<uint16_t>(reinterpret_cast<uint16_t*>(drawing.cells.data()),
                                                                 drawing.cells.size())),
              MemoryImageResult::Done);
    int cells = 0;
    for (int column = 1; column <= 130; ++column) {
      for (int row = 1; row <= 80; ++row) {
        const int code = drawing.At(row, column);
        // Code 0 and the space have no picture to look for, so they are neither checked nor
        // counted.
        if (code == 0 || code == 32) continue;
        ++cells;
        // An assertion that ends the test, so that Image is not asked for a code without a glyph.
        ASSERT_TRUE(GlyphSets::HasGlyph(code)) << upper << " row " << row << " column " << column;
        const GlyphImage image = sets.Image(code);
        EXPECT_TRUE(std::any_of(image.begin(), image.end(), [](uint16_t word) { return word != 0; }))
            << upper << " code " << code << " at row " << row << " column " << column;
      }
    }
    // Keeps an almost empty drawing from passing just because it has few codes to check.
    EXPECT_GT(cells, 30) << upper;
    // Saved drawings carry their name on row 77.
    EXPECT_EQ(drawing.At(77, 127), name[0]);
    // The name is stored in lower case, unlike the file's: for "dic", column 127 holds 'd' and
    // column 129 holds 'c'.
    EXPECT_EQ(drawing.At(77, 129), name[2]);
  }
}

}  // namespace
}  // namespace korvidex
