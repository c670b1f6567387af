#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/glyph_sets.h"

namespace korvidex {

// The four sides of a cell in clockwise order, so that turning a glyph a quarter clockwise
// moves what lies on side s to side s + 1.
enum class Side : uint8_t { Left, Up, Right, Down };
inline constexpr int kSides = 4;
inline constexpr std::array<Side, kSides> kAllSides = {Side::Left, Side::Up, Side::Right, Side::Down};

inline constexpr Side TurnedSide(Side side, int quarters) {
  return static_cast<Side>((static_cast<int>(side) + quarters % kSides + kSides) % kSides);
}
inline constexpr Side Opposite(Side side) { return TurnedSide(side, 2); }
std::string_view SideName(Side side);

// The eight directions a part cell may join its neighbours in, clockwise from the left: the
// four sides and the four corners between them. A quarter turn is two steps.
enum class Direction : uint8_t { Left, UpLeft, Up, UpRight, Right, DownRight, Down, DownLeft };
inline constexpr int kDirections = 8;
inline constexpr Direction DirectionOf(Side side) { return static_cast<Direction>(2 * static_cast<int>(side)); }
inline constexpr Direction TurnedDirection(Direction direction, int quarters) {
  return static_cast<Direction>((static_cast<int>(direction) + 2 * (quarters % kSides) + kDirections) % kDirections);
}
inline constexpr Direction Opposite(Direction direction) { return TurnedDirection(direction, 2); }

// What a glyph is to the connections of a drawing.
enum class GlyphClass : uint8_t {
  Missing,   // no data (the source check refuses it in a shipped set)
  Text,      // a letter, digit or sign: read as words that name nets and parts
  Outline,   // joins nothing: frames, marks, user glyphs
  Wire,      // a wire piece: its ends are one net
  Junction,  // the same, drawn with a dot
  Crossing,  // two wires (or buses) that pass each other apart: across, and down
  Bus,       // a bus piece
  BusEntry,  // a bus with a wire that taps it
  Label,     // a net label: ground, a supply arrow, a terminal
  Part,      // a cell of a part, with its leads
};

// What meets a side of a cell.
enum class EndKind : uint8_t { None, Wire, Bus, Lead };

// A name of up to seven characters kept inside the record, so that records can be
// compiled into constant tables and copied freely.
struct ShortName {
  char text[8] = {};
  std::string_view View() const { return text; }
  bool Empty() const { return text[0] == '\0'; }
  friend bool operator==(const ShortName& a, const ShortName& b) { return a.View() == b.View(); }
};
inline constexpr size_t kShortNameLength = 7;

// The lead data of one glyph. A cell holds up to four nodes (0..3); the ends on sides that
// share a node are one net inside the cell. A wire has one node, a crossing two (across and
// down), a part one node per lead, a bus entry its bus (node 0) and its tap (node 1).
struct GlyphLeads {
  GlyphClass kind = GlyphClass::Missing;
  std::array<EndKind, kSides> end{};    // by side
  std::array<uint8_t, kSides> node{};   // by side: the node of that side's end
  std::array<uint8_t, kDirections> join{};  // by direction: a part cell that many cells away
                                           // that way is the same part when it joins back
                                           // (0: none)
  std::array<ShortName, kSides> pin{};  // by node: a part's lead names (empty: read from the drawing)
  ShortName name;                       // a part's designator prefix; a label's default net name
  bool core = false;  // a bus piece that a coil joining it takes as its core; a part's core
                      // piece, which joins the coils round it into one part

  friend bool operator==(const GlyphLeads&, const GlyphLeads&) = default;
};

// The same data for the glyph turned `quarters` quarters clockwise.
GlyphLeads TurnedLeads(const GlyphLeads& leads, int quarters);

// Reads one line of lead data (see glyph_source.h for its grammar) into `leads`. Returns false
// with the reason in `error`.
bool ParseLeadLine(std::string_view line, GlyphLeads& leads, std::string& error);

// Whether `word` is the first word of a line of lead data.
bool IsLeadClassWord(std::string_view word);

// Lead data of every code of one main set. Codes without data, user codes and codes outside
// the sets count as outline.
class LeadTable {
 public:
  const GlyphLeads& For(int code) const {
    if (code < 0 || code >= kGlyphsPerSet) return kOutline;
    const GlyphLeads& leads = entries_[static_cast<size_t>(code)];
    return leads.kind == GlyphClass::Missing ? kOutline : leads;
  }
  void Set(int code, const GlyphLeads& leads) { entries_[static_cast<size_t>(code)] = leads; }

 private:
  static constexpr GlyphLeads kOutline = [] {
    GlyphLeads outline;
    outline.kind = GlyphClass::Outline;
    return outline;
  }();
  std::array<GlyphLeads, kGlyphsPerSet> entries_{};
};

}  // namespace korvidex
