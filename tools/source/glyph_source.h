#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/glyph_sets.h"
#include "nets/glyph_leads.h"

namespace korvidex {

// A fault in a text source: the line it was found on (counted from 1) and what is wrong.
struct SourceError {
  int line = 0;
  std::string message;
};

// Which of the two glyph sets a source describes; the codes it may define follow from it.
enum class GlyphSetKind : uint8_t { Main, User };

struct CompiledGlyphSet {
  GlyphSetKind kind = GlyphSetKind::Main;
  GlyphSetStorage storage{};
  std::array<bool, kGlyphsPerSet> defined{};  // by index within the set
  std::map<int, std::string> names;           // by code, as the "glyph CODE NAME" lines give them
  std::map<int, int> lines;                   // by code, the line of its "glyph" line
  std::map<int, GlyphLeads> leads;            // by code: lead data, as given (and, after
                                              // CompleteLeadData, turned from its base)
};

// The longest glyph name a source may give.
inline constexpr size_t kLongestGlyphName = 64;

// Compiles a glyph source. The text holds, after an optional "set main" or "set user" line,
// one block per glyph:
//
//   glyph 216 wire-horizontal
//   00000000        eight rows of eight pixel digits 0..3 (attributes), top row first,
//   ...             leftmost pixel first
//
// or "glyph 65 A" followed by the single word "font", which takes the screen font's shape
// of that character in attribute 3. "#" starts a comment. Returns false with the line of
// the first fault.
//
// In a main set, a line of lead data may follow the "glyph" line, before the picture: what
// the glyph is to the connections of a drawing. Its first word is the class; a SIDE is
// left, up, right or down:
//
//   text                         a letter, digit or sign
//   outline                      joins nothing (frames, marks, decoration)
//   wire SIDE...                 a wire piece whose ends on those sides are one net
//   junction SIDE...             the same, drawn with a dot
//   crossing [KIND KIND]         the wire across and the wire down pass apart; KIND is wire or
//                                bus, across first ("crossing bus wire")
//   bus SIDE... [core]           a bus piece; "core": a coil that joins it takes it as its core
//   entry SIDE... tap SIDE       a bus on the first sides, tapped by the wire on the last
//   label [NAME] SIDE...         a net label named NAME, or without NAME by the text beside it
//   part PREFIX LEAD... [join WAY... [core]]
//                                a cell of a part with designator PREFIX ("?" for a pad,
//                                which the text beside it names); a LEAD is SIDE or
//                                SIDE:PIN, the sides of one lead joined by "+" (left+right:1);
//                                a join says the cell that way (a side, or a corner such as
//                                up-left; WAY:N for N cells away) is the same part when it
//                                joins back; "core": a core piece, whose coils stay windings
//                                of their own
//
// A glyph named NAME-turned-K carries no data of its own: CompleteLeadData gives it NAME's,
// turned K quarters clockwise.
bool CompileGlyphSource(std::string_view text, CompiledGlyphSet& result, SourceError& error);

// The name without a "-turned-K" ending, and K (0 without one).
std::pair<std::string, int> SplitTurnedName(const std::string& name);

// Completes and checks a main set's lead data: turns the data of each base onto its turned
// glyphs, then refuses a glyph without data and a lead or wire end where the picture has no
// ink at the cell's edge on the wire row or column (pixels 3 and 4; a bus on its lines,
// pixels 2 and 5). Returns false with the glyph's line.
bool CompleteLeadData(CompiledGlyphSet& set, SourceError& error);

}  // namespace korvidex
