#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/shipped_disk.h"
#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "core/memory_image.h"

namespace korvidex {
namespace {

std::vector<uint8_t> ReadHost(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Text(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

class ShippedDisk : public testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("korvidex-disk-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
};

TEST_F(ShippedDisk, AMissingFolderIsCreatedWithEveryShippedFile) {
  const std::filesystem::path drive_a = root_ / "data" / "A";
  std::string error;
  ASSERT_TRUE(InstallShippedDisk(drive_a, error)) << error;
  const std::vector<std::string> expected = {"KRV-CHR.DAE", "KRV-CHR.DAG", "KRV-CHRU.DAE", "KRV-CHRU.DAG",
                                             "KRV-PRN.CDE", "KRV-ART4.FLS", "KRV-ART.DIC", "KRV-ART.TMP",
                                             "KRV-ART.SCL", "KRV-ART.LYO"};
  for (const std::string& name : expected) {
    const ShippedFile* file = FindShippedFile(name.c_str());
    ASSERT_NE(file, nullptr) << name;
    const std::vector<uint8_t> bytes = ReadHost(drive_a / name);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file->bytes.begin(), file->bytes.end())) << name;
  }
  EXPECT_EQ(ShippedFiles().size(), expected.size());
  EXPECT_EQ(Text(FindShippedFile("KRV-PRN.CDE")->bytes), "\"LPT1\",74,24,74,11,5,76,192,3,\"M\"\r\n");
  EXPECT_EQ(Text(FindShippedFile("KRV-ART4.FLS")->bytes), "\"dic\",\"tmp\",\"scl\",\"lyo\"\r\n");
}

TEST_F(ShippedDisk, AnExistingFolderIsLeftAsItIs) {
  const std::filesystem::path drive_a = root_ / "A";
  std::filesystem::create_directories(drive_a);
  std::ofstream(drive_a / "KRV-PRN.CDE") << "mine";
  std::string error;
  ASSERT_TRUE(InstallShippedDisk(drive_a, error)) << error;
  EXPECT_EQ(Text(ReadHost(drive_a / "KRV-PRN.CDE")), "mine");
  EXPECT_FALSE(std::filesystem::exists(drive_a / "KRV-CHR.DAE"));
}

TEST_F(ShippedDisk, AFolderThatCannotBeMadeIsReported) {
  std::filesystem::create_directories(root_);
  std::ofstream(root_ / "file") << "x";
  std::string error;
  EXPECT_FALSE(InstallShippedDisk(root_ / "file" / "A", error));
  EXPECT_FALSE(error.empty());
}

TEST(SampleDrawings, AreLargeDrawingFilesWhoseEveryCodeHasAPicture) {
  static GlyphSets sets;
  ASSERT_EQ(ParseMemoryImage(FindShippedFile("KRV-CHR.DAE")->bytes, sets.main_glyph_set), 0);
  ASSERT_EQ(ParseMemoryImage(FindShippedFile("KRV-CHRU.DAE")->bytes, sets.user_glyph_set), 0);
  for (const char* name : {"dic", "tmp", "scl", "lyo"}) {
    const std::string file_name = std::string("KRV-ART.") + name;
    std::string upper = file_name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const ShippedFile* file = FindShippedFile(upper.c_str());
    ASSERT_NE(file, nullptr) << upper;
    EXPECT_EQ(file->bytes.size(), 21229u) << upper;
    static CellGrid drawing;
    drawing = CellGrid{};
    ASSERT_EQ(ParseMemoryImage(file->bytes, std::span<uint16_t>(reinterpret_cast<uint16_t*>(drawing.cells.data()),
                                                                 drawing.cells.size())),
              0);
    int cells = 0;
    for (int column = 1; column <= 130; ++column) {
      for (int row = 1; row <= 80; ++row) {
        const int code = drawing.At(row, column);
        if (code == 0 || code == 32) continue;
        ++cells;
        ASSERT_TRUE(GlyphSets::HasGlyph(code)) << upper << " row " << row << " column " << column;
        const GlyphImage image = sets.Image(code);
        EXPECT_TRUE(std::any_of(image.begin(), image.end(), [](uint16_t word) { return word != 0; }))
            << upper << " code " << code << " at row " << row << " column " << column;
      }
    }
    EXPECT_GT(cells, 30) << upper;
    // Saved drawings carry their name on row 77.
    EXPECT_EQ(drawing.At(77, 127), name[0]);
    EXPECT_EQ(drawing.At(77, 129), name[2]);
  }
}

}  // namespace
}  // namespace korvidex
