#pragma once

#include <string>
#include <string_view>

#include "nets/netlist.h"

namespace korvidex {

// `korvidex nets DRAWING [--set e|g] [--format text|json|spice]`: the nets, parts and
// unconnected leads of a drawing file, read with the lead data of the shipped set (e unless
// told). `argv[0]` is "nets". Exit status 0 when every lead is connected, 3 when some are not,
// 1 for a bad command line or a file that is no drawing.
int RunNetsCommand(int argc, char** argv);

// The netlist of `drawing` (a name for the reader) as the command writes it. `set_letter` is
// "E" or "G", the set whose glyph names describe the parts.
std::string NetlistText(const Netlist& netlist, std::string_view set_letter);
std::string NetlistJson(const Netlist& netlist, std::string_view drawing, std::string_view set_letter);
std::string NetlistSpice(const Netlist& netlist, std::string_view drawing);

inline constexpr int kNetsAllConnected = 0;
inline constexpr int kNetsBadInput = 1;
inline constexpr int kNetsUnconnected = 3;

}  // namespace korvidex
