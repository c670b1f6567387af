#include "tools/source/glyph_source.h"

#include "core/screen.h"
#include "tools/source/source_lines.h"

namespace korvidex {

namespace {

using source_text::ParseInt;
using source_text::SourceLine;
using source_text::StripComment;
using source_text::Trim;
using source_text::Words;

bool Fail(SourceError& error, int line, std::string message) {
  error = {line, std::move(message)};
  return false;
}

// The font's shape of character `ch` as row words in attribute 3.
GlyphImage FontGlyph(int ch) {
  GlyphImage image{};
  for (int row = 0; row < kGlyphRows; ++row) {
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

bool ParsePixelRow(std::string_view text, uint16_t& word) {
  if (text.size() != 8) return false;
  word = 0;
  for (int x = 0; x < 8; ++x) {
    const char digit = text[x];
    if (digit < '0' || digit > '3') return false;
    const int shift = (x < 4 ? 0 : 8) + 6 - 2 * (x % 4);
    word = static_cast<uint16_t>(word | (digit - '0') << shift);
  }
  return true;
}

}  // namespace

bool CompileGlyphSource(std::string_view text, CompiledGlyphSet& result, SourceError& error) {
  result = CompiledGlyphSet{};
  const std::vector<SourceLine> lines = source_text::SplitLines(text);
  bool seen_glyph = false;
  size_t i = 0;
  while (i < lines.size()) {
    const SourceLine& line = lines[i++];
    const std::vector<std::string_view> words = Words(StripComment(line.text));
    if (words.empty()) continue;
    if (words[0] == "set") {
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
    seen_glyph = true;

    // The picture: the word "font" or eight pixel rows, skipping blank and comment lines.
    GlyphImage image{};
    int rows = 0;
    int last_line = line.number;
    while (rows < kGlyphRows) {
      if (i >= lines.size())
        return Fail(error, last_line, "glyph " + std::to_string(code) + " ends after " + std::to_string(rows) + " rows");
      const SourceLine& row_line = lines[i++];
      last_line = row_line.number;
      const std::string_view row_text = Trim(StripComment(row_line.text));
      if (row_text.empty()) continue;
      if (rows == 0 && row_text == "font") {
        if (code > 255) return Fail(error, row_line.number, "the font has no shape for code " + std::to_string(code));
        image = FontGlyph(code);
        rows = kGlyphRows;
        break;
      }
      if (!ParsePixelRow(row_text, image[rows]))
        return Fail(error, row_line.number, "expected a row of eight pixel digits 0..3, found \"" + std::string(row_text) + "\"");
      ++rows;
    }
    for (int row = 0; row < kGlyphRows; ++row) result.storage[row * kGlyphsPerSet + index] = image[row];
  }
  return true;
}

}  // namespace korvidex
