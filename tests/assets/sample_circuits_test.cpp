/*
 * Reads shipped electronics drawings as circuits and checks which leads end up on the same net.
 * SampleCircuit loads a drawing into a cell grid, has FindNets trace it once and then answers
 * questions by lead name from the stored netlist. ExpectConnections runs a table of lead pairs
 * through NetOf and compares the net names. The tables hold pairs that must be joined and, for
 * some drawings, pairs that must stay apart, so that a short is noticed as well as a break.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "assets/glyph_leads.h"
#include "assets/shipped_disk.h"
#include "core/drawing_store.h"
#include "core/memory_image.h"
#include "nets/netlist.h"

namespace korvidex {
namespace {

// A shipped electronics sample read as a circuit, as `korvidex nets` reads it.
class SampleCircuit {
 public:
  // The grid is static and so shared by all instances: it is cleared before each load to keep
  // cells of the previous drawing out of this one. Later questions are answered from netlist_, not
  // from the grid. Google Test's ASSERT macros cannot be used in a constructor, so a missing file
  // is recorded with EXPECT and skipped by the if; the netlist then comes from an empty grid.
  explicit SampleCircuit(const char* drawing) {
    static CellGrid cells;
    cells = CellGrid{};
    const ShippedFile* file = FindShippedFile(drawing);
    EXPECT_NE(file, nullptr) << drawing;
    if (file != nullptr) {
      // The parser fills 16-bit words, and the span counts one word for each cell, so a cell must
      // stay 16 bits wide for the span to cover the grid exactly.
      EXPECT_EQ(ParseMemoryImage(file->bytes, std::span<uint16_t>(reinterpret_cast<uint16_t*>(cells.cells.data()),
                                                                  cells.cells.size())),
                MemoryImageResult::Done)
          << drawing;
    }
    netlist_ = FindNets(cells, *ShippedLeadTable("E"));
  }

  // The name of the net that `what` is on: a lead ("U1.12") or a net named so ("GND").
  std::string NetOf(std::string_view what) const {
    // A name without a dot is taken as a net's name and returned without a search: "GND" stays
    // "GND", while "U1.12" is looked up among the leads. A mistyped net name therefore shows up
    // only as a comparison that does not match.
    if (what.find('.') == std::string_view::npos) return std::string(what);
    for (size_t lead = 0; lead < netlist_.leads.size(); ++lead)
      if (LeadName(netlist_, static_cast<int>(lead)) == what)
        return netlist_.nets[static_cast<size_t>(netlist_.leads[lead].net)].name;
    // Two unknown leads would both give an empty name and compare equal; the failure recorded here
    // still fails the test.
    ADD_FAILURE() << "no lead " << what;
    return {};
  }

  // The cell that lead `what` leaves its part from.
  CellAt CellOf(std::string_view what) const {
    for (size_t lead = 0; lead < netlist_.leads.size(); ++lead)
      if (LeadName(netlist_, static_cast<int>(lead)) == what) return netlist_.leads[lead].cell;
    ADD_FAILURE() << "no lead " << what;
    return {};
  }

  // The list holds indexes into the netlist's leads, so each is turned into its name before
  // comparing. Unlike NetOf, a lead that does not exist gives false without a failure.
  bool Unconnected(std::string_view what) const {
    return std::any_of(netlist_.unconnected.begin(), netlist_.unconnected.end(),
                       [&](int lead) { return LeadName(netlist_, lead) == what; });
  }

 private:
  Netlist netlist_;
};

// One row of a circuit's table. `what` is used only in the failure message, and `connected` false
// demands that the two ends lie on different nets.
struct Connection {
  const char* what;
  const char* from;  // a lead or a net's name
  const char* to;
  bool connected;
};

// Two ends count as connected when their nets' names are equal. For {"C3.1", "+15V", true}, NetOf
// looks up the net of C3.1 and hands back "+15V" unchanged, so the row holds only if that net is
// named +15V.
void ExpectConnections(const SampleCircuit& circuit, const char* drawing, std::initializer_list<Connection> connections) {
  for (const Connection& connection : connections)
    EXPECT_EQ(circuit.NetOf(connection.from) == circuit.NetOf(connection.to), connection.connected)
        << drawing << ": " << connection.what << " (" << connection.from << " on " << circuit.NetOf(connection.from)
        << ", " << connection.to << " on " << circuit.NetOf(connection.to) << ")";
}

TEST(SampleCircuits, TheFilterJoinsItsInputTerminalTheGainPotentiometerAndTheSupplyRails) {
  const SampleCircuit filter("KRV-ART.FLT");
  ExpectConnections(filter, "KRV-ART.FLT",
                    {{"C1's lead reaches the IN terminal", "C1.1", "IN", true},
                     {"RV1's wiper meets its right end", "RV1.W", "RV1.2", true},
                     {"RV1's left end is the inverting input's node", "RV1.1", "U1.IN-", true},
                     {"the output reaches the OUT terminal", "U1.OUT", "OUT", true},
                     {"C3 sits between +15V and 0V", "C3.1", "+15V", true},
                     {"C3's other plate is grounded", "C3.2", "GND", true},
                     {"C4 sits between 0V and -15V", "C4.1", "GND", true},
                     {"C4's other plate is -15V", "C4.2", "-15V", true},
                     {"the rails stay apart through the capacitors", "C3.1", "C4.2", false}});
}

// R1 and X1 both lie between pins 10 and 11, so the row that keeps those pins apart also shows
// that a part does not merge the nets at its two ends.
TEST(SampleCircuits, TheCounterBiasesItsCrystalAndHoldsResetAtZeroVolts) {
  const SampleCircuit counter("KRV-ART.CNT");
  ExpectConnections(counter, "KRV-ART.CNT",
                    {{"pin 12 (reset) meets 0V", "U1.12", "GND", true},
                     {"the bias resistor meets pin 11", "R1.1", "U1.11", true},
                     {"the bias resistor meets pin 10", "R1.2", "U1.10", true},
                     {"the crystal meets pin 11", "X1.1", "U1.11", true},
                     {"the crystal meets pin 10", "X1.2", "U1.10", true},
                     {"C1 hangs from pin 11 to ground", "C1.1", "U1.11", true},
                     {"C1's other plate is grounded", "C1.2", "GND", true},
                     {"C2 hangs from pin 10 to ground", "C2.1", "U1.10", true},
                     {"C2's other plate is grounded", "C2.2", "GND", true},
                     {"pins 10 and 11 are not shorted", "U1.10", "U1.11", false},
                     {"pin 8 meets 0V", "U1.8", "GND", true}});
  // This shows only that the lead is not listed as unconnected; it does not say which net it is
  // on.
  EXPECT_FALSE(counter.Unconnected("U1.16")) << "pin 16 meets the supply";
}

TEST(SampleCircuits, TheBoardFeedsPinsEightAndFourAndLeavesTheOthersAlone) {
  const SampleCircuit board("KRV-ART.PCB");
  // Pin 1 is the square pad at the bottom left.
  EXPECT_EQ(board.CellOf("U1.1"), (CellAt{10, 12}));
  // C1 lies across the supply, its lead 2 on + and its lead 1 on -, so the row for + and - would
  // fail if the tracks met or the capacitor were read as a wire.
  ExpectConnections(board, "KRV-ART.PCB",
                    {{"+ reaches pin 8", "X?1.1", "U1.8", true},
                     {"- reaches pin 4", "X?2.1", "U1.4", true},
                     {"C1's pads sit across + and -", "C1.2", "X?1.1", true},
                     {"C1's other pad is on -", "C1.1", "X?2.1", true},
                     {"+ and - stay apart", "X?1.1", "X?2.1", false},
                     {"pin 5 is on no supply track", "U1.5", "X?1.1", false},
                     {"pin 1 is on no supply track", "U1.1", "X?2.1", false}});
}

// The three circuits are built and checked one after another. In the timer, R2.1 is on pin 7 and
// R2.2 on pin 2, which is joined to pin 6; pins 7 and 6 must differ because R2 lies between them.
TEST(SampleCircuits, TheTimerAmplifierAndPowerSupplyJoinWhatTheirValuesBelongTo) {
  const SampleCircuit timer("KRV-ART.SCL");
  ExpectConnections(timer, "KRV-ART.SCL",
                    {{"pins 2 and 6 are joined", "U1.2", "U1.6", true},
                     {"pins 2 and 6 meet R2", "U1.2", "R2.2", true},
                     {"pins 2 and 6 meet C1", "U1.2", "C1.1", true},
                     {"pin 7 sits between R1 and R2", "U1.7", "R1.2", true},
                     {"R2 hangs from pin 7", "U1.7", "R2.1", true},
                     {"pin 7 is not pin 6", "U1.7", "U1.6", false},
                     {"pin 4 is on the supply", "U1.4", "+9V", true},
                     {"pin 8 is on the supply", "U1.8", "+9V", true},
                     {"pin 1 meets 0V", "U1.1", "GND", true},
                     {"pin 3 drives R3", "U1.3", "R3.1", true}});
  const SampleCircuit amplifier("KRV-ART.DIC");
  ExpectConnections(amplifier, "KRV-ART.DIC",
                    {{"the base meets the divider's upper half", "Q1.B", "R1.2", true},
                     {"the base meets the divider's lower half", "Q1.B", "R2.1", true},
                     {"the base meets C1", "Q1.B", "C1.2", true},
                     {"the collector meets RC", "Q1.C", "RC.2", true},
                     {"the collector meets C2", "Q1.C", "C2.1", true},
                     {"the emitter meets RE", "Q1.E", "RE.1", true}});
  const SampleCircuit supply("KRV-ART.TMP");
  // R1 separates two nets here: D1.K, C1.1 and R1.1 on one side, R1.2, Z1.K and +9V on the other.
  ExpectConnections(supply, "KRV-ART.TMP",
                    {{"D1 feeds C1", "D1.K", "C1.1", true},
                     {"D1 feeds R1", "D1.K", "R1.1", true},
                     {"R1 feeds Z1", "R1.2", "Z1.K", true},
                     {"R1 feeds +9V", "R1.2", "+9V", true},
                     {"C1's other plate is 0V", "C1.2", "GND", true}});
}

}  // namespace
}  // namespace korvidex
