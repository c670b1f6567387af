/*
 * Turns the net at a cell into a line of text, keeping the last netlist with the cells and set
 * letter it was built from, so that moving the cursor over an unchanged drawing skips FindNets.
 */
#include "editor/net_status.h"

#include "assets/glyph_leads.h"

namespace korvidex {

namespace {

constexpr size_t kLeadsShown = 8;

}  // namespace

std::string NetStatusText(const Netlist& netlist, int net) {
  const Net& shown = netlist.nets[static_cast<size_t>(net)];
  std::string text = "net " + shown.name + ":";
  for (size_t lead = 0; lead < shown.leads.size() && lead < kLeadsShown; ++lead)
    (text += ' ') += LeadName(netlist, shown.leads[lead]);
  // A net of 11 leads lists eight and ends in "and 3 more".
  if (shown.leads.size() > kLeadsShown) text += " and " + std::to_string(shown.leads.size() - kLeadsShown) + " more";
  return text;
}

std::string NetStatus::Describe(const CellGrid& drawing, std::string_view main_set_letter, CellAt cell) {
  const LeadTable* table = ShippedLeadTable(main_set_letter);
  if (table == nullptr) return {};
  if (analysed_ == nullptr || set_letter_ != main_set_letter || analysed_->cells != drawing.cells) {
    if (analysed_ == nullptr) analysed_ = std::make_unique<CellGrid>();
    *analysed_ = drawing;
    set_letter_ = main_set_letter;
    netlist_ = FindNets(drawing, *table);
  }
  const std::vector<int> nets = netlist_.NetsAt(cell);
  // Where several nets meet in the cell, only the first is described.
  return nets.empty() ? std::string() : NetStatusText(netlist_, nets.front());
}

}  // namespace korvidex
