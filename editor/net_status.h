#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/drawing_store.h"
#include "nets/netlist.h"

namespace korvidex {

// The net under the cursor, for the status line. The drawing's nets are worked out again only
// when its cells or the glyph set changed since the last look.
class NetStatus {
 public:
  // "net N3: R1.2 C1.1 U1.2" for the cell of `drawing` at `cell` when it holds a wire or a lead
  // on a net; empty otherwise, and for a set without lead data.
  std::string Describe(const CellGrid& drawing, std::string_view main_set_letter, CellAt cell);

 private:
  std::unique_ptr<CellGrid> analysed_;  // the cells the netlist was made from
  std::string set_letter_;
  Netlist netlist_;
};

// The status text of net `net`: its name and its leads, the first eight of them and how many
// more there are.
std::string NetStatusText(const Netlist& netlist, int net);

}  // namespace korvidex
