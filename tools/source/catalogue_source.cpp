/*
 * Translates a catalogue description into the text of a drawing source, then has
 * CompileDrawingSource compile that text. One pass over the lines collects title, name, keys and
 * parts; a key must come before the parts that use it. WritePalette and WriteParts then append to
 * one CatalogueWriter, with QuarterTurns supplying the codes for the turned copies of each part.
 * Reading errors carry the line they were found on, layout errors the number of lines in the
 * source.
 */
#include "tools/source/catalogue_source.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "tools/source/source_lines.h"

namespace korvidex {

namespace {

using source_text::ParseInt;
using source_text::SourceLine;
using source_text::StripComment;
using source_text::Trim;

using Grid = std::vector<std::vector<int>>;

// A labelled block of cells. Rows may differ in length, and 0 is a blank cell. `once` leaves out
// the three turned copies.
struct Part {
  std::string label;
  Grid cells;
  bool once = false;
};

constexpr int kLastColumn = kLargeColumnLimit - 1;
constexpr int kPartsBelowPaletteRow = 45;
constexpr int kPartsOnlyTopRow = 4;
constexpr int kLastPartRow = 76;  // row 77 holds the name

bool Fail(SourceError& error, int line, std::string message) {
  error = {line, std::move(message)};
  return false;
}

// The code each code becomes when its part turns a quarter clockwise.
std::map<int, int> QuarterTurns(const CompiledGlyphSet& glyphs) {
  std::map<std::string, std::map<int, int>> groups;  // base name -> turn -> code
  for (const auto& [code, name] : glyphs.names) {
    const auto [base, turn] = SplitTurnedName(name);
    groups[base][turn] = code;
  }
  std::map<int, int> turned;
  for (const auto& [base, turns] : groups) {
    const int count = static_cast<int>(turns.size());
    // Turns 0, 1 and 3 make a count of 3 with 3 as the highest, so that group is left out and its
    // codes stay as they are when turned. In a full group the last turn leads back to turn 0.
    if (count < 2 || turns.rbegin()->first != count - 1) continue;  // turns 0..count-1, none missing
    for (const auto& [turn, code] : turns) turned[code] = turns.at((turn + 1) % count);
  }
  // Line pieces are named by what they join rather than by a turn: STYLE-h, STYLE-v,
  // STYLE-h2, STYLE-v2; STYLE-corner-up-right and the corners after it clockwise; and
  // STYLE-tee-down and the tees after it clockwise. Each becomes the next of its cycle.
  constexpr std::array<std::array<const char*, 4>, 3> kPieceCycles = {{
      {"-h", "-v", "-h2", "-v2"},
      {"-corner-up-right", "-corner-right-down", "-corner-down-left", "-corner-left-up"},
      {"-tee-down", "-tee-left", "-tee-up", "-tee-right"},
  }};
  std::map<std::string, int> by_name;
  for (const auto& [code, name] : glyphs.names) by_name.emplace(name, code);
  for (const auto& [code, name] : glyphs.names)
    for (const auto& cycle : kPieceCycles)
      for (size_t k = 0; k < cycle.size(); ++k) {
        const std::string_view suffix = cycle[k];
        // The name needs a style before the suffix. "thin-v2" ends the first cycle and so leads to
        // "thin-h", if a glyph has that name.
        if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
        const auto next = by_name.find(name.substr(0, name.size() - suffix.size()) + cycle[(k + 1) % 4]);
        // emplace keeps an existing entry, so a turn found through the numbered names wins over a
        // piece cycle.
        if (next != by_name.end()) turned.emplace(code, next->second);
      }
  return turned;
}

// Turns the grid clockwise: the bottom row becomes the first column, and short rows count as
// filled with 0. Before the codes are exchanged, {5,6},{7} becomes {7,5},{0,6}. A code without an
// entry in `turned` is kept.
Grid Turn(const Grid& cells, const std::map<int, int>& turned) {
  const int height = static_cast<int>(cells.size());
  int width = 0;
  for (const auto& row : cells) width = std::max(width, static_cast<int>(row.size()));
  Grid result(static_cast<size_t>(width), std::vector<int>(static_cast<size_t>(height), 0));
  for (int r = 0; r < width; ++r)
    for (int c = 0; c < height; ++c) {
      const auto& source_row = cells[static_cast<size_t>(height - 1 - c)];
      const int code = r < static_cast<int>(source_row.size()) ? source_row[static_cast<size_t>(r)] : 0;
      const auto found = turned.find(code);
      result[static_cast<size_t>(r)][static_cast<size_t>(c)] = found == turned.end() ? code : found->second;
    }
  return result;
}

std::string NameOf(const CompiledGlyphSet& glyphs, int code) {
  const auto found = glyphs.names.find(code);
  return found == glyphs.names.end() ? std::string("?") : found->second;
}

class CatalogueWriter {
 public:
  void Cell(int row, int column, int code) {
    // Blank cells write nothing, so a part cannot clear a cell that is already set.
    if (code != 0) out_ += "cell " + std::to_string(row) + " " + std::to_string(column) + " " + std::to_string(code) + "\n";
  }
  void Text(int row, int column, const std::string& text) {
    out_ += "text " + std::to_string(row) + " " + std::to_string(column) + " \"" + text + "\"\n";
  }
  void Line(const std::string& line) { out_ += line + "\n"; }
  const std::string& Source() const { return out_; }

 private:
  std::string out_;
};

// Every palette row: four columns of 21 rows, the variants two cells apart, then the
// row's first code and its name.
void WritePalette(CatalogueWriter& writer, const CompiledGlyphSet& glyphs) {
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 21; ++row) {
      // Column 2, row 5 starts at code 316 and lands at drawing column 67, row 13. The last
      // palette row is drawn in row 43, above the row where the parts begin.
      const int first = 128 + 84 * column + 4 * row;
      const int x = 1 + 33 * column, y = 3 + 2 * row;
      bool one_part = true;
      for (int variant = 0; variant < 4; ++variant) {
        writer.Cell(y, x + 2 * variant, first + variant);
        one_part = one_part && SplitTurnedName(NameOf(glyphs, first + variant)).first ==
                                   SplitTurnedName(NameOf(glyphs, first)).first;
      }
      // If the four variants are turns of one glyph, the base name stands for all of them;
      // otherwise the first variant's full name is shown.
      const std::string name = one_part ? SplitTurnedName(NameOf(glyphs, first)).first : NameOf(glyphs, first);
      // The cut to 21 characters ends the text three cells before the next palette column.
      writer.Text(y, x + 9, (std::to_string(first) + " " + name).substr(0, 21));
    }
}

bool WriteParts(CatalogueWriter& writer, const std::vector<Part>& parts, const std::map<int, int>& turned,
                int top_row, SourceError& error, int last_line) {
  // Parts fill a line from left to right and wrap like words. `y` is the label row of the current
  // line, and `line_height` the tallest part so far, label row included.
  int x = 1, y = top_row, line_height = 0;
  auto place = [&](const std::string& label, const Grid& cells) {
    int width = 0;
    for (const auto& row : cells) width = std::max(width, static_cast<int>(row.size()));
    // The wider of cells and label, plus a blank column to keep neighbours apart.
    const int room = std::max(width, static_cast<int>(label.size())) + 1;
    if (x + room > kLastColumn + 1) {
      x = 1;
      // A line whose tallest part has 3 rows of cells fills rows 45 to 48, and the next starts at
      // 50.
      y += line_height + 1;
      line_height = 0;
    }
    if (!label.empty()) writer.Text(y, x, label);
    for (size_t r = 0; r < cells.size(); ++r)
      for (size_t c = 0; c < cells[r].size(); ++c)
        writer.Cell(y + 1 + static_cast<int>(r), x + static_cast<int>(c), cells[r][c]);
    line_height = std::max(line_height, static_cast<int>(cells.size()) + 1);
    x += room;
  };
  for (const Part& part : parts) {
    Grid cells = part.cells;
    place(part.label, cells);
    for (int turn = 1; turn < (part.once ? 1 : 4); ++turn) {
      // Each copy is turned from the one before it, so the exchange of codes adds up along with
      // the rotation.
      cells = Turn(cells, turned);
      place("", cells);
    }
  }
  // Checked once after everything is placed, as only then is the height of the last line known.
  if (y + line_height - 1 > kLastPartRow)
    return Fail(error, last_line, "the parts run past row " + std::to_string(kLastPartRow));
  return true;
}

}  // namespace

bool CompileCatalogueSource(std::string_view text, const CompiledGlyphSet& glyphs, CompiledDrawing& result,
                            SourceError& error) {
  const std::vector<SourceLine> lines = source_text::SplitLines(text);
  std::map<char, int> keys;
  std::vector<Part> parts;
  std::string title, name;
  bool with_palette = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    const SourceLine& line = lines[i];
    // A key line names its character before any comment, so "#" can be a key too.
    std::vector<std::string_view> words = SplitWords(line.text);
    if (words.empty() || words[0] != "key") words = SplitWords(StripComment(line.text));
    if (words.empty()) continue;
    if (words[0] == "title") {
      title = std::string(Trim(Trim(StripComment(line.text)).substr(5)));
    } else if (words[0] == "name" && words.size() == 2) {
      name = std::string(words[1]);
    } else if (words[0] == "parts" && words.size() == 2 && words[1] == "only") {
      with_palette = false;
    } else if (words[0] == "key") {
      int code = 0;
      // Words after the code are not looked at, which lets a comment follow it.
      if (words.size() < 3 || words[1].size() != 1 || !ParseInt(words[2], code) || code < 0 || code >= kGlyphsPerSet)
        return Fail(error, line.number, "expected \"key CHARACTER CODE\" with a code of the main set");
      // A repeated key replaces the earlier code for the parts that follow; parts already read
      // keep theirs.
      keys[words[1][0]] = code;
    } else if (words[0] == "part" && words.size() >= 2) {
      Part part;
      std::vector<std::string_view> label(words.begin() + 1, words.end());
      // A part whose whole label is "once" keeps it as its label.
      if (label.size() > 1 && label.back() == "once") {
        part.once = true;
        label.pop_back();
      }
      for (const std::string_view word : label) {
        if (!part.label.empty()) part.label += ' ';
        part.label.append(word);
      }
      const int start = line.number;
      // Moves the outer loop's own index, which ends on the "end" line, so the outer loop goes on
      // behind it. Rows are taken with comments unstripped, because "#" may be a key.
      for (++i; i < lines.size() && Trim(lines[i].text) != "end"; ++i) {
        const std::string_view row_text = lines[i].text;
        if (row_text.empty() || row_text[0] != '|')
          return Fail(error, lines[i].number, "expected a part row \"|cells\" or \"end\"");
        std::vector<int> row;
        for (const char ch : row_text.substr(1)) {
          if (ch == ' ' || ch == '\r') {
            row.push_back(0);
            continue;
          }
          const auto found = keys.find(ch);
          if (found == keys.end()) return Fail(error, lines[i].number, std::string("no key for \"") + ch + "\"");
          row.push_back(found->second);
        }
        part.cells.push_back(row);
      }
      if (i >= lines.size()) return Fail(error, start, "part \"" + part.label + "\" has no \"end\"");
      if (part.cells.empty()) return Fail(error, start, "part \"" + part.label + "\" has no cells");
      parts.push_back(part);
    } else {
      return Fail(error, line.number, "unknown line \"" + std::string(words[0]) + "\"");
    }
  }
  // "size large" goes first, and everything after it is laid out for that size.
  CatalogueWriter writer;
  writer.Line("size large");
  if (!name.empty()) writer.Line("name " + name);
  if (!title.empty()) writer.Text(2, 2, title);
  if (with_palette) WritePalette(writer, glyphs);
  const int top_row = with_palette ? kPartsBelowPaletteRow : kPartsOnlyTopRow;
  if (!WriteParts(writer, parts, QuarterTurns(glyphs), top_row, error, static_cast<int>(lines.size()))) return false;
  SourceError drawing_error;
  // Line numbers in `drawing_error` count the generated text, so only its message is passed on.
  if (!CompileDrawingSource(writer.Source(), result, drawing_error))
    return Fail(error, static_cast<int>(lines.size()), "the catalogue does not fit its drawing: " + drawing_error.message);
  return true;
}

}  // namespace korvidex
