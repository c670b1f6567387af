/*
 * Turns one line of lead data into a GlyphLeads record, and turns such records by quarter turns.
 * ParseLeadLine clears the record, splits the line and picks a branch by the first word; the
 * branches pass the remaining words to helpers that fill in sides, nodes, names and joins. Ends
 * are entered through AddEnd, which keeps a side from being used twice. A helper that fails writes
 * `error` and returns false, and that false goes straight up to the caller, leaving the record
 * partly filled.
 */
#include "nets/glyph_leads.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <vector>

#include "core/ascii.h"

namespace korvidex {

namespace {

// Indexed by the enum values, so both tables must keep the order of Side and Direction.
constexpr std::array<std::string_view, kSides> kSideNames = {"left", "up", "right", "down"};
constexpr std::array<std::string_view, kDirections> kDirectionNames = {"left",  "up-left",    "up",   "up-right",
                                                                       "right", "down-right", "down", "down-left"};

// The match is exact and in lower case. An empty word matches nothing, which is how a stray "+" as
// in "left+" gets refused in AddLead.
std::optional<Side> ParseSide(std::string_view word) {
  for (const Side side : kAllSides)
    if (kSideNames[static_cast<size_t>(side)] == word) return side;
  return std::nullopt;
}

bool SetName(ShortName& name, std::string_view text, std::string& error) {
  if (text.empty() || text.size() > kShortNameLength) {
    error = "the name \"" + std::string(text) + "\" must have 1 to " + std::to_string(kShortNameLength) + " characters";
    return false;
  }
  // Clearing first supplies the terminating zero, since copy() writes none. With seven characters
  // at most, the eighth byte stays zero and View() finds the end of the name.
  name = ShortName{};
  text.copy(name.text, text.size());
  return true;
}

// Gives `side` an end of `kind` on `node`; a side takes one end only.
bool AddEnd(GlyphLeads& leads, Side side, EndKind kind, int node, std::string& error) {
  const size_t at = static_cast<size_t>(side);
  if (leads.end[at] != EndKind::None) {
    error = "the side " + std::string(SideName(side)) + " is named twice";
    return false;
  }
  leads.end[at] = kind;
  leads.node[at] = static_cast<uint8_t>(node);
  return true;
}

// "left", "up", ...: every word a side, all of them on `node`.
bool AddSides(GlyphLeads& leads, std::span<const std::string_view> words, EndKind kind, int node,
              std::string& error) {
  if (words.empty()) {
    error = "expected the sides (left, up, right, down)";
    return false;
  }
  for (const std::string_view word : words) {
    const std::optional<Side> side = ParseSide(word);
    if (!side) {
      error = "expected a side (left, up, right, down), found \"" + std::string(word) + "\"";
      return false;
    }
    if (!AddEnd(leads, *side, kind, node, error)) return false;
  }
  return true;
}

std::optional<EndKind> ParseCrossingKind(std::string_view word) {
  if (word == "wire") return EndKind::Wire;
  if (word == "bus") return EndKind::Bus;
  return std::nullopt;
}

// "SIDE[+SIDE...][:PIN]": one lead of a part, on node `node`; "none:PIN" a pin that no wire
// can meet (a pad whose ink stops short of the cell's edges).
bool AddLead(GlyphLeads& leads, std::string_view word, int node, std::string& error) {
  const size_t colon = word.find(':');
  // Without a colon `colon` is npos, and substr takes the whole word. Cutting the name off first
  // also means that a "+" inside a pin's name does not split the sides.
  std::string_view sides = word.substr(0, colon);
  if (colon != std::string_view::npos && !SetName(leads.pin[static_cast<size_t>(node)], word.substr(colon + 1), error))
    return false;
  if (sides == "none") {
    // The name is already stored; the node gets no end, so no side leads to it.
    if (colon != std::string_view::npos) return true;
    error = "a pin that meets nothing needs its name: none:PIN";
    return false;
  }
  while (true) {
    const size_t plus = sides.find('+');
    const std::optional<Side> side = ParseSide(sides.substr(0, plus));
    if (!side) {
      error = "expected a lead (SIDE, SIDE+SIDE, SIDE:PIN or none:PIN), found \"" + std::string(word) + "\"";
      return false;
    }
    if (!AddEnd(leads, *side, EndKind::Lead, node, error)) return false;
    if (plus == std::string_view::npos) return true;
    sides.remove_prefix(plus + 1);
  }
}

std::optional<Direction> ParseDirection(std::string_view word) {
  for (int direction = 0; direction < kDirections; ++direction)
    if (kDirectionNames[static_cast<size_t>(direction)] == word) return static_cast<Direction>(direction);
  return std::nullopt;
}

// "DIRECTION" or "DIRECTION:N", a join N cells away (1 without a number).
bool AddJoin(GlyphLeads& leads, std::string_view word, std::string& error) {
  const size_t colon = word.find(':');
  const std::optional<Direction> side = ParseDirection(word.substr(0, colon));
  int distance = 1;
  if (colon != std::string_view::npos) {
    const std::string_view number = word.substr(colon + 1);
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), distance);
    // A malformed number becomes 0, which the range test below refuses. Comparing the end pointer
    // catches trailing characters: "up:2x" parses a 2 but stops before the x.
    if (parsed.ec != std::errc{} || parsed.ptr != number.data() + number.size()) distance = 0;
  }
  if (!side || distance < 1 || distance > 9) {
    error = "expected a join (a side or a corner such as up-left, with :N for N 1 to 9 cells away), found \"" +
            std::string(word) + "\"";
    return false;
  }
  leads.join[static_cast<size_t>(*side)] = static_cast<uint8_t>(distance);
  return true;
}

// The words come in a fixed order: prefix, leads, then optionally "join" with its directions. In
// "part R left:1 right:2 join up", `words` starts at R, the leads take nodes 0 and 1, and "up"
// becomes a join one cell away.
bool ParsePart(GlyphLeads& leads, std::span<const std::string_view> words, std::string& error) {
  // A prefix is one to three capital letters ("R", "LP"), or "?" for a pad that the text
  // beside it names.
  const auto is_prefix = [](std::string_view word) {
    if (word == "?") return true;
    return !word.empty() && word.size() <= 3 &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  };
  if (words.empty() || !is_prefix(words[0])) {
    error = "a part needs its designator prefix first (one to three capital letters, or ?)";
    return false;
  }
  if (!SetName(leads.name, words[0], error)) return false;
  int node = 0;
  size_t i = 1;
  for (; i < words.size() && words[i] != "join"; ++i) {
    // Tested before AddLead, because a fifth lead would index past the four entries of `pin`. A
    // "none:PIN" lead uses up a node as well.
    if (node == kSides) {
      error = "a part cell has four leads at most";
      return false;
    }
    if (!AddLead(leads, words[i], node++, error)) return false;
  }
  if (i < words.size()) {
    if (i + 1 == words.size()) {
      error = "\"join\" needs the sides it joins";
      return false;
    }
    for (++i; i < words.size(); ++i) {
      // "core" counts only as the last word; anywhere earlier it goes to AddJoin, which refuses it
      // as no direction. It may also stand alone after "join".
      if (words[i] == "core" && i + 1 == words.size()) {
        leads.core = true;
        continue;
      }
      if (!AddJoin(leads, words[i], error)) return false;
    }
  }
  return true;
}

}  // namespace

std::string_view SideName(Side side) { return kSideNames[static_cast<size_t>(side)]; }

// Ends and joins move with the turn, but node numbers do not change, so the pin names, kept by
// node, stay right as copied. With one quarter a lead on the left lands on the up side, and an
// up-left join (1) becomes up-right (3). Reading from `leads` and writing to `turned` keeps a
// moved entry from being read again.
GlyphLeads TurnedLeads(const GlyphLeads& leads, int quarters) {
  GlyphLeads turned = leads;
  for (const Side side : kAllSides) {
    const size_t from = static_cast<size_t>(side);
    const size_t to = static_cast<size_t>(TurnedSide(side, quarters));
    turned.end[to] = leads.end[from];
    turned.node[to] = leads.node[from];
  }
  for (int direction = 0; direction < kDirections; ++direction) {
    const Direction from = static_cast<Direction>(direction);
    turned.join[static_cast<size_t>(TurnedDirection(from, quarters))] = leads.join[static_cast<size_t>(from)];
  }
  return turned;
}

bool IsLeadClassWord(std::string_view word) {
  // These must stay the same words that ParseLeadLine branches on; a new kind has to be added in
  // both places.
  for (const std::string_view known : {"text", "outline", "wire", "junction", "crossing", "bus", "entry", "label", "part"})
    if (word == known) return true;
  return false;
}

bool ParseLeadLine(std::string_view line, GlyphLeads& leads, std::string& error) {
  // Cleared before anything can fail, so nothing from an earlier line survives in a reused record.
  leads = GlyphLeads{};
  const std::vector<std::string_view> words = SplitWords(line);
  if (words.empty()) {
    error = "expected lead data";
    return false;
  }
  const std::string_view kind = words[0];
  const std::span<const std::string_view> rest = std::span<const std::string_view>(words).subspan(1);
  // Passes when at most `count` words follow the kind; otherwise the first surplus word is quoted
  // in the error.
  const auto no_more = [&](size_t count) {
    if (rest.size() <= count) return true;
    error = "\"" + std::string(kind) + "\" takes no more than that, found \"" + std::string(rest[count]) + "\"";
    return false;
  };
  if (kind == "text" || kind == "outline") {
    leads.kind = kind == "text" ? GlyphClass::Text : GlyphClass::Outline;
    return no_more(0);
  }
  if (kind == "wire" || kind == "junction") {
    leads.kind = kind == "wire" ? GlyphClass::Wire : GlyphClass::Junction;
    return AddSides(leads, rest, EndKind::Wire, 0, error);
  }
  if (kind == "crossing") {
    leads.kind = GlyphClass::Crossing;
    // A bare "crossing" means two wires. Once a kind is given both are required, so "crossing bus"
    // alone is refused.
    EndKind across = EndKind::Wire, down = EndKind::Wire;
    if (!rest.empty()) {
      const std::optional<EndKind> first = ParseCrossingKind(rest[0]);
      const std::optional<EndKind> second = rest.size() > 1 ? ParseCrossingKind(rest[1]) : std::nullopt;
      if (!first || !second) {
        error = "a crossing names both kinds, across first: \"crossing bus wire\"";
        return false;
      }
      across = *first;
      down = *second;
      if (!no_more(2)) return false;
    }
    // Different nodes keep the two lines apart: "crossing bus wire" puts Bus ends left and right
    // on node 0 and Wire ends up and down on node 1.
    return AddEnd(leads, Side::Left, across, 0, error) && AddEnd(leads, Side::Right, across, 0, error) &&
           AddEnd(leads, Side::Up, down, 1, error) && AddEnd(leads, Side::Down, down, 1, error);
  }
  if (kind == "bus") {
    leads.kind = GlyphClass::Bus;
    std::span<const std::string_view> sides = rest;
    // "core" is taken off the end before the sides are read, since AddSides would refuse it. "bus
    // core" still fails, because no side is left.
    if (!sides.empty() && sides.back() == "core") {
      leads.core = true;
      sides = sides.first(sides.size() - 1);
    }
    return AddSides(leads, sides, EndKind::Bus, 0, error);
  }
  if (kind == "entry") {
    leads.kind = GlyphClass::BusEntry;
    size_t tap = 0;
    while (tap < rest.size() && rest[tap] != "tap") ++tap;
    // Exactly one word must follow "tap". For "entry left right tap down" `tap` is 2 and 2 + 2
    // equals the four words. If "tap" is absent, `tap` equals the size and the test fails too.
    if (tap + 2 != rest.size()) {
      error = "a bus entry names its bus sides, then \"tap\" and the side of its wire";
      return false;
    }
    return AddSides(leads, rest.first(tap), EndKind::Bus, 0, error) &&
           AddSides(leads, rest.subspan(tap + 1), EndKind::Wire, 1, error);
  }
  if (kind == "label") {
    leads.kind = GlyphClass::Label;
    std::span<const std::string_view> sides = rest;
    // A first word that is no side is the default name, so "label GND down" is named and "label
    // down" is not. A side's own word therefore cannot serve as a name here.
    if (!sides.empty() && !ParseSide(sides[0])) {
      if (!SetName(leads.name, sides[0], error)) return false;
      sides = sides.subspan(1);
    }
    return AddSides(leads, sides, EndKind::Lead, 0, error);
  }
  if (kind == "part") {
    leads.kind = GlyphClass::Part;
    return ParsePart(leads, rest, error);
  }
  error = "unknown lead data \"" + std::string(kind) + "\" (text, outline, wire, junction, crossing, bus, entry, label, part)";
  return false;
}

}  // namespace korvidex
