/*
 * Tests that glyph sets keep two forms of their glyphs in agreement: the words in file order and
 * the cell pictures. File order runs row by row, so word row * 4096 + glyph holds one row of one
 * glyph, and the user set's codes start at 4096. The tests write through the sets' own methods,
 * then read glyphs back and let CellPicturesInStep compare the forms. They cover direct writes, a
 * trip through a character file and back, and copies that share storage.
 */
#include "core/glyph_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/memory_image.h"
#include "support/glyph_sets_check.h"

namespace korvidex::testing {
namespace {

// A set whose every word differs from its neighbours, so that a word from the wrong code
// or row shows.
std::vector<uint16_t> PatternWords(uint16_t seed) {
  std::vector<uint16_t> words(kSetWords);
  // The cast wraps at 65536: with seed 17 the first three words are 17, 40520 and 81023 - 65536 =
  // 15487. The odd factor keeps values from repeating within 65536 words.
  for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(i * 40503U + seed);
  return words;
}

TEST(GlyphSetsTest, EveryWriterKeepsTheCellPicturesInStepWithTheFileImages) {
  const std::vector<uint16_t> words = PatternWords(17);
  const GlyphImage picture = {0x0103, 0x0507, 0x090B, 0x0D0F, 0x1113, 0x1517, 0x191B, 0x1D1F};
  struct Case {
    const char* writer;
    std::function<void(GlyphSets&)> write;
    int code;           // a code the writer changed
    GlyphImage image;   // what that code then shows
  };
  // Each writer starts from new, blank sets, so the rows it leaves alone are expected to be 0. In
  // the user set, word 2 * 4096 + 5 is row 2 of code 4096 + 5.
  const Case cases[] = {
      {"SetRow, main set", [](GlyphSets& s) { s.SetRow(300, 5, 0xBEEF); }, 300, {0, 0, 0, 0, 0, 0xBEEF, 0, 0}},
      {"SetRow, user set", [](GlyphSets& s) { s.SetRow(8191, 7, 0x1234); }, 8191, {0, 0, 0, 0, 0, 0, 0, 0x1234}},
      {"SetImage, main set", [&](GlyphSets& s) { s.SetImage(0, picture); }, 0, picture},
      {"SetImage, user set", [&](GlyphSets& s) { s.SetImage(4096, picture); }, 4096, picture},
      {"SetImage of nothing", [&](GlyphSets& s) { s.SetImage(4500, picture), s.SetImage(4500, GlyphImage{}); }, 4500, {}},
      {"whole main set", [&](GlyphSets& s) { s.LoadSet(GlyphSetId::Main, std::span<const uint16_t, kSetWords>(words)); },
       77, {words[77], words[4096 + 77], words[2 * 4096 + 77], words[3 * 4096 + 77], words[4 * 4096 + 77],
            words[5 * 4096 + 77], words[6 * 4096 + 77], words[7 * 4096 + 77]}},
      {"whole user set by a loader",
       [](GlyphSets& s) { s.LoadSet(GlyphSetId::User, [](std::span<uint16_t> set) { set[2 * kGlyphsPerSet + 5] = 0x4242; }); },
       4096 + 5, {0, 0, 0x4242, 0, 0, 0, 0, 0}},
      {"a loader that fails half way",
       [](GlyphSets& s) {
         // The loader has already changed row 1 of glyph 9 when it throws. That word stays, so the
         // cell pictures must follow it on this path too; the catch lets the checks after the
         // writer run.
         try {
           s.LoadSet(GlyphSetId::User, [](std::span<uint16_t> set) {
             set[kGlyphsPerSet + 9] = 0x9999;
             throw std::runtime_error("cut short");
           });
         } catch (const std::runtime_error&) {
         }
       },
       4096 + 9, {0, 0x9999, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    auto sets = std::make_unique<GlyphSets>();
    c.write(*sets);
    EXPECT_EQ(sets->Image(c.code), c.image) << c.writer;
    EXPECT_TRUE(CellPicturesInStep(*sets)) << c.writer;
  }
}

TEST(GlyphSetsTest, ACharacterFileLoadsIntoThePicturesAndSavesByteForByte) {
  const std::vector<uint16_t> words = PatternWords(3);
  // A user character file holds all but the set's last byte.
  const std::vector<uint8_t> file = BuildMemoryImage(words, kMemoryImageMaxBytes);
  auto sets = std::make_unique<GlyphSets>();
  // Fills the last word beforehand so that the byte missing from the file can be told apart. The
  // pattern's last word is 0xE1CC; the file holds only its low byte, so the row ends as 0xFFCC.
  sets->SetRow(kLastUserCode, kGlyphRows - 1, 0xFFFF);
  // LoadSet hands back what the loader returns, here the result of the parse.
  ASSERT_EQ(sets->LoadSet(GlyphSetId::User, [&](std::span<uint16_t> set) { return ParseMemoryImage(file, set); }),
            MemoryImageResult::Done);
  EXPECT_TRUE(CellPicturesInStep(*sets));
  EXPECT_EQ(sets->Row(4096 + 10, 3), words[3 * kGlyphsPerSet + 10]);
  EXPECT_EQ(sets->Row(kLastUserCode, 7), (words.back() & 0x00FF) | 0xFF00) << "the byte the file does not hold stays";
  EXPECT_EQ(BuildMemoryImage(sets->UserSet(), kMemoryImageMaxBytes), file);
}

// Copies of a set share their storage until one writes: whichever side a writer changes,
// the other keeps every glyph it had, in both its forms.
TEST(GlyphSetsTest, ACopyAndItsOriginalKeepTheirOwnGlyphsWhicheverIsWritten) {
  const std::vector<uint16_t> words = PatternWords(29);
  const GlyphImage picture = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* writer;
    std::function<void(GlyphSet&)> write;
  };
  // Every writer here must really change the set, as the last check asks for a difference.
  // PatternWords(5) differs from the loaded PatternWords(29) in every word, and its temporary
  // vector lives until LoadSet returns.
  const Case cases[] = {
      {"SetRow", [](GlyphSet& s) { s.SetRow(4100, 2, 0xBEEF); }},
      {"SetImage", [&](GlyphSet& s) { s.SetImage(kLastUserCode, picture); }},
      {"whole set", [&](GlyphSet& s) { s.LoadSet(std::span<const uint16_t, kSetWords>(PatternWords(5))); }},
      {"Clear", [](GlyphSet& s) { s.Clear(); }},
  };
  for (const Case& c : cases) {
    for (const bool write_the_copy : {false, true}) {
      auto original = std::make_unique<GlyphSet>(GlyphSetId::User);
      original->LoadSet(std::span<const uint16_t, kSetWords>(words));
      // The copy is made after the load, so the two share a filled set when the write comes.
      auto copy = std::make_unique<GlyphSet>(*original);
      c.write(write_the_copy ? *copy : *original);
      const GlyphSet& kept = write_the_copy ? *original : *copy;
      const GlyphSet& written = write_the_copy ? *copy : *original;
      EXPECT_TRUE(std::equal(words.begin(), words.end(), kept.Storage().begin())) << c.writer << write_the_copy;
      // GlyphLookup takes a main set beside the user set, so a blank one stands in for it.
      const GlyphSet main_set(GlyphSetId::Main);
      EXPECT_TRUE(CellPicturesInStep(GlyphLookup(main_set, kept))) << c.writer << write_the_copy;
      EXPECT_TRUE(CellPicturesInStep(GlyphLookup(main_set, written))) << c.writer << write_the_copy;
      // A writer that did nothing would pass the checks above; this one shows that the written
      // side has changed.
      EXPECT_FALSE(kept == written) << c.writer << write_the_copy;
    }
  }
}

}  // namespace
}  // namespace korvidex::testing
