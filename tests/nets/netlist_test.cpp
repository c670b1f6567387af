#include "nets/netlist.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/nets_command.h"
#include "assets/glyph_leads.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

// Fixture drawings: each character of a row is one cell from column 1 on, the rows from row 1
// on. Signs stand for the glyphs below; letters and digits are typed text; a blank is empty.
const std::map<char, int> kGlyphKeys = {
    {'-', 216}, {'|', 217},                           // wires
    {'[', 221}, {']', 222}, {'{', 220}, {'}', 223},   // corners: right-down, down-left, up-right, left-up
    {'~', 224}, {'^', 226}, {'<', 225}, {'>', 227},   // tees: stem down, stem up, to the left, to the right
    {'+', 212}, {'*', 213}, {'.', 128},               // crossing, joined crossing, junction dot
    {'(', 236}, {')', 240},                           // resistor across: lead 1 left, lead 2 right
    {'!', 237}, {';', 241},                           // turned a quarter: 1 up, 2 down
    {'/', 242}, {'\\', 238},                          // turned twice: 2 left, 1 right
    {'`', 243}, {',', 239},                           // turned three quarters: 2 up, 1 down
    {'#', 252},                                       // capacitor
    {'@', 131}, {'&', 180}, {'%', 168}, {'?', 170},  // ground, supply arrow, terminal: lead left, right
    {'=', 132}, {'$', 144},                           // bus, bus tap (its wire down)
};

CellGrid Draw(const std::vector<std::string>& rows) {
  CellGrid drawing;
  for (size_t row = 0; row < rows.size(); ++row) {
    for (size_t column = 0; column < rows[row].size(); ++column) {
      const char c = rows[row][column];
      if (c == ' ') continue;
      const auto key = kGlyphKeys.find(c);
      drawing.At(static_cast<int>(row) + 1, static_cast<int>(column) + 1) =
          static_cast<GlyphCode>(key != kGlyphKeys.end() ? key->second : c);
    }
  }
  return drawing;
}

const LeadTable& Electronics() { return *ShippedLeadTable("E"); }

struct NetsCase {
  const char* what;
  std::vector<std::string> drawing;
  const char* expected;  // the netlist as `korvidex nets` writes it
};

void PrintTo(const NetsCase& param, std::ostream* out) { *out << param.what; }

class NetsFixture : public ::testing::TestWithParam<NetsCase> {};

TEST_P(NetsFixture, FindsEveryNetPartAndOpenLead) {
  const Netlist netlist = FindNets(Draw(GetParam().drawing), Electronics());
  EXPECT_EQ(NetlistText(netlist, "E"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetsFixture,
    ::testing::Values(
        // Two wires cross without a dot: R1 to R4 and R2 to R3 stay apart.
        NetsCase{"crossing_without_dot_keeps_two_nets",
                 {"   &VCC",
                  "   !R1",
                  "   ;  R3",
                  "()-+-()",
                  "R2 !",
                  "   ;R4",
                  "   @"},
                 "net GND: R4.2\n"
                 "net VCC: R1.1\n"
                 "net N1: R1.2 R4.1\n"
                 "net N2: R2.1\n"
                 "net N3: R2.2 R3.1\n"
                 "net N4: R3.2\n"
                 "part R1 ?: resistor at col 4 row 2\n"
                 "part R2 ?: resistor at col 1 row 4\n"
                 "part R3 ?: resistor at col 6 row 4\n"
                 "part R4 ?: resistor at col 4 row 5\n"
                 "unconnected R2.1 at col 1 row 4\n"
                 "unconnected R3.2 at col 7 row 4\n"
                 "6 nets, 4 parts, 2 leads unconnected\n"},
        // The same with a dot: one net of four leads.
        NetsCase{"crossing_with_dot_joins_them",
                 {"   &VCC",
                  "   !R1",
                  "   ;  R3",
                  "()-*-()",
                  "R2 !",
                  "   ;R4",
                  "   @"},
                 "net GND: R4.2\n"
                 "net VCC: R1.1\n"
                 "net N1: R1.2 R2.2 R3.1 R4.1\n"
                 "net N2: R2.1\n"
                 "net N3: R3.2\n"
                 "part R1 ?: resistor at col 4 row 2\n"
                 "part R2 ?: resistor at col 1 row 4\n"
                 "part R3 ?: resistor at col 6 row 4\n"
                 "part R4 ?: resistor at col 4 row 5\n"
                 "unconnected R2.1 at col 1 row 4\n"
                 "unconnected R3.2 at col 7 row 4\n"
                 "5 nets, 4 parts, 2 leads unconnected\n"},
        // A bus with three taps: each tap's wire is a net of its own, listed with the bus.
        NetsCase{"bus_with_taps",
                 {"==$==$==$==",
                  "  |  |  |",
                  "  !R1!R2!R3",
                  "  ;  ;  ;",
                  "  @  @  @"},
                 "net GND: R1.2 R2.2 R3.2\n"
                 "net N1: R1.1\n"
                 "net N2: R2.1\n"
                 "net N3: R3.1\n"
                 "part R1 ?: resistor at col 3 row 3\n"
                 "part R2 ?: resistor at col 6 row 3\n"
                 "part R3 ?: resistor at col 9 row 3\n"
                 "bus BUS1: N1 N2 N3\n"
                 "4 nets, 3 parts, every lead connected\n"},
        // A two-cell part in each of its four turns keeps its pin numbers: lead 1 is where
        // the unturned part has it on the left.
        NetsCase{"two_cell_part_in_four_turns",
                 {"A       B",
                  "?-()-%  ?-/\\-%",
                  "  R1      R3",
                  "",
                  " &VCC&VCC",
                  " !R2 `R4",
                  " ;   ,",
                  " @   @"},
                 "net A: R1.1\n"
                 "net B: R3.2\n"
                 "net GND: R2.2 R4.1\n"
                 "net VCC: R2.1 R4.2\n"
                 "net N1: R1.2\n"
                 "net N2: R3.1\n"
                 "part R1 ?: resistor at col 3 row 2\n"
                 "part R2 ?: resistor at col 2 row 6\n"
                 "part R3 ?: resistor at col 11 row 2\n"
                 "part R4 ?: resistor at col 6 row 6\n"
                 "note: label without a name at col 6 row 2\n"
                 "note: label without a name at col 14 row 2\n"
                 "6 nets, 4 parts, every lead connected\n"},
        // A capacitor's lead that meets nothing, with its cell.
        NetsCase{"lead_left_open",
                 {"&VCC",
                  "|",
                  "{-#",
                  "  C1"},
                 "net VCC: C1.1\n"
                 "net N1: C1.2\n"
                 "part C1 ?: capacitor at col 3 row 3\n"
                 "unconnected C1.2 at col 3 row 3\n"
                 "2 nets, 1 part, 1 lead unconnected\n"},
        // Text typed over a wire cuts it: C1 no longer reaches R1.
        NetsCase{"text_over_a_wire_cuts_it",
                 {"#-IN-()",
                  "C1   R1"},
                 "net N1: C1.1\n"
                 "net N2: C1.2\n"
                 "net N3: R1.1\n"
                 "net N4: R1.2\n"
                 "part C1 ?: capacitor at col 1 row 1\n"
                 "part R1 ?: resistor at col 6 row 1\n"
                 "unconnected C1.1 at col 1 row 1\n"
                 "unconnected C1.2 at col 1 row 1\n"
                 "unconnected R1.1 at col 6 row 1\n"
                 "unconnected R1.2 at col 7 row 1\n"
                 "4 nets, 2 parts, 4 leads unconnected\n"}),
    ParamName());

// The pins of the only part of `netlist` as "PIN at row,column" in pin order.
std::vector<std::string> PinsOf(const Netlist& netlist) {
  std::vector<std::string> pins;
  if (netlist.parts.size() != 1) return {"not one part but " + std::to_string(netlist.parts.size())};
  for (const int lead : netlist.parts.front().leads) {
    const PartLead& found = netlist.leads[static_cast<size_t>(lead)];
    pins.push_back(found.pin + " at " + std::to_string(found.cell.row) + "," + std::to_string(found.cell.column));
  }
  return pins;
}

TEST(NetsParts, ABridgeDrawnAsADiamondIsOnePartJoinedAtItsCorners) {
  CellGrid drawing;
  drawing.At(1, 3) = 525;  // corner, lead up
  drawing.At(2, 2) = 528;  // the diodes between the corners
  drawing.At(2, 4) = 531;
  drawing.At(4, 2) = 531;
  drawing.At(4, 4) = 528;
  drawing.At(3, 1) = 524;  // corner, lead left
  drawing.At(3, 5) = 526;  // corner, lead right
  drawing.At(5, 3) = 527;  // corner, lead down
  const Netlist netlist = FindNets(drawing, Electronics());
  ASSERT_EQ(netlist.parts.size(), 1U);
  EXPECT_EQ(netlist.parts.front().cells.size(), 8U);
  // Numbered counter-clockwise from the top left, as a chip's pins are.
  EXPECT_EQ(PinsOf(netlist), (std::vector<std::string>{"1 at 3,1", "2 at 5,3", "3 at 3,5", "4 at 1,3"}));
}

TEST(NetsParts, TwoCoilsOnACoreAreOnePartWhoseWindingsKeepTheirOwnPins) {
  CellGrid drawing;
  drawing.At(1, 1) = 266;  // a coil with its bumps down: lead 2 on the left, lead 1 on the right
  drawing.At(1, 2) = 262;
  drawing.At(2, 1) = 188;  // the core between the coils
  drawing.At(2, 2) = 188;
  drawing.At(3, 1) = 260;  // a coil with its bumps up: lead 1 on the left, lead 2 on the right
  drawing.At(3, 2) = 264;
  drawing.At(2, 4) = 'T';
  drawing.At(2, 5) = '1';
  const Netlist netlist = FindNets(drawing, Electronics());
  ASSERT_EQ(netlist.parts.size(), 1U);
  EXPECT_EQ(netlist.parts.front().designator, "T1");
  EXPECT_EQ(PinsOf(netlist), (std::vector<std::string>{"1 at 1,2", "2 at 1,1", "3 at 3,1", "4 at 3,2"}));
}

}  // namespace
}  // namespace korvidex
