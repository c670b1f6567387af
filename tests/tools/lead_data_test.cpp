/*
 * Checks the lead data that goes with glyph pictures: which sides carry a lead, which directions
 * are joined, and how both follow a glyph when it is turned. Most sources pass through Complete,
 * which compiles the text and then completes the lead data of the same set, while the corner test
 * parses and turns one line directly. The last test runs the assetc program itself and looks at
 * its exit status, error text and output file.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ostream>
#include <string>
#include <sys/wait.h>

#include "support/test_support.h"
#include "tools/source/glyph_source.h"

namespace korvidex {
namespace {

// A resistor's left half: ink on the wire row at its left edge only.
constexpr const char* kResistorLeft =
    "00000000\n00033333\n00030000\n33330000\n33330000\n00030000\n00033333\n00000000\n";
// The same half turned a quarter clockwise: its lead at the top.
constexpr const char* kResistorLeftTurned =
    "00033000\n00033000\n00033000\n03333330\n03000030\n03000030\n03000030\n03000030\n";

// The order matters, as the second step works on the set the first one fills. If compiling fails,
// the && skips CompleteLeadData, so the error still holds the fault and line of the compile step.
bool Complete(const std::string& text, CompiledGlyphSet& set, SourceError& error) {
  return CompileGlyphSource(text, set, error) && CompleteLeadData(set, error);
}

// The suffix "-turned-1" ties glyph 237 to the base "resistor-left", one quarter clockwise. The
// lead on the left moves up and the join to the right moves down, while pin name and prefix come
// over unchanged.
TEST(LeadData, ATurnedGlyphTakesItsBaseDataTurned) {
  CompiledGlyphSet set;
  SourceError error;
  ASSERT_TRUE(Complete(std::string("glyph 236 resistor-left\npart R left:1 join right\n") + kResistorLeft +
                           "glyph 237 resistor-left-turned-1\n" + kResistorLeftTurned,
                       set, error))
      << error.line << ": " << error.message;
  const GlyphLeads& turned = set.leads.at(237);
  EXPECT_EQ(turned.kind, GlyphClass::Part);
  EXPECT_EQ(turned.end[static_cast<size_t>(Side::Up)], EndKind::Lead);
  EXPECT_EQ(turned.end[static_cast<size_t>(Side::Left)], EndKind::None);
  EXPECT_EQ(turned.join[static_cast<size_t>(Direction::Down)], 1);
  EXPECT_EQ(turned.pin[0].View(), "1");
  EXPECT_EQ(turned.name.View(), "R");
}

TEST(LeadData, CornerJoinsTurnWithTheirGlyph) {
  GlyphLeads corner;
  std::string error;
  // A join without a number counts as 1, and ":2" makes it 2. One quarter clockwise takes up-right
  // to down-right and down-right to down-left, each with its number.
  ASSERT_TRUE(ParseLeadLine("part D left join up-right down-right:2 core", corner, error)) << error;
  EXPECT_TRUE(corner.core);
  const GlyphLeads turned = TurnedLeads(corner, 1);
  std::array<uint8_t, kDirections> expected{};
  expected[static_cast<size_t>(Direction::DownRight)] = 1;
  expected[static_cast<size_t>(Direction::DownLeft)] = 2;
  EXPECT_EQ(turned.join, expected);
  EXPECT_EQ(turned.end[static_cast<size_t>(Side::Up)], EndKind::Lead);
  // One quarter and three more make a full turn, so the whole record must equal the one it started
  // from.
  EXPECT_EQ(TurnedLeads(turned, 3), corner);
}

struct RefusedCase {
  const char* what;
  std::string source;
  // The glyph's header line where data and picture disagree, but the data line itself where that
  // cannot be read.
  int line;
  const char* message;  // a part of the message
};
void PrintTo(const RefusedCase& param, std::ostream* out) { *out << param.what; }

class RefusedLeadData : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedLeadData, NamesTheGlyphAndTheLine) {
  CompiledGlyphSet set;
  SourceError error;
  EXPECT_FALSE(Complete(GetParam().source, set, error));
  EXPECT_EQ(error.line, GetParam().line);
  EXPECT_NE(error.message.find(GetParam().message), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedLeadData,
    ::testing::Values(
        RefusedCase{"no_data", std::string("glyph 236 resistor-left\n") + kResistorLeft, 1, "has no lead data"},
        RefusedCase{"lead_without_ink", std::string("\nglyph 236 resistor-left\npart R right:2\n") + kResistorLeft, 2,
                    "lead on its right side where its picture has no ink"},
        RefusedCase{"turned_picture_disagrees",
                    std::string("glyph 236 resistor-left\npart R left:1\n") + kResistorLeft +
                        "glyph 237 resistor-left-turned-1\n" + kResistorLeft,
                    11, "lead on its up side"},
        RefusedCase{"turned_glyph_with_data_of_its_own",
                    std::string("glyph 236 resistor-left\npart R left:1\n") + kResistorLeft +
                        "glyph 237 resistor-left-turned-1\npart R up:1\n" + kResistorLeftTurned,
                    11, "carries none of its own"},
        RefusedCase{"turned_glyph_without_base", std::string("glyph 237 resistor-left-turned-1\n") + kResistorLeftTurned,
                    1, "no glyph named resistor-left"},
        RefusedCase{"unknown_class", "glyph 65 A\nletter\nfont\n", 2, "expected a row of eight pixel digits"},
        RefusedCase{"bad_side", "glyph 216 wire-h\nwire left middle\n00000000\n", 2, "expected a side"},
        RefusedCase{"side_twice", "glyph 216 wire-h\nwire left left\n00000000\n", 2, "named twice"},
        RefusedCase{"part_without_prefix", "glyph 236 r\npart left:1\n00000000\n", 2, "designator prefix first"},
        RefusedCase{"long_pin_name", "glyph 236 r\npart R left:VERYLONGNAME\n00000000\n", 2, "1 to 7 characters"},
        RefusedCase{"bad_join", "glyph 236 r\npart R left join right:0\n00000000\n", 2, "expected a join"},
        RefusedCase{"entry_without_tap", "glyph 144 t\nentry left right down\n00000000\n", 2, "\"tap\""},
        RefusedCase{"two_data_lines", "glyph 65 A\ntext\ntext\nfont\n", 3, "two lines of lead data"},
        RefusedCase{"data_in_a_user_set", "set user\nglyph 4096 u\noutline\n00000000\n", 3, "user glyphs carry no"}),
    ParamName());

// The build step itself refuses such a glyph: assetc fails and says where.
TEST(LeadData, AssetcRefusesAGlyphWhoseLeadHasNoInk) {
  const TempFolder folder;
  const std::string source = (folder / "bad.glyphs").string();
  const std::string text = std::string("set main\nglyph 236 resistor-left\npart R left:1 right:2 join right\n") + kResistorLeft;
  WriteFileBytes(source, std::vector<uint8_t>(text.begin(), text.end()));
  const std::string errors = (folder / "errors.txt").string();
  const std::string command = std::string(KORVIDEX_BINARY_DIR "/tools/assetc glyphs ") + source + " " +
                              (folder / "out.da").string() + " 2>" + errors;
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not an exit code. WEXITSTATUS has a meaning only after a
  // normal exit, so this check has to stop the test first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Compares the whole of stderr, so a further message from assetc would fail the test as well.
  EXPECT_EQ(ReadFileText(errors), source + ":2: glyph 236 resistor-left has a lead on its right side where its picture "
                                           "has no ink on the wire grid\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "out.da"));
}

}  // namespace
}  // namespace korvidex
