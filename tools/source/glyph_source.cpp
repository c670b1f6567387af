/*
 * Compiles glyph text into packed pixel words, names and lead data, then derives and checks the
 * leads of a main set. CompileGlyphSource reads one block at a time: header, optional lead line,
 * picture. CompleteLeadData is a second pass to run after it succeeds, because a turned glyph may
 * stand before its base and the ink check needs the finished pictures. Both rely on one layout:
 * two bits per pixel, with the same row of all glyphs stored together.
 */
#include "tools/source/glyph_source.h"

#include <iterator>
#include <optional>

#include "core/screen.h"
#include "tools/source/source_lines.h"

namespace korvidex {

namespace {

using source_text::ParseInt;
using source_text::SourceLine;
using source_text::StripComment;
using source_text::Trim;

bool Fail(SourceError& error, int line, std::string message) {
  error = {line, std::move(message)};
  return false;
}

// The font's shape of character `ch` as row words in attribute 3.
GlyphImage FontGlyph(int ch) {
  GlyphImage image{};
  for (int row = 0; row < kGlyphRows; ++row) {
    // Eight bytes per character, top row first, with the leftmost pixel in the top bit. The caller
    // must keep ch within 0..255.
    const uint8_t bits = ScreenFont()[static_cast<size_t>(ch) * 8 + static_cast<size_t>(row)];
    uint16_t word = 0;
    for (int x = 0; x < 8; ++x) {
      if ((bits >> (7 - x) & 1) == 0) continue;
      // Pixels 0..3 are the low byte, 4..7 the high byte; leftmost in the top bits.
      const int shift = (x < 4 ? 0 : 8) + 6 - 2 * (x % 4);
      word = static_cast<uint16_t>(word | 3 << shift);
    }
    image[row] = word;
  }
  return image;
}

// On a bad digit the word is left partly filled; the caller then gives up the whole compilation.
bool ParsePixelRow(std::string_view text, uint16_t& word) {
  if (text.size() != 8) return false;
  word = 0;
  for (int x = 0; x < 8; ++x) {
    const char digit = text[x];
    if (digit < '0' || digit > '3') return false;
    // The layout of FontGlyph: x = 0, 3, 4, 7 give shifts 6, 0, 14, 8, so "30000001" becomes
    // 0x01C0.
    const int shift = (x < 4 ? 0 : 8) + 6 - 2 * (x % 4);
    word = static_cast<uint16_t>(word | (digit - '0') << shift);
  }
  return true;
}

// Whether the picture of `index` has ink at the edge pixel of `side`, `along` pixels from the
// top or the left.
bool InkAtEdge(const GlyphSetStorage& storage, int index, Side side, int along) {
  // Both coordinates start as `along` and the side then fixes one of them: Right with along 3
  // looks at x = 7, y = 3.
  int x = along, y = along;
  switch (side) {
    case Side::Left: x = 0; break;
    case Side::Right: x = 7; break;
    case Side::Up: y = 0; break;
    case Side::Down: y = 7; break;
  }
  const uint16_t word = storage[static_cast<size_t>(y * kGlyphsPerSet + index)];
  const int shift = (x < 4 ? 0 : 8) + 6 - 2 * (x % 4);
  return (word >> shift & 3) != 0;
}

// The first end of `leads` that meets its cell's edge where the picture has no ink.
std::optional<Side> EndWithoutInk(const GlyphSetStorage& storage, int index, const GlyphLeads& leads) {
  for (const Side side : kAllSides) {
    const EndKind end = leads.end[static_cast<size_t>(side)];
    if (end == EndKind::None) continue;
    // A wire or a lead runs on pixels 3 and 4 of its edge, a bus's two lines on 2 and 5.
    const bool inked = end == EndKind::Bus ? InkAtEdge(storage, index, side, 2) && InkAtEdge(storage, index, side, 5)
                                           : InkAtEdge(storage, index, side, 3) || InkAtEdge(storage, index, side, 4);
    if (!inked) return side;
  }
  return std::nullopt;
}

}  // namespace

std::pair<std::string, int> SplitTurnedName(const std::string& name) {
  const size_t at = name.rfind("-turned-");
  // The ending is the eight characters of "-turned-" and one digit 1..9. "npn-turned-3" gives
  // "npn" and 3; "npn-turned-0" and "npn-turned-12" count as whole names with turn 0.
  if (at == std::string::npos || at + 9 != name.size() || name[at + 8] < '1' || name[at + 8] > '9') return {name, 0};
  return {name.substr(0, at), name[at + 8] - '0'};
}

bool CompleteLeadData(CompiledGlyphSet& set, SourceError& error) {
  if (set.kind == GlyphSetKind::User) return true;
  // The glyphs of each name that carry data of their own: a turned glyph takes the nearest
  // one below its code (two palette rows may hold the same part).
  std::map<std::string, std::map<int, int>> bases;  // name -> code -> code
  // Gathered before any turning, so data derived below never serves as a base:
  // "a-turned-1-turned-2" finds no base "a-turned-1".
  for (const auto& [code, leads] : set.leads) bases[set.names.at(code)][code] = code;
  for (const auto& [code, name] : set.names) {
    const int line = set.lines.at(code);
    const auto [base, turn] = SplitTurnedName(name);
    if (turn == 0) continue;
    // Entries added by this loop belong to codes already passed, so one found here was given in
    // the source.
    if (set.leads.contains(code))
      return Fail(error, line, "glyph " + std::to_string(code) + " " + name + " takes its lead data from " + base +
                                   ", turned; it carries none of its own");
    const auto found = bases.find(base);
    if (found == bases.end())
      return Fail(error, line, "glyph " + std::to_string(code) + " " + name + ": no glyph named " + base +
                                   " with lead data to turn");
    // lower_bound finds the first base above the code, and the one before it is the nearest below.
    // With bases 100 and 140, code 142 takes 140 and 120 takes 100; code 90 has none below and
    // takes the lowest, 100.
    auto below = found->second.lower_bound(code);
    const int base_code = below == found->second.begin() ? found->second.begin()->second : std::prev(below)->second;
    set.leads[code] = TurnedLeads(set.leads.at(base_code), turn);
  }
  // A separate loop, so that turned leads are checked too, each against the turned glyph's own
  // picture.
  for (const auto& [code, name] : set.names) {
    const int line = set.lines.at(code);
    const auto leads = set.leads.find(code);
    if (leads == set.leads.end())
      return Fail(error, line, "glyph " + std::to_string(code) + " " + name + " has no lead data");
    // The code serves directly as the storage index, which holds because main set codes start at 0
    // and user sets have returned above.
    if (const std::optional<Side> side = EndWithoutInk(set.storage, code, leads->second))
      return Fail(error, line, "glyph " + std::to_string(code) + " " + name + " has a lead on its " +
                                   std::string(SideName(*side)) + " side where its picture has no ink on the wire grid");
  }
  return true;
}

bool CompileGlyphSource(std::string_view text, CompiledGlyphSet& result, SourceError& error) {
  result = CompiledGlyphSet{};
  const std::vector<SourceLine> lines = source_text::SplitLines(text);
  bool seen_glyph = false;
  // Shared by the outer loop and the picture loop, which takes a glyph's rows from the same
  // sequence of lines.
  size_t i = 0;
  while (i < lines.size()) {
    const SourceLine& line = lines[i++];
    const std::vector<std::string_view> words = SplitWords(StripComment(line.text));
    if (words.empty()) continue;
    if (words[0] == "set") {
      // The kind decides the range of codes and the index of each glyph, so it may not change once
      // one is stored.
      if (seen_glyph) return Fail(error, line.number, "\"set\" must come before the first glyph");
      if (words.size() != 2 || (words[1] != "main" && words[1] != "user"))
        return Fail(error, line.number, "expected \"set main\" or \"set user\"");
      result.kind = words[1] == "main" ? GlyphSetKind::Main : GlyphSetKind::User;
      continue;
    }
    if (words[0] != "glyph") return Fail(error, line.number, "expected \"glyph CODE NAME\"");
    if (words.size() != 3) return Fail(error, line.number, "expected \"glyph CODE NAME\"");
    int code = 0;
    if (!ParseInt(words[1], code)) return Fail(error, line.number, "the code is not a number");
    // A name is a label in the status line and the palette chart; a longer one is no name.
    if (words[2].size() > kLongestGlyphName)
      return Fail(error, line.number,
                  "the name is " + std::to_string(words[2].size()) + " characters long, more than " +
                      std::to_string(kLongestGlyphName));
    const int first = result.kind == GlyphSetKind::Main ? 0 : kFirstUserCode;
    if (code < first || code >= first + kGlyphsPerSet)
      return Fail(error, line.number,
                  "code " + std::to_string(code) + " lies outside the set (" + std::to_string(first) +
                      ".." + std::to_string(first + kGlyphsPerSet - 1) + ")");
    const int index = code - first;
    if (result.defined[index]) return Fail(error, line.number, "code " + std::to_string(code) + " is defined twice");
    result.defined[index] = true;
    result.names[code] = std::string(words[2]);
    result.lines[code] = line.number;
    seen_glyph = true;

    // The picture: the word "font" or eight pixel rows, skipping blank and comment lines.
    GlyphImage image{};
    int rows = 0;
    // When the text ends inside a glyph there is no current line to report, so the last one read
    // is named.
    int last_line = line.number;
    // Takes exactly eight rows. If one is missing, the next "glyph" line is refused as a pixel
    // row; a ninth row falls to the outer loop, which expects "glyph".
    while (rows < kGlyphRows) {
      if (i >= lines.size())
        return Fail(error, last_line, "glyph " + std::to_string(code) + " ends after " + std::to_string(rows) + " rows");
      const SourceLine& row_line = lines[i++];
      last_line = row_line.number;
      const std::string_view row_text = Trim(StripComment(row_line.text));
      if (row_text.empty()) continue;
      // Lead data is recognised only before the first pixel row, and a "font" line may follow it.
      if (rows == 0 && IsLeadClassWord(SplitWords(row_text)[0])) {
        if (result.kind == GlyphSetKind::User)
          return Fail(error, row_line.number, "user glyphs carry no lead data");
        // Must come before ParseLeadLine, since leads[code] in that call creates the entry.
        if (result.leads.contains(code))
          return Fail(error, row_line.number, "glyph " + std::to_string(code) + " has two lines of lead data");
        std::string reason;
        if (!ParseLeadLine(row_text, result.leads[code], reason)) return Fail(error, row_line.number, reason);
        continue;
      }
      if (rows == 0 && row_text == "font") {
        // Keeps FontGlyph's index inside the font, as codes of a user set can lie higher.
        if (code > 255) return Fail(error, row_line.number, "the font has no shape for code " + std::to_string(code));
        image = FontGlyph(code);
        rows = kGlyphRows;
        break;
      }
      if (!ParsePixelRow(row_text, image[rows]))
        return Fail(error, row_line.number, "expected a row of eight pixel digits 0..3, found \"" + std::string(row_text) + "\"");
      ++rows;
    }
    // Row r of a glyph goes to r * kGlyphsPerSet + index, where InkAtEdge looks for it. Glyphs not
    // defined stay zero.
    for (int row = 0; row < kGlyphRows; ++row) result.storage[row * kGlyphsPerSet + index] = image[row];
  }
  return true;
}

}  // namespace korvidex
