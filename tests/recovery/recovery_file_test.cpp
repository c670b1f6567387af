#include "recovery/recovery_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvidex {
namespace {

// Cells and glyph words of both byte orders' worth: negative codes, above 255 and 32767.
RecoveredWork SampleWork() {
  RecoveredWork work;
  work.written_at_ms = 0x0123456789ABCDEFull;
  RecoveredDrawing second{1, "abc", {}};
  second.cells.At(0, 0) = -32768;
  second.cells.At(80, 131) = 32767;
  second.cells.At(40, 66) = -1;
  second.cells.At(1, 1) = 0x1234;
  second.cells.At(2, 2) = 300;
  RecoveredDrawing eighth{7, std::string(kRecoveredNameMax, 'n'), {}};
  eighth.cells.At(5, 5) = static_cast<GlyphCode>(kFirstUserCode + 5);
  work.drawings = {second, eighth};
  RecoveredUserSet set;
  set.highest_installed_code = 4101;
  set.glyphs[0] = 0xFFFF;
  set.glyphs[kSetWords - 1] = 0x8001;
  set.glyphs[4096 * 3 + 17] = 0x00FF;
  work.user_set = set;
  return work;
}

void ExpectSame(const RecoveredWork& expected, const RecoveredWork& actual) {
  EXPECT_EQ(actual.written_at_ms, expected.written_at_ms);
  ASSERT_EQ(actual.drawings.size(), expected.drawings.size());
  for (size_t k = 0; k < expected.drawings.size(); ++k) {
    EXPECT_EQ(actual.drawings[k].drawing, expected.drawings[k].drawing);
    EXPECT_EQ(actual.drawings[k].name, expected.drawings[k].name);
    EXPECT_EQ(actual.drawings[k].cells.cells, expected.drawings[k].cells.cells);
  }
  ASSERT_EQ(actual.user_set.has_value(), expected.user_set.has_value());
  if (expected.user_set) {
    EXPECT_EQ(actual.user_set->highest_installed_code, expected.user_set->highest_installed_code);
    EXPECT_EQ(actual.user_set->glyphs, expected.user_set->glyphs);
  }
}

TEST(RecoveryFile, EveryCellNameAndGlyphWordComesBack) {
  const RecoveredWork work = SampleWork();
  std::string error;
  const std::optional<RecoveredWork> read = ParseRecoveryFile(EncodeRecoveryFile(work), error);
  ASSERT_TRUE(read) << error;
  ExpectSame(work, *read);
}

TEST(RecoveryFile, AnEmptyCopyAndOneWithoutTheUserSetComeBack) {
  RecoveredWork nothing;
  std::string error;
  const std::optional<RecoveredWork> empty = ParseRecoveryFile(EncodeRecoveryFile(nothing), error);
  ASSERT_TRUE(empty) << error;
  ExpectSame(nothing, *empty);

  RecoveredWork drawings_only = SampleWork();
  drawings_only.user_set.reset();
  const std::optional<RecoveredWork> read = ParseRecoveryFile(EncodeRecoveryFile(drawings_only), error);
  ASSERT_TRUE(read) << error;
  ExpectSame(drawings_only, *read);
}

TEST(RecoveryFile, ANameLongerThanTheLimitIsCut) {
  RecoveredWork work;
  work.drawings.push_back(RecoveredDrawing{0, std::string(kRecoveredNameMax + 10, 'x'), {}});
  std::string error;
  const std::optional<RecoveredWork> read = ParseRecoveryFile(EncodeRecoveryFile(work), error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->drawings[0].name, std::string(kRecoveredNameMax, 'x'));
}

TEST(RecoveryFile, EveryShortenedCopyIsRefused) {
  const std::vector<uint8_t> whole = EncodeRecoveryFile(SampleWork());
  // Every length that ends inside a field, and a few inside the big blocks.
  for (size_t length = 0; length < whole.size(); length += length < 300 ? 1 : 997) {
    std::string error;
    EXPECT_FALSE(ParseRecoveryFile(std::span(whole).first(length), error)) << length;
    EXPECT_FALSE(error.empty());
  }
}

struct Damage {
  const char* what;
  size_t offset;  // counted from the start; the byte there is changed
  uint8_t value;
};

void PrintTo(const Damage& c, std::ostream* os) { *os << c.what; }

class DamagedCopy : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedCopy, IsRefusedWithAReason) {
  std::vector<uint8_t> bytes = EncodeRecoveryFile(SampleWork());
  bytes[GetParam().offset] = GetParam().value;
  std::string error;
  EXPECT_FALSE(ParseRecoveryFile(bytes, error));
  EXPECT_FALSE(error.empty());
}

// Magic 0..7, version 8..9, time 10..17, count 18, then the first drawing's place 19 and
// name length 20, its name 21..23 and its cells from 24.
INSTANTIATE_TEST_SUITE_P(Fields, DamagedCopy,
                         ::testing::Values(Damage{"magic", 0, 'X'}, Damage{"version", 8, 2},
                                           Damage{"count above eight", 18, 9}, Damage{"place above seven", 19, 8},
                                           Damage{"place given twice", 19, 7}, Damage{"a cell", 30, 0x77},
                                           Damage{"the time", 12, 0}),
                         ParamName());

TEST(RecoveryFile, BytesAfterTheChecksumAreRefused) {
  std::vector<uint8_t> bytes = EncodeRecoveryFile(SampleWork());
  bytes.push_back(0);
  std::string error;
  EXPECT_FALSE(ParseRecoveryFile(bytes, error));
}

}  // namespace
}  // namespace korvidex
