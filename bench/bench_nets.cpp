// The nets of a full large drawing: rows 1..80 and columns 1..131 filled with a circuit of
// resistors, capacitors, transistors, wires, crossings with and without a dot, supply arrows,
// grounds and the text that names them, as the command and the status line work them out.

#include <benchmark/benchmark.h>

#include <string>

#include "assets/glyph_leads.h"
#include "nets/netlist.h"

namespace korvidex {
namespace {

// One tile of 8 columns by 5 rows: a supply arrow and its name, a vertical resistor with its
// designator, a row of a capacitor and a transistor's base across crossings, and a ground.
constexpr const char* kTile[] = {
    "V+5 2-t-",
    "A R1| |C",
    "B   * c ",
    "-C--+bn-",
    "G   | | ",
};

GlyphCode Glyph(char c) {
  switch (c) {
    case 'V': return 180;
    case 'A': return 237;
    case 'B': return 241;
    case 'G': return 131;
    case '-': return 216;
    case '|': return 217;
    case '2': return 221;
    case 't': return 224;
    case '+': return 212;
    case '*': return 213;
    case 'C': return 252;
    case 'c': return 253;
    case 'b': return 304;
    case 'n': return 308;
    case ' ': return 0;
    default: return static_cast<GlyphCode>(c);  // text
  }
}

CellGrid FullDrawing() {
  CellGrid drawing;
  for (int row = 1; row <= kLastRow; ++row)
    for (int column = 1; column <= kLargeColumnLimit; ++column)
      drawing.At(row, column) = Glyph(kTile[(row - 1) % 5][(column - 1) % 8]);
  return drawing;
}

void BM_FindNetsOfAFullDrawing(benchmark::State& state) {
  const CellGrid drawing = FullDrawing();
  const LeadTable& table = *ShippedLeadTable("E");
  size_t nets = 0;
  for (auto _ : state) {
    const Netlist netlist = FindNets(drawing, table);
    nets = netlist.nets.size();
    benchmark::DoNotOptimize(netlist.nets.data());
  }
  state.counters["nets"] = static_cast<double>(nets);
}
BENCHMARK(BM_FindNetsOfAFullDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvidex
