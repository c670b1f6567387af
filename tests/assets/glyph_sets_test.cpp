/*
 * Checks the four character files of the shipped disk against the glyph sources named for them and
 * against lists of codes that must or must not have a picture. The first test compiles each source
 * and compares the result with what the file loads into. The other two work on the loaded sets
 * alone and ask Empty about one code at a time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/shipped_disk.h"
#include "core/memory_image.h"
#include "tools/source/glyph_source.h"

#include "tests/assets/shipped_sets.h"

namespace korvidex {
namespace {

struct SetFile {
  const char* name;
  const char* source;
};
constexpr SetFile kSetFiles[] = {{"KRV-CHR.DAE", "electronics.glyphs"},
                                 {"KRV-CHR.DAG", "general.glyphs"},
                                 {"KRV-CHRU.DAE", "electronics_user.glyphs"},
                                 {"KRV-CHRU.DAG", "general_user.glyphs"}};

// Row r of a glyph is the word at r * kGlyphsPerSet + code, because the storage keeps the same row
// of all glyphs together. The code must be below kGlyphsPerSet, or the index slips into the next
// row's words.
bool Empty(const GlyphSetStorage& set, int code) {
  for (int row = 0; row < kGlyphRows; ++row)
    if (set[row * kGlyphsPerSet + code] != 0) return false;
  return true;
}

TEST(ShippedGlyphSets, AreFullMemoryImagesThatLoadBackIntoTheirSourcesGlyphs) {
  for (const SetFile& set_file : kSetFiles) {
    const ShippedFile* file = FindShippedFile(set_file.name);
    ASSERT_NE(file, nullptr) << set_file.name;
    ASSERT_EQ(file->bytes.size(), 65542u) << set_file.name;
    EXPECT_EQ(file->bytes[0], 253);
    // The length is stored low byte first: 7 bytes up to its end plus 65535 bytes of data make the
    // 65542 checked above.
    EXPECT_EQ(file->bytes[5] | file->bytes[6] << 8, 65535);
    CompiledGlyphSet compiled;
    SourceError error;
    ASSERT_TRUE(CompileGlyphSource(ReadAssetSource(set_file.source), compiled, error)) << set_file.source << ":" << error.line;
    GlyphSetStorage loaded = LoadShippedSet(set_file.name);
    // The image leaves out the last byte of the storage: the right half of the bottom row
    // of the set's last glyph.
    compiled.storage[kSetWords - 1] &= 0x00FF;
    EXPECT_TRUE(loaded == compiled.storage) << set_file.name;
  }
}

TEST(ShippedGlyphSets, EveryFixedRoleHasAPictureAndTheBlankCodesStayBlank) {
  std::vector<int> shared = {9, 10, 128, 129, 130, 131};
  for (int code = 33; code <= 127; ++code) shared.push_back(code);
  for (int code = 128; code <= 463; ++code) shared.push_back(code);
  struct Case {
    const char* name;
    std::vector<int> rulers;
  };
  // The two main sets draw different codes below 32, so each case brings its own list on top of
  // the shared one.
  std::vector<int> electronics = {1, 7, 8};
  for (int code = 11; code <= 31; ++code) electronics.push_back(code);
  const std::vector<int> general = {2, 4, 7, 8, 11, 12, 13, 14, 15, 16, 17, 24, 25, 26, 27};
  for (const Case& c : {Case{"KRV-CHR.DAE", electronics}, Case{"KRV-CHR.DAG", general}}) {
    const GlyphSetStorage set = LoadShippedSet(c.name);
    for (const int code : shared) EXPECT_FALSE(Empty(set, code)) << c.name << " code " << code;
    for (const int code : c.rulers) EXPECT_FALSE(Empty(set, code)) << c.name << " code " << code;
    EXPECT_TRUE(Empty(set, 0)) << c.name;
    EXPECT_TRUE(Empty(set, 32)) << c.name;
  }
}

TEST(ShippedGlyphSets, UserSetsHoldSomeExamplesAndLeaveRoomForNewGlyphs) {
  for (const char* name : {"KRV-CHRU.DAE", "KRV-CHRU.DAG"}) {
    const GlyphSetStorage set = LoadShippedSet(name);
    EXPECT_FALSE(Empty(set, 0)) << name;  // code 4096
    int used = 0;
    for (int index = 0; index < kGlyphsPerSet; ++index) used += Empty(set, index) ? 0 : 1;
    // At most 63 glyphs may be drawn. Index 0 is counted as well, so a good set has at least one.
    EXPECT_LT(used, 64) << name;
  }
}

}  // namespace
}  // namespace korvidex
