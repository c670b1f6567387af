#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/shipped_disk.h"
#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "core/memory_image.h"
#include "tools/source/glyph_source.h"

#include "tests/assets/shipped_sets.h"

namespace korvidex {
namespace {

enum class Side { Left, Right, Up, Down };

constexpr std::array<Side, 4> kSides = {Side::Left, Side::Right, Side::Up, Side::Down};

Side Opposite(Side side) {
  switch (side) {
    case Side::Left: return Side::Right;
    case Side::Right: return Side::Left;
    case Side::Up: return Side::Down;
    case Side::Down: return Side::Up;
  }
  return side;
}

bool Across(Side side) { return side == Side::Left || side == Side::Right; }

// A lead of a part: the cell that holds it and the side it leaves the cell by.
struct Lead {
  int row, column;
  Side side;
};

std::string Where(const Lead& lead) {
  const char* const kNames[] = {"left", "right", "up", "down"};
  return "row " + std::to_string(lead.row) + " column " + std::to_string(lead.column) + " " +
         kNames[static_cast<int>(lead.side)];
}

// A shipped sample drawing with the main set it is drawn for, read as the program reads
// them, and the names its glyph source gives the codes.
class SampleCircuit {
 public:
  SampleCircuit(const char* drawing, const char* set, const char* source) : set_(LoadShippedSet(set)) {
    const ShippedFile* file = FindShippedFile(drawing);
    EXPECT_NE(file, nullptr) << drawing;
    if (file != nullptr) {
      EXPECT_EQ(ParseMemoryImage(file->bytes, std::span<uint16_t>(reinterpret_cast<uint16_t*>(cells_.cells.data()),
                                                                  cells_.cells.size())),
                MemoryImageResult::Done)
          << drawing;
    }
    static CompiledGlyphSet compiled;
    SourceError error;
    EXPECT_TRUE(CompileGlyphSource(ReadAssetSource(source), compiled, error)) << source << ":" << error.line;
    names_ = compiled.names;
  }

  // Whether a wire runs from one lead to the other: through cells of wire (lines, corners,
  // tees, joined crossings, terminals, grounds, supply arrows, tracks and their pads), each
  // meeting the next with both wire pixels on their common edge. A crossing without a dot
  // carries across and down apart. The far lead is reached when the wire meets its side.
  bool Connected(const Lead& from, const Lead& to) const {
    std::set<std::pair<int, int>> visited;
    std::vector<std::pair<Lead, Side>> pending;  // a wire cell and the side it was entered by
    auto step = [&](int row, int column, Side side) {
      const auto [next_row, next_column] = Neighbour(row, column, side);
      if (!Meets(row, column, side) || !Meets(next_row, next_column, Opposite(side))) return false;
      if (next_row == to.row && next_column == to.column && Opposite(side) == to.side) return true;
      if (IsWire(next_row, next_column) && visited.insert({next_row * 1000 + next_column, static_cast<int>(side)}).second)
        pending.push_back({Lead{next_row, next_column, Opposite(side)}, Opposite(side)});
      return false;
    };
    if (step(from.row, from.column, from.side)) return true;
    while (!pending.empty()) {
      const auto [cell, entered] = pending.back();
      pending.pop_back();
      const bool apart = KeepsAcrossAndDownApart(cell.row, cell.column);
      for (const Side side : kSides) {
        if (side == entered || (apart && Across(side) != Across(entered))) continue;
        if (step(cell.row, cell.column, side)) return true;
      }
    }
    return false;
  }

  int Code(int row, int column) const { return cells_.At(row, column); }

 private:
  static std::pair<int, int> Neighbour(int row, int column, Side side) {
    switch (side) {
      case Side::Left: return {row, column - 1};
      case Side::Right: return {row, column + 1};
      case Side::Up: return {row - 1, column};
      case Side::Down: return {row + 1, column};
    }
    return {row, column};
  }

  int Pixel(int code, int x, int y) const {
    const uint16_t word = set_[y * kGlyphsPerSet + code];
    return word >> ((x < 4 ? 0 : 8) + 6 - 2 * (x % 4)) & 3;
  }

  // Both wire pixels of that edge of the cell are lit.
  bool Meets(int row, int column, Side side) const {
    if (row < 1 || row > 80 || column < 1 || column > 130) return false;
    const int code = cells_.At(row, column);
    if (code < 128 || code >= kGlyphsPerSet) return false;
    for (const int k : {3, 4}) {
      const int x = side == Side::Left ? 0 : side == Side::Right ? 7 : k;
      const int y = side == Side::Up ? 0 : side == Side::Down ? 7 : k;
      if (Pixel(code, x, y) == 0) return false;
    }
    return true;
  }

  std::string Name(int row, int column) const {
    const auto found = names_.find(cells_.At(row, column));
    return found == names_.end() ? std::string() : found->second;
  }

  bool IsWire(int row, int column) const {
    const std::string name = Name(row, column);
    for (const char* prefix : {"wire-", "node-dot", "crossing", "terminal", "ground", "supply-arrow", "track-",
                               "pad-with-track"})
      if (name.starts_with(prefix)) return true;
    return false;
  }

  bool KeepsAcrossAndDownApart(int row, int column) const {
    const std::string name = Name(row, column);
    return name.starts_with("crossing") && name != "crossing-joined";
  }

  GlyphSetStorage set_;
  CellGrid cells_{};
  std::map<int, std::string> names_;
};

struct Connection {
  const char* what;
  Lead from, to;
  bool connected;
};

void ExpectConnections(const SampleCircuit& circuit, const char* drawing, std::initializer_list<Connection> connections) {
  for (const Connection& connection : connections)
    EXPECT_EQ(circuit.Connected(connection.from, connection.to), connection.connected)
        << drawing << ": " << connection.what << " (from " << Where(connection.from) << " to " << Where(connection.to)
        << ")";
}

TEST(SampleCircuits, TheFilterJoinsItsInputTerminalTheGainPotentiometerAndTheSupplyRails) {
  const SampleCircuit filter("KRV-ART.FLT", "KRV-CHR.DAE", "electronics.glyphs");
  ExpectConnections(filter, "KRV-ART.FLT",
                    {{"C1's lead reaches the IN terminal", {9, 6, Side::Left}, {9, 4, Side::Right}, true},
                     {"RV1's wiper meets its right end", {4, 25, Side::Up}, {5, 26, Side::Right}, true},
                     {"RV1's left end is the inverting input's node", {5, 24, Side::Left}, {9, 24, Side::Left}, true},
                     {"the output reaches the OUT terminal", {10, 25, Side::Right}, {10, 36, Side::Left}, true},
                     {"C3 sits between +15V and 0V", {19, 4, Side::Up}, {17, 4, Side::Down}, true},
                     {"C3's other plate is grounded", {19, 4, Side::Down}, {22, 14, Side::Up}, true},
                     {"C4 sits between 0V and -15V", {21, 4, Side::Down}, {23, 4, Side::Up}, true},
                     {"the rails stay apart through the capacitors", {17, 4, Side::Down}, {23, 4, Side::Up}, false}});
}

TEST(SampleCircuits, TheCounterBiasesItsCrystalAndHoldsResetAtZeroVolts) {
  const SampleCircuit counter("KRV-ART.CNT", "KRV-CHR.DAE", "electronics.glyphs");
  ExpectConnections(counter, "KRV-ART.CNT",
                    {{"pin 12 (reset) meets 0V", {12, 18, Side::Left}, {13, 12, Side::Up}, true},
                     {"the bias resistor meets pin 11", {8, 6, Side::Up}, {7, 18, Side::Left}, true},
                     {"the bias resistor meets pin 10", {9, 6, Side::Down}, {10, 18, Side::Left}, true},
                     {"the crystal meets pin 11", {8, 10, Side::Up}, {7, 18, Side::Left}, true},
                     {"the crystal meets pin 10", {8, 10, Side::Down}, {10, 18, Side::Left}, true},
                     {"C1 hangs from pin 11 to ground", {11, 4, Side::Up}, {7, 18, Side::Left}, true},
                     {"C1's other plate is grounded", {11, 4, Side::Down}, {13, 4, Side::Up}, true},
                     {"C2 hangs from pin 10 to ground", {11, 8, Side::Up}, {10, 18, Side::Left}, true},
                     {"C2's other plate is grounded", {11, 8, Side::Down}, {13, 8, Side::Up}, true},
                     {"pins 10 and 11 are not shorted", {7, 18, Side::Left}, {10, 18, Side::Left}, false},
                     {"pin 8 meets 0V", {14, 22, Side::Down}, {16, 22, Side::Up}, true},
                     {"pin 16 meets the supply", {6, 22, Side::Up}, {5, 22, Side::Down}, true}});
}

TEST(SampleCircuits, TheBoardFeedsPinsEightAndFourAndLeavesTheOthersAlone) {
  const SampleCircuit board("KRV-ART.PCB", "KRV-CHR.DAE", "electronics.glyphs");
  // Pin 1 is on a square pad.
  EXPECT_EQ(board.Code(10, 12), 381);
  ExpectConnections(board, "KRV-ART.PCB",
                    {{"+ reaches pin 8", {6, 6, Side::Right}, {8, 12, Side::Up}, true},
                     {"- reaches pin 4", {12, 6, Side::Right}, {10, 18, Side::Down}, true},
                     {"C1's pads sit across + and -", {8, 22, Side::Up}, {6, 6, Side::Right}, true},
                     {"C1's other pad is on -", {10, 22, Side::Down}, {12, 6, Side::Right}, true},
                     {"+ and - stay apart", {6, 6, Side::Right}, {12, 6, Side::Right}, false},
                     {"pin 5 is on no supply track", {8, 18, Side::Up}, {6, 6, Side::Right}, false},
                     {"pin 1 is on no supply track", {10, 12, Side::Down}, {12, 6, Side::Right}, false}});
}

TEST(SampleCircuits, TheTimerAmplifierAndPowerSupplyJoinWhatTheirValuesBelongTo) {
  const SampleCircuit timer("KRV-ART.SCL", "KRV-CHR.DAE", "electronics.glyphs");
  ExpectConnections(timer, "KRV-ART.SCL",
                    {{"pins 2 and 6 are joined", {12, 8, Side::Left}, {10, 8, Side::Left}, true},
                     {"pins 2 and 6 meet R2 and C1", {12, 8, Side::Left}, {12, 3, Side::Up}, true},
                     {"pin 7 sits between R1 and R2", {8, 8, Side::Left}, {9, 3, Side::Up}, true},
                     {"pin 7 is not pin 6", {8, 8, Side::Left}, {10, 8, Side::Left}, false},
                     {"pin 4 and pin 8 are on the supply", {6, 10, Side::Up}, {6, 17, Side::Up}, true},
                     {"pin 1 meets 0V", {14, 10, Side::Down}, {17, 10, Side::Up}, true},
                     {"pin 3 drives R3", {10, 19, Side::Right}, {10, 21, Side::Left}, true}});
  const SampleCircuit amplifier("KRV-ART.DIC", "KRV-CHR.DAE", "electronics.glyphs");
  ExpectConnections(amplifier, "KRV-ART.DIC",
                    {{"the base meets the divider and C1", {10, 13, Side::Left}, {10, 5, Side::Right}, true},
                     {"the divider's upper half reaches the base", {7, 9, Side::Down}, {10, 13, Side::Left}, true},
                     {"the collector meets RC and C2", {9, 14, Side::Up}, {8, 17, Side::Left}, true},
                     {"the emitter meets RE", {10, 14, Side::Down}, {12, 14, Side::Up}, true}});
  const SampleCircuit supply("KRV-ART.TMP", "KRV-CHR.DAE", "electronics.glyphs");
  ExpectConnections(supply, "KRV-ART.TMP",
                    {{"D1 feeds C1 and R1", {6, 11, Side::Right}, {6, 20, Side::Left}, true},
                     {"R1 feeds Z1 and +9V", {6, 21, Side::Right}, {6, 30, Side::Left}, true},
                     {"C1's other plate is 0V", {7, 15, Side::Down}, {9, 30, Side::Left}, true}});
}

}  // namespace
}  // namespace korvidex
