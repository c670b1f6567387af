/*
 * Saves arrays of 16-bit words as memory image files on a mapped drive and loads them back. A file
 * is a 7-byte header, with 253 first and the data length in its last two bytes, low byte first,
 * followed by the data. The tests fix what a load leaves untouched in its target and how failures
 * are reported.
 */
#include "platform/memory_image_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/dos_error.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

namespace fs = std::filesystem;

// Maps drive A to a fresh folder for each test; B stays unmapped, which the error test relies on.
class MemoryImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override { drives_.Map('A', folder_.path()); }

  void PutBytes(const std::string& host_name, const std::vector<uint8_t>& bytes) { WriteFileBytes(folder_ / host_name, bytes); }
  // Turns a thrown DosError into its code, with 0 for success, so that a test can go on to inspect
  // what the load did to target.
  int LoadCode(const std::string& name, std::vector<uint16_t>& target) {
    try {
      LoadMemoryImage(drives_, name, target);
    } catch (const DosError& error) {
      return error.code;
    }
    return 0;
  }

  TempFolder folder_;
  Drives drives_;
};

TEST_F(MemoryImageFileTest, AWholeGlyphSetRoundTripsExceptItsLastByte) {
  // 32768 words are 65536 bytes, one more than a 16-bit length can state, so the save takes 65535
  // and the last byte is left out.
  std::vector<uint16_t> set(32768);
  for (size_t k = 0; k < set.size(); ++k) set[k] = static_cast<uint16_t>(k * 2654435761u >> 7);
  SaveMemoryImage(drives_, "A:KRV-CHRU.DAE", set, 65535);

  ASSERT_EQ(fs::file_size(folder_ / "KRV-CHRU.DAE"), 65542u);
  std::vector<uint16_t> loaded(set.size(), 0);
  loaded.back() = 0x5A00;  // the byte that stays: the right half of the last glyph's bottom row
  ASSERT_EQ(LoadCode("a:krv-chru.dae", loaded), 0);
  for (size_t k = 0; k + 1 < set.size(); ++k) ASSERT_EQ(loaded[k], set[k]) << "word " << k;
  // Words are stored low byte first, so the missing byte is the high one: the low half comes from
  // the file and 0x5A remains.
  EXPECT_EQ(loaded.back(), static_cast<uint16_t>(0x5A00 | (set.back() & 0xFF)));
}

TEST_F(MemoryImageFileTest, ADrawingSizedImageLoadsWhereverItIsAimed) {
  const std::vector<uint16_t> cells = {4096, static_cast<uint16_t>(-84), 32, 8191};
  SaveMemoryImage(drives_, "A:KRV-ART.abc", cells, 8);
  std::vector<uint16_t> drawing(6, 0xFFFF);
  ASSERT_EQ(LoadCode("A:KRV-ART.ABC", drawing), 0);
  // The 8 bytes fill four words, with -84 coming back as 0xFFAC, and the two words beyond them
  // keep their value.
  EXPECT_EQ(drawing, (std::vector<uint16_t>{4096, 0xFFAC, 32, 8191, 0xFFFF, 0xFFFF}));
}

TEST_F(MemoryImageFileTest, BadFilesFailWithTheirCodes) {
  PutBytes("WRONG.DA", {0xFE, 0, 0, 0, 0, 2, 0, 1, 2});
  PutBytes("SHORT.DA", {253, 0, 0, 0, 0, 6, 0, 0x11, 0x22, 0x33});
  // States 9 bytes of data, one more than the four-word target can hold.
  PutBytes("LONG.DA", {253, 0, 0, 0, 0, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  std::vector<uint16_t> target(4, 0xEEEE);
  EXPECT_EQ(LoadCode("A:WRONG.DA", target), dos_code::kBadFileMode);
  EXPECT_EQ(target, std::vector<uint16_t>(4, 0xEEEE));
  EXPECT_EQ(LoadCode("A:LONG.DA", target), dos_code::kBadFileMode);
  EXPECT_EQ(target, std::vector<uint16_t>(4, 0xEEEE));
  EXPECT_EQ(LoadCode("A:SHORT.DA", target), dos_code::kBadFileMode);
  // The length of 6 fits the target, so the three bytes present are copied before the end of the
  // file is noticed: 0x11 and 0x22 make 0x2211, and 0x33 replaces only the low half of the second
  // word. The two earlier files were refused before any copying.
  EXPECT_EQ(target, (std::vector<uint16_t>{0x2211, 0xEE33, 0xEEEE, 0xEEEE}));

  EXPECT_EQ(LoadCode("A:MISSING.DA", target), dos_code::kFileNotFound);
  EXPECT_EQ(LoadCode("A:..\\KRV.DA", target), dos_code::kBadFileName);
  EXPECT_EQ(LoadCode("B:KRV-CHR.DAE", target), dos_code::kDiskNotReady);
}

TEST_F(MemoryImageFileTest, AFailedSaveKeepsTheOldImage) {
  const std::vector<uint16_t> old_cells = {1, 2, 3};
  SaveMemoryImage(drives_, "A:KRV-ART.DIC", old_cells, 6);
  // Makes writes fail as on a full disk until it is set back to 0; the file saved before must
  // survive with its old words.
  drives_.faults.fail_writes_with = dos_code::kDiskFull;
  const std::vector<uint16_t> new_cells = {7, 8, 9};
  EXPECT_THROW(SaveMemoryImage(drives_, "A:KRV-ART.DIC", new_cells, 6), DosError);
  drives_.faults.fail_writes_with = 0;
  std::vector<uint16_t> loaded(3, 0);
  ASSERT_EQ(LoadCode("A:KRV-ART.DIC", loaded), 0);
  EXPECT_EQ(loaded, old_cells);
}

}  // namespace
}  // namespace korvidex
