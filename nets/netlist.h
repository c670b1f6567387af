#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/drawing_store.h"
#include "nets/glyph_leads.h"

namespace korvidex {

// A drawing cell.
struct CellAt {
  int row = 0;
  int column = 0;
  friend bool operator==(const CellAt&, const CellAt&) = default;
};

// One lead of a part: where it leaves the part and which net it is on.
struct PartLead {
  int part = 0;     // index into Netlist::parts
  std::string pin;  // "1", "B", "IN-"
  CellAt cell;
  Side side = Side::Left;
  int net = 0;  // index into Netlist::nets
};

struct Part {
  std::string designator;  // "R1"; the prefix, "?" and a number ("R?1") when no text names it
  bool designator_read = false;
  std::string value;  // the text that gives its value; empty when none was found
  std::vector<CellAt> cells;  // in reading order
  std::vector<int> codes;     // the glyph of each cell
  std::vector<int> leads;  // indices into Netlist::leads, in pin order
};

struct Net {
  std::string name;                  // from a label or terminal text, else N1, N2, ...
  std::vector<std::string> aliases;  // the names of its other labels
  std::vector<int> leads;            // indices into Netlist::leads
  int labels = 0;                    // net labels on it
  std::vector<int> buses;            // the buses it taps (indices into Netlist::buses)
};

struct Bus {
  std::string name;       // "BUS1", ...
  std::vector<int> nets;  // the nets that tap it
};

// Something the drawing says that could not be attached: a part without a designator, a
// label without a name, pins numbered by their place.
struct NetNote {
  std::string text;
  CellAt cell;
};

struct Netlist {
  std::vector<Net> nets;  // nets with part leads or two labels: named ones by name, then N1,
                          // N2, ... in reading order
  std::vector<Part> parts;
  std::vector<PartLead> leads;
  std::vector<Bus> buses;
  std::vector<int> unconnected;  // leads whose net holds nothing else
  std::vector<NetNote> notes;
  std::vector<CellAt> user_glyphs;  // cells of user glyphs, which count as outline

  // The nets of a cell's wires and leads, one per node that carries any (a crossing has two);
  // empty for a cell on no net.
  std::vector<int> NetsAt(CellAt cell) const;

  std::vector<int> cell_nets;  // by cell (row + kDrawingRows * column) and node: net or -1
};

// Works out what `drawing` connects from the lead data of its glyphs: every net with the
// part leads on it, the parts with their designators and values read from the text beside
// them, and the leads that meet nothing.
Netlist FindNets(const CellGrid& drawing, const LeadTable& table);

// "R1.2": a lead as a netlist names it.
std::string LeadName(const Netlist& netlist, int lead);

}  // namespace korvidex
