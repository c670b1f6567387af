/*
 * Checks the byte format that BuildMemoryImage writes and ParseMemoryImage reads back into 16-bit
 * words. An image is a 7-byte header (mark, segment, offset, length) followed by the data, with
 * words stored low byte first. The length counts bytes, so an odd one ends in the middle of a
 * word. The refusal cases pin down which faults are found before the target is touched and which
 * leave it partly filled.
 */
#include "core/memory_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/dos_error.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

TEST(MemoryImage, HeaderAndDataAreLittleEndianBytes) {
  // Values that tell the byte orders apart: high bit set, above 255, above 32767, negative.
  const std::vector<uint16_t> source = {0x0102, 0x8000, 0x00FF, 300, static_cast<uint16_t>(-2), 40000};
  const std::vector<uint8_t> file = BuildMemoryImage(source, 12);
  const std::vector<uint8_t> expected = {253,  0x00, 0x10, 0x00, 0x00, 12, 0,  // mark, segment, offset, n
                                         0x02, 0x01, 0x00, 0x80, 0xFF, 0x00, 0x2C, 0x01, 0xFE, 0xFF, 0x40, 0x9C};
  EXPECT_EQ(file, expected);

  // The filler differs from the source words, so a word that was skipped would show.
  std::vector<uint16_t> loaded(source.size(), 0x5555);
  EXPECT_EQ(ParseMemoryImage(file, loaded), MemoryImageResult::Done);
  EXPECT_EQ(loaded, source);
}

TEST(MemoryImage, OddLengthTouchesOnlyTheLowByteOfTheLastWord) {
  const std::vector<uint16_t> source = {0x1122, 0x3344};
  const std::vector<uint8_t> file = BuildMemoryImage(source, 3);
  ASSERT_EQ(file.size(), kMemoryImageHeaderBytes + 3);
  EXPECT_EQ(file[5], 3);
  EXPECT_EQ(file.back(), 0x44);

  std::vector<uint16_t> target = {0xAAAA, 0xBBBB, 0xCCCC};
  EXPECT_EQ(ParseMemoryImage(file, target), MemoryImageResult::Done);
  // Byte 3 goes into the low half of the second word, 0xBBBB becoming 0xBB44; the third word lies
  // past the length and stays.
  EXPECT_EQ(target, (std::vector<uint16_t>{0x1122, 0xBB44, 0xCCCC}));
}

TEST(MemoryImage, WholeSetKeepsTheHighByteOfItsLastWord) {
  std::vector<uint16_t> set(32768);
  // The odd multiplier gives all 32768 words different values modulo 65536, so a misplaced word
  // cannot pass unnoticed.
  for (size_t k = 0; k < set.size(); ++k) set[k] = static_cast<uint16_t>(k * 40503u + 7);
  // Asking for the whole 65536-byte storage still gives the largest image there is.
  const std::vector<uint8_t> file = BuildMemoryImage(set, 65536);
  // The 16-bit length can say 65535 at most, so the file has 7 + 65535 = 65542 bytes and the very
  // last high byte is not stored.
  ASSERT_EQ(file.size(), 65542u);
  EXPECT_EQ(file[5], 0xFF);
  EXPECT_EQ(file[6], 0xFF);

  std::vector<uint16_t> loaded(set.size(), 0x9D00);
  EXPECT_EQ(ParseMemoryImage(file, loaded), MemoryImageResult::Done);
  for (size_t k = 0; k + 1 < set.size(); ++k) ASSERT_EQ(loaded[k], set[k]) << "word " << k;
  // The last source word is 0xE1D0, so loading over 0x9D00 gives 0x9DD0.
  EXPECT_EQ(loaded.back(), static_cast<uint16_t>(0x9D00 | (set.back() & 0x00FF)));
}

TEST(MemoryImage, BytesAfterTheAnnouncedDataAreIgnored) {
  std::vector<uint8_t> file = BuildMemoryImage(std::vector<uint16_t>{0x0201}, 2);
  file.insert(file.end(), {9, 9, 9});
  std::vector<uint16_t> target = {0, 0x7777};
  EXPECT_EQ(ParseMemoryImage(file, target), MemoryImageResult::Done);
  EXPECT_EQ(target, (std::vector<uint16_t>{0x0201, 0x7777}));
}

struct BadImage {
  const char* what;
  std::vector<uint8_t> file;
  std::vector<uint16_t> target_after;  // target starts as {0xEEEE, 0xEEEE}
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadImage; without it a failing case would not be shown by its name.
void PrintTo(const BadImage& c, std::ostream* os) { *os << c.what; }

class MemoryImageRefuses : public ::testing::TestWithParam<BadImage> {};

TEST_P(MemoryImageRefuses, WithBadFileModeAndKeepsWhatWasRead) {
  std::vector<uint16_t> target = {0xEEEE, 0xEEEE};
  EXPECT_EQ(ErrorCode(ParseMemoryImage(GetParam().file, target)), dos_code::kBadFileMode);
  EXPECT_EQ(target, GetParam().target_after);
}

// A length larger than the target is refused before a word is written, but data that ends early is
// kept as far as it goes: 0x11, 0x22, 0x33 give 0x2211 and 0xEE33. In the last case the length is
// 0x0100, whose low byte is 0, so reading that byte alone would wrongly accept the image as empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryImageRefuses,
    ::testing::Values(BadImage{"empty", {}, {0xEEEE, 0xEEEE}},
                    BadImage{"wrong mark", {254, 0, 0, 0, 0, 2, 0, 1, 2}, {0xEEEE, 0xEEEE}},
                    BadImage{"header cut short", {253, 0, 0, 0, 0, 2}, {0xEEEE, 0xEEEE}},
                    BadImage{"data cut short", {253, 0, 0, 0, 0, 4, 0, 0x11, 0x22, 0x33}, {0x2211, 0xEE33}},
                    BadImage{"length beyond target", {253, 0, 0, 0, 0, 5, 0, 1, 2, 3, 4, 5}, {0xEEEE, 0xEEEE}},
                    BadImage{"length far beyond target", {253, 0, 0, 0, 0, 0x00, 0x01, 1, 2, 3, 4}, {0xEEEE, 0xEEEE}}),
    ParamName());

}  // namespace
}  // namespace korvidex
