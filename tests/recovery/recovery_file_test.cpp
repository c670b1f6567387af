#include "recovery/recovery_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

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
  RecoveredDrawing eighth{7, "N~1", {}};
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

// A failed ASSERT leaves only this helper and not the test that called it. It is enough to keep
// the loop from indexing drawings that aren't there.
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

// A missing user set must come back as missing, not as a set of zeros, which ExpectSame tells
// apart through has_value.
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

// A copy is written by this program, so a drawing name in it is one a drawing can be saved
// under. Anything else (a name planted to reach a terminal, a path or the screen beyond the
// box) marks the file as no copy of ours.
struct HostileName {
  const char* what;
  std::string name;
};

void PrintTo(const HostileName& name, std::ostream* os) { *os << name.what; }

class RecoveredName : public ::testing::TestWithParam<HostileName> {};

// The bytes of a copy holding one drawing under `name`, written past the encoder's check,
// with a right checksum, so that only the name can be what is refused.
std::vector<uint8_t> CopyNaming(const std::string& name) {
  std::vector<uint8_t> bytes = EncodeRecoveryFile(RecoveredWork{5, {RecoveredDrawing{2, "", {}}}, std::nullopt});
  // Magic 0..7, version 8..9, time 10..17, count 18, place 19, name length 20, name from 21.
  bytes[20] = static_cast<uint8_t>(name.size());
  bytes.insert(bytes.begin() + 21, name.begin(), name.end());
  bytes.resize(bytes.size() - 4);
  const auto crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(crc >> shift));
  return bytes;
}

TEST_P(RecoveredName, IsRefusedOnReadingAndNeverWritten) {
  const std::string& name = GetParam().name;
  std::string error;
  EXPECT_FALSE(ParseRecoveryFile(CopyNaming(name), error));
  EXPECT_EQ(error, "a drawing name no file can have");

  // Work that holds such a name (typed into the save box, read from a set file) is kept
  // with the empty name, so its copy still reads.
  RecoveredWork work{7, {RecoveredDrawing{0, name, {}}}, std::nullopt};
  work.drawings[0].cells.At(3, 4) = 65;
  const std::optional<RecoveredWork> read = ParseRecoveryFile(EncodeRecoveryFile(work), error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->drawings[0].name, "");
  EXPECT_EQ(read->drawings[0].cells.At(3, 4), 65);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RecoveredName,
    ::testing::Values(HostileName{"TerminalTitle", "\x1b]0;"}, HostileName{"Escape", std::string(1, '\x1b')},
                      HostileName{"ParentFolder", "../"}, HostileName{"Nul", std::string("a\0b", 3)},
                      HostileName{"Long", std::string(230, 'x')}, HostileName{"FourLetters", "abcd"},
                      HostileName{"Dot", "a.b"}, HostileName{"Blank", "a b"}, HostileName{"Wildcard", "*"},
                      HostileName{"HighByte", "\xE9t"}, HostileName{"Newline", "a\n"}),
    ParamName());

TEST(RecoveryFile, EveryNameADrawingCanBeSavedUnderComesBack) {
  for (const std::string name : {"", "a", "hlp", "RCF", "1_~", "{}@", "con"}) {
    std::string error;
    const std::optional<RecoveredWork> read =
        ParseRecoveryFile(EncodeRecoveryFile(RecoveredWork{1, {RecoveredDrawing{4, name, {}}}, std::nullopt}), error);
    ASSERT_TRUE(read) << name << ": " << error;
    EXPECT_EQ(read->drawings[0].name, name);
  }
}

TEST(RecoveryFile, EveryShortenedCopyIsRefused) {
  const std::vector<uint8_t> whole = EncodeRecoveryFile(SampleWork());
  // Every length that ends inside a field, and a few inside the big blocks.
  for (size_t length = 0; length < whole.size(); length += length < 300 ? 1 : 997) {
    // Declared anew for each length, so that a reason left from the previous one can't pass for
    // this one's. Lengths run 0, 1, 2 up to 300, then 1297, 2294 and so on, always short of the
    // whole.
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

// Every case starts from a freshly encoded file and differs from it in one byte. The checksum
// isn't computed again, which matters for the cell and the time: their new values are possible
// ones, so no range check could refuse them.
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

// Everything up to the checksum is intact here, so the parser also has to notice that input is
// left over.
TEST(RecoveryFile, BytesAfterTheChecksumAreRefused) {
  std::vector<uint8_t> bytes = EncodeRecoveryFile(SampleWork());
  bytes.push_back(0);
  std::string error;
  EXPECT_FALSE(ParseRecoveryFile(bytes, error));
}

}  // namespace
}  // namespace korvidex
