// The nets of any drawing a file can hold: every cell any 16-bit value, read with the lead
// data of both shipped sets. The netlist must hold together whatever the cells say.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "assets/glyph_leads.h"
#include "core/drawing_store.h"
#include "fuzz_support.h"
#include "nets/netlist.h"

namespace {

using korvidex::fuzz::Expect;

void CheckNets(const korvidex::CellGrid& drawing, const korvidex::LeadTable& table) {
  const korvidex::Netlist netlist = korvidex::FindNets(drawing, table);
  const size_t nets = netlist.nets.size(), parts = netlist.parts.size(), leads = netlist.leads.size();
  size_t listed = 0;
  for (size_t net = 0; net < nets; ++net) {
    for (const int lead : netlist.nets[net].leads) {
      Expect(lead >= 0 && static_cast<size_t>(lead) < leads, "a net lists leads that exist");
      Expect(netlist.leads[static_cast<size_t>(lead)].net == static_cast<int>(net), "a lead is on the net that lists it");
      ++listed;
    }
    Expect(!netlist.nets[net].name.empty(), "every net has a name");
  }
  Expect(listed == leads, "every lead is on exactly one net");
  for (const korvidex::PartLead& lead : netlist.leads)
    Expect(lead.part >= 0 && static_cast<size_t>(lead.part) < parts, "a lead belongs to a part that exists");
  for (const int lead : netlist.unconnected)
    Expect(netlist.nets[static_cast<size_t>(netlist.leads[static_cast<size_t>(lead)].net)].leads.size() == 1,
           "an unconnected lead is alone on its net");
  for (int row = 0; row < korvidex::kDrawingRows; row += 7)
    for (int column = 0; column < korvidex::kDrawingColumns; column += 5)
      for (const int net : netlist.NetsAt({row, column}))
        Expect(net >= 0 && static_cast<size_t>(net) < nets, "a cell's nets exist");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static korvidex::CellGrid drawing;
  drawing = korvidex::CellGrid{};
  // The bytes fill the cells column by column, low byte first, as a drawing file holds them;
  // a short input repeats, so that small inputs still reach across the whole grid.
  if (size == 0) return 0;
  for (size_t word = 0; word < drawing.cells.size(); ++word) {
    const size_t at = (2 * word) % size;
    const uint8_t low = data[at], high = data[(at + 1) % size];
    drawing.cells[word] = static_cast<korvidex::GlyphCode>(static_cast<uint16_t>(low | high << 8));
  }
  CheckNets(drawing, *korvidex::ShippedLeadTable("E"));
  CheckNets(drawing, *korvidex::ShippedLeadTable("G"));
  return 0;
}
