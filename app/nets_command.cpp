/*
 * Reads a drawing's memory image, has FindNets work out its connections and prints them as text,
 * JSON or a Spice deck. RunNetsCommand checks the arguments first, then loads the cells, and
 * passes one Netlist to the formatter chosen. Leads, nets and buses refer to each other by index
 * into the Netlist's own vectors, so the formatters follow those indices and need them all to be
 * in range. The exit code tells a caller whether any lead was left unconnected.
 */
#include "app/nets_command.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "assets/glyph_leads.h"
#include "assets/glyph_names.h"
#include "core/ascii.h"
#include "core/memory_image.h"
#include "platform/host_file.h"

namespace korvidex {

namespace {

std::string Where(CellAt cell) { return "col " + std::to_string(cell.column) + " row " + std::to_string(cell.row); }

// What a part is, from the names of its glyphs without their turn and the words that only
// say which piece of it a cell is: "resistor", "transistor-npn", "opamp". The longest such
// name of the cells its leads leave from says most.
std::string PartKind(const Netlist& netlist, const Part& part, std::string_view set_letter) {
  // Words that are stripped only from the end of a name. The first last word not listed here stops
  // the stripping, so "transistor-npn" keeps its "npn".
  static constexpr std::string_view kPieceWords[] = {"left",   "right", "top",    "bottom", "middle",    "half",
                                                      "wiper",  "corner", "edge",  "pin",    "notch",     "input",
                                                      "output", "back",  "inverting", "plus", "minus",   "plain",
                                                      "inversion", "bubble", "gate"};
  std::string kind;
  for (size_t cell = 0; cell < part.cells.size(); ++cell) {
    // Cells that no lead leaves from are passed over, so a part's plain outline does not name it.
    const bool leaves = std::any_of(part.leads.begin(), part.leads.end(), [&](int lead) {
      return netlist.leads[static_cast<size_t>(lead)].cell == part.cells[cell];
    });
    if (!leaves) continue;
    // The cells and codes of a part run in parallel: codes[cell] is the glyph at cells[cell].
    std::string name(MainGlyphName(set_letter, part.codes[cell]));
    if (name.empty()) continue;
    // The turn has to go before the piece words, since the loop below looks only at the last word.
    // "resistor-left-turned-90" becomes "resistor-left" here and "resistor" after the loop.
    if (const size_t turned = name.rfind("-turned-"); turned != std::string::npos) name.resize(turned);
    while (true) {
      const size_t dash = name.rfind('-');
      if (dash == std::string::npos) break;
      const std::string_view last = std::string_view(name).substr(dash + 1);
      if (std::find(std::begin(kPieceWords), std::end(kPieceWords), last) == std::end(kPieceWords)) break;
      name.resize(dash);
    }
    // A name of nothing but a piece (a gate's middle input, an inversion bubble) says no kind.
    if (std::find(std::begin(kPieceWords), std::end(kPieceWords), name) != std::end(kPieceWords)) continue;
    // A strict comparison, so of two names equally long the earlier cell's stays.
    if (name.size() > kind.size()) kind = name;
  }
  // With no usable name the first glyph's code stands in, which needs a part of at least one cell.
  return kind.empty() ? "glyph " + std::to_string(part.codes.front()) : kind;
}

std::string LeadList(const Netlist& netlist, const std::vector<int>& leads) {
  std::string text;
  for (const int lead : leads) (text += text.empty() ? "" : " ") += LeadName(netlist, lead);
  return text;
}

// Spice takes node names of letters, digits and a few signs; ground is node 0.
std::string SpiceNode(const std::string& name) {
  // Only this exact spelling is ground; "gnd" stays a node name of its own.
  if (name == "GND") return "0";
  std::string node;
  for (const char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '+' || c == '-' || c == '.';
    // The replacement is made sign by sign, so "A/B" becomes "A_B" and the length stays the same.
    node += plain ? c : '_';
  }
  return node;
}

// The order in which a Spice element lists its nodes, for the elements it knows by their
// pins; other parts become subcircuit calls with their pins in order.
std::vector<std::string> SpicePinOrder(char element) {
  // The strings must match the pin names in PartLead. An empty list tells NetlistSpice that the
  // element has no named order, not that it is unknown.
  switch (element) {
    case 'Q': return {"C", "B", "E"};
    case 'D': return {"A", "K"};
    default: return {};
  }
}

int Usage() {
  std::cerr << "usage: korvidex nets DRAWING [--set e|g] [--format text|json|spice]\n";
  return kNetsBadInput;
}

}  // namespace

// Builds the report a person reads, one line per item: nets first, then parts, buses, unconnected
// leads, notes and user glyphs, with a line of totals last.
std::string NetlistText(const Netlist& netlist, std::string_view set_letter) {
  std::string text;
  for (const Net& net : netlist.nets) {
    text += "net " + net.name;
    if (!net.aliases.empty()) {
      std::string aliases;
      for (const std::string& alias : net.aliases) (aliases += aliases.empty() ? "" : ", ") += alias;
      text += " (also " + aliases + ")";
    }
    // A net that touches no part still gets a line, with its label count in place of the leads.
    text += net.leads.empty() ? ": no part leads, " + std::to_string(net.labels) + " labels\n"
                              : ": " + LeadList(netlist, net.leads) + "\n";
  }
  for (const Part& part : netlist.parts) {
    text += "part " + part.designator + " " + (part.value.empty() ? "?" : part.value) + ": " +
            PartKind(netlist, part, set_letter) + " at " + Where(part.cells.front()) + "\n";
  }
  for (const Bus& bus : netlist.buses) {
    std::string nets;
    // Each name brings its own leading space, which also separates the first one from the colon.
    for (const int net : bus.nets) (nets += " ") += netlist.nets[static_cast<size_t>(net)].name;
    text += "bus " + bus.name + ":" + nets + "\n";
  }
  for (const int lead : netlist.unconnected)
    text += "unconnected " + LeadName(netlist, lead) + " at " + Where(netlist.leads[static_cast<size_t>(lead)].cell) + "\n";
  for (const NetNote& note : netlist.notes) text += "note: " + note.text + " at " + Where(note.cell) + "\n";
  for (const CellAt cell : netlist.user_glyphs) text += "user glyph at " + Where(cell) + ", counted as outline\n";
  const size_t open = netlist.unconnected.size();
  // The totals choose singular or plural for each count, as in "1 net, 2 parts, 3 leads
  // unconnected"; zero open leads reads "every lead connected".
  text += std::to_string(netlist.nets.size()) + (netlist.nets.size() == 1 ? " net, " : " nets, ") +
          std::to_string(netlist.parts.size()) + (netlist.parts.size() == 1 ? " part, " : " parts, ") +
          (open == 0 ? std::string("every lead connected")
                     : std::to_string(open) + (open == 1 ? " lead unconnected" : " leads unconnected")) +
          "\n";
  return text;
}

// Builds the same content as one JSON object for other programs. Indices are resolved to names on
// the way, so a reader never sees a position in the Netlist's vectors.
std::string NetlistJson(const Netlist& netlist, std::string_view drawing, std::string_view set_letter) {
  using nlohmann::json;
  // Gives a fresh object with a cell's position; pins, unconnected leads and notes add their own
  // keys to it.
  const auto at = [](CellAt cell) { return json{{"column", cell.column}, {"row", cell.row}}; };
  json nets = json::array();
  for (const Net& net : netlist.nets) {
    json leads = json::array();
    for (const int lead : net.leads) leads.push_back(LeadName(netlist, lead));
    json buses = json::array();
    for (const int bus : net.buses) buses.push_back(netlist.buses[static_cast<size_t>(bus)].name);
    nets.push_back({{"name", net.name}, {"aliases", net.aliases}, {"leads", leads}, {"buses", buses}});
  }
  json parts = json::array();
  for (const Part& part : netlist.parts) {
    json pins = json::array();
    for (const int lead : part.leads) {
      const PartLead& found = netlist.leads[static_cast<size_t>(lead)];
      json pin = at(found.cell);
      pin["pin"] = found.pin;
      // The net index is used unchecked, so every lead of a part must have a net, even one that is
      // listed as unconnected.
      pin["net"] = netlist.nets[static_cast<size_t>(found.net)].name;
      pins.push_back(pin);
    }
    json cells = json::array();
    for (const CellAt cell : part.cells) cells.push_back(at(cell));
    // A missing value is written as null here, where the text report prints "?".
    parts.push_back({{"designator", part.designator},
                     {"designator_read", part.designator_read},
                     {"value", part.value.empty() ? json(nullptr) : json(part.value)},
                     {"kind", PartKind(netlist, part, set_letter)},
                     {"cells", cells},
                     {"pins", pins}});
  }
  json buses = json::array();
  for (const Bus& bus : netlist.buses) {
    json tapped = json::array();
    for (const int net : bus.nets) tapped.push_back(netlist.nets[static_cast<size_t>(net)].name);
    buses.push_back({{"name", bus.name}, {"nets", tapped}});
  }
  json unconnected = json::array();
  for (const int lead : netlist.unconnected) {
    json entry = at(netlist.leads[static_cast<size_t>(lead)].cell);
    entry["lead"] = LeadName(netlist, lead);
    unconnected.push_back(entry);
  }
  json notes = json::array();
  for (const NetNote& note : netlist.notes) {
    json entry = at(note.cell);
    entry["text"] = note.text;
    notes.push_back(entry);
  }
  json user_glyphs = json::array();
  for (const CellAt cell : netlist.user_glyphs) user_glyphs.push_back(at(cell));
  // nlohmann::json sorts object keys by name, so the order written here is not the order in the
  // output.
  const json document = {{"drawing", drawing},     {"set", set_letter}, {"nets", nets},
                         {"parts", parts},         {"buses", buses},    {"unconnected", unconnected},
                         {"notes", notes},         {"user_glyphs", user_glyphs}};
  return document.dump(2) + "\n";
}

// Writes one element line per part: its name, its nodes, then its value. The first letter of the
// designator picks the element, and a part that does not fit that element becomes a subcircuit
// call.
std::string NetlistSpice(const Netlist& netlist, std::string_view drawing) {
  // Spice takes the first line of a deck as its title, so this line must stay ahead of all others.
  std::string text = "* nets of " + std::string(drawing) + "\n";
  for (const NetNote& note : netlist.notes) text += "* " + note.text + " at " + Where(note.cell) + "\n";
  for (const Part& part : netlist.parts) {
    const char element = part.designator.empty() ? '?' : part.designator[0];
    const std::vector<std::string> order = SpicePinOrder(element);
    std::vector<int> leads = part.leads;
    bool known = std::string_view("RCLDQVI").find(element) != std::string_view::npos;
    if (!order.empty()) {
      // The element's own order; a part whose pins do not match it is called as a subcircuit.
      std::vector<int> ordered;
      for (const std::string& pin : order) {
        for (const int lead : part.leads)
          if (netlist.leads[static_cast<size_t>(lead)].pin == pin) ordered.push_back(lead);
      }
      // A pin outside the element's order leaves the ordered list shorter. A Q part with pins G, D
      // and S matches none, 0 against 3, so it keeps its own lead order and is called as a
      // subcircuit.
      if (ordered.size() == part.leads.size()) leads = ordered;
      else known = false;
    } else if (known && part.leads.size() != 2) {
      known = false;
    }
    std::string line = (known ? "" : "X") + part.designator;
    for (const int lead : leads)
      (line += " ") += SpiceNode(netlist.nets[static_cast<size_t>(netlist.leads[static_cast<size_t>(lead)].net)].name);
    // A subcircuit call must end with a subcircuit's name, so a part without a value lends the
    // first letter of its designator: U3 gives "XU3", its nodes, then "U". A known element without
    // a value ends at its nodes.
    const std::string value = part.value.empty() && !known ? SpiceNode(part.designator.substr(0, 1)) : part.value;
    if (!value.empty()) (line += " ") += value;
    text += line + "\n";
  }
  return text + ".end\n";
}

int RunNetsCommand(int argc, char** argv) {
  // Main passes its arguments from the command word on, so argv[0] is skipped here.
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string path, set_letter = "E", format = "text";
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--set" || args[i] == "--format") {
      if (i + 1 >= args.size()) return Usage();
      // The reference selects which setting the next argument fills; ++i then steps over that
      // argument. When an option is repeated, the last one counts.
      std::string& value = args[i] == "--set" ? set_letter : format;
      value = args[++i];
    } else if (args[i].starts_with("-") || !path.empty()) {
      return Usage();
    } else {
      path = args[i];
    }
  }
  // Either case is accepted for the set; a letter with no lead table ends in the usage text below.
  for (char& c : set_letter) c = AsciiUpper(c);
  const LeadTable* table = ShippedLeadTable(set_letter);
  if (path.empty() || table == nullptr || (format != "text" && format != "json" && format != "spice")) return Usage();

  std::vector<uint8_t> bytes;
  // The limit is the largest image a drawing can have, header included, so read.longer means that
  // the file cannot be one.
  const HostFileRead read = ReadHostFile(path, kMemoryImageHeaderBytes + sizeof(CellGrid), bytes);
  if (!read.ok) {
    std::cerr << "nets: " << path << " " << read.error << "\n";
    return kNetsBadInput;
  }
  static CellGrid drawing;  // 21 KiB: kept off the stack
  // The grid is static and outlives the call, so it is reset before the image is read into it.
  drawing = CellGrid{};
  // The parser fills 16-bit words, one per cell, which holds only while a cell is exactly two
  // bytes.
  const std::span<uint16_t> cells(reinterpret_cast<uint16_t*>(drawing.cells.data()), drawing.cells.size());
  if (read.longer || ParseMemoryImage(bytes, cells) != MemoryImageResult::Done) {
    std::cerr << "nets: " << path << " is not a drawing file (a memory image of at most " << sizeof(CellGrid)
              << " bytes)\n";
    return kNetsBadInput;
  }
  const Netlist netlist = FindNets(drawing, *table);
  const std::string name = std::filesystem::path(path).filename().string();
  const std::string out = format == "json"    ? NetlistJson(netlist, name, set_letter)
                          : format == "spice" ? NetlistSpice(netlist, name)
                                              : NetlistText(netlist, set_letter);
  std::fwrite(out.data(), 1, out.size(), stdout);
  // The report has been printed in both cases; the code only tells them apart for scripts.
  return netlist.unconnected.empty() ? kNetsAllConnected : kNetsUnconnected;
}

}  // namespace korvidex
