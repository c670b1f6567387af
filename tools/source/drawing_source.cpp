/*
 * Turns drawing text into a cell grid, and a finished grid into file bytes. Run takes the lines in
 * order and hands each to the handler for its first word; the first fault ends the run. Cells from
 * text, cell and grid lines pass through Store, which checks place and code. Order matters: a key
 * must stand above the grid that uses it and the size before the first cell, while the name is
 * stamped after the last line.
 */
#include "tools/source/drawing_source.h"

#include <array>
#include <optional>

#include "core/memory_image.h"
#include "tools/source/source_lines.h"

namespace korvidex {

namespace {

using source_text::ParseInt;
using source_text::SourceLine;
using source_text::StripComment;
using source_text::Trim;

// The row and columns where saving a drawing stamps its name.
constexpr int kStampRow = 77;
// Leaves room for the three characters Name allows: they fill columns 96..98 of a small drawing or
// 127..129 of a large one, inside the columns DrawingFileBytes keeps.
int StampColumn(int column_limit) { return column_limit == kSmallColumnLimit ? 96 : 127; }

class DrawingCompiler {
 public:
  DrawingCompiler(CompiledDrawing& result, SourceError& error) : result_(result), error_(error) {}

  bool Run(std::string_view text) {
    const std::vector<SourceLine> lines = source_text::SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
      const SourceLine& line = lines[i];
      const std::string_view content = StripComment(line.text);
      std::vector<std::string_view> words = SplitWords(content);
      // A key line names its character before any comment, so "#" can be a key too.
      const std::vector<std::string_view> raw_words = SplitWords(line.text);
      // StripComment would cut "key # 35" down to "key", so the words of the uncut line are used.
      if (!raw_words.empty() && raw_words[0] == "key") {
        words = raw_words;
        // Key wants exactly three words, so in "key R 240 # note" everything from the fourth word
        // on is dropped. The "#" needs a blank before it: "240#" fails as a number.
        if (words.size() > 3 && words[3][0] == '#') words.resize(3);
      }
      if (words.empty()) continue;
      const std::string_view keyword = words[0];
      bool ok = false;
      if (keyword == "size") {
        ok = Size(line.number, words);
      } else if (keyword == "name") {
        ok = Name(line.number, words);
      } else if (keyword == "key") {
        ok = Key(line.number, words);
      } else if (keyword == "text") {
        ok = Text(line.number, content);
      } else if (keyword == "cell") {
        ok = Cell(line.number, words);
      } else if (keyword == "grid") {
        // Grid moves i on to its "end" line, so the loop's ++i continues with the line after it.
        ok = Grid(lines, i);
      } else {
        ok = Fail(line.number, "unknown line \"" + std::string(keyword) + "\"");
      }
      if (!ok) return false;
    }
    // Stamping last lets the name overwrite cells drawn there and use the final column limit,
    // wherever the size line stood. With several name lines the last one counts.
    if (name_) {
      for (size_t k = 0; k < name_->size(); ++k)
        result_.grid.At(kStampRow, StampColumn(result_.column_limit) + static_cast<int>(k)) =
            static_cast<GlyphCode>(static_cast<unsigned char>((*name_)[k]));
    }
    return true;
  }

 private:
  // A later call replaces an earlier message: when Position fails, its callers put their own full
  // line form in place of "expected ROW COLUMN".
  bool Fail(int line, std::string message) {
    error_ = {line, std::move(message)};
    return false;
  }

  bool Store(int line, int row, int column, int code) {
    // Column 131 of a large drawing is never stored in its file, so it cannot be drawn on.
    const int last_column = result_.column_limit == kSmallColumnLimit ? kSmallColumnLimit : kLargeColumnLimit - 1;
    if (row < 1 || row > kLastRow || column < 1 || column > last_column)
      return Fail(line, "cell (" + std::to_string(row) + ", " + std::to_string(column) + ") lies outside the drawing");
    // Checked before the cast, so that 40000 is refused instead of turning into some other code.
    if (code < -32768 || code > 32767) return Fail(line, "code " + std::to_string(code) + " does not fit a cell");
    result_.grid.At(row, column) = static_cast<GlyphCode>(code);
    cells_written_ = true;
    return true;
  }

  bool Position(int line, std::string_view row_word, std::string_view column_word, int& row, int& column) {
    if (!ParseInt(row_word, row) || !ParseInt(column_word, column)) return Fail(line, "expected ROW COLUMN");
    return true;
  }

  bool Size(int line, const std::vector<std::string_view>& words) {
    // Cells already stored were checked against the old limit; switching to small after a cell in
    // column 120 would leave it outside the drawing.
    if (cells_written_) return Fail(line, "\"size\" must come before the first cell");
    if (words.size() != 2 || (words[1] != "large" && words[1] != "small"))
      return Fail(line, "expected \"size large\" or \"size small\"");
    result_.column_limit = words[1] == "large" ? kLargeColumnLimit : kSmallColumnLimit;
    return true;
  }

  bool Name(int line, const std::vector<std::string_view>& words) {
    if (words.size() != 2 || words[1].size() > 3) return Fail(line, "expected \"name\" and up to three characters");
    name_ = std::string(words[1]);
    return true;
  }

  // The code's range is not checked here but in Store, once a grid uses the key. A second line for
  // the same character replaces the code for the grids below it.
  bool Key(int line, const std::vector<std::string_view>& words) {
    int code = 0;
    if (words.size() != 3 || words[1].size() != 1 || !ParseInt(words[2], code))
      return Fail(line, "expected \"key CHARACTER CODE\"");
    const unsigned char ch = static_cast<unsigned char>(words[1][0]);
    keys_[ch] = code;
    return true;
  }

  bool Text(int line, std::string_view content) {
    const std::vector<std::string_view> words = SplitWords(content);
    int row = 0, column = 0;
    if (words.size() < 4 || !Position(line, words[1], words[2], row, column)) return Fail(line, "expected \"text ROW COLUMN \"TEXT\"\"");
    const size_t open = content.find('"');
    // Searching from the end keeps inner quotes as text. A lone quote is found by both searches,
    // hence the test for close == open; an empty pair passes and writes nothing.
    const size_t close = content.rfind('"');
    if (open == std::string_view::npos || close == open) return Fail(line, "the text must be in double quotes");
    if (!Trim(content.substr(close + 1)).empty()) return Fail(line, "nothing may follow the closing quote");
    const std::string_view characters = content.substr(open + 1, close - open - 1);
    for (size_t k = 0; k < characters.size(); ++k) {
      // "text 5 10 "Vcc"" stores 86, 99, 99 in columns 10 to 12 of row 5. Going through unsigned
      // char keeps bytes above 127 from becoming negative codes.
      if (!Store(line, row, column + static_cast<int>(k), static_cast<unsigned char>(characters[k]))) return false;
    }
    return true;
  }

  bool Cell(int line, const std::vector<std::string_view>& words) {
    int row = 0, column = 0, code = 0;
    if (words.size() != 4 || !Position(line, words[1], words[2], row, column) || !ParseInt(words[3], code))
      return Fail(line, "expected \"cell ROW COLUMN CODE\"");
    return Store(line, row, column, code);
  }

  bool Grid(const std::vector<SourceLine>& lines, size_t& i) {
    const SourceLine& header = lines[i];
    const std::vector<std::string_view> words = SplitWords(StripComment(header.text));
    int row = 0, column = 0;
    if (words.size() != 3 || !Position(header.number, words[1], words[2], row, column))
      return Fail(header.number, "expected \"grid ROW COLUMN\"");
    for (++i; i < lines.size(); ++i) {
      const SourceLine& line = lines[i];
      // Grid lines are taken as they stand: a "#" in them is a cell.
      const std::string_view raw = Trim(line.text);
      if (raw.empty()) continue;
      // Tested before the bar, and with a comment allowed after it. A row of cells spelling "end"
      // is still possible, since it is written "|end".
      if (SplitWords(StripComment(raw)).size() == 1 && SplitWords(StripComment(raw))[0] == "end") return true;
      if (raw[0] != '|') return Fail(line.number, "grid lines start with \"|\"; \"end\" closes the grid");
      const std::string_view cells = raw.substr(1);
      for (size_t k = 0; k < cells.size(); ++k) {
        const unsigned char ch = static_cast<unsigned char>(cells[k]);
        // Skipped before the key lookup, so a later grid can be laid over an earlier one without
        // erasing it.
        if (ch == ' ') continue;
        if (!keys_[ch]) return Fail(line.number, std::string("no key for \"") + cells[k] + "\"");
        if (!Store(line.number, row, column + static_cast<int>(k), *keys_[ch])) return false;
      }
      // A bar with nothing after it still moves down one row; a wholly blank line does not.
      ++row;
    }
    return Fail(header.number, "the grid has no \"end\"");
  }

  CompiledDrawing& result_;
  SourceError& error_;
  // Indexed by the unsigned byte; the optional tells a character without a key from one that
  // stands for code 0.
  std::array<std::optional<int>, 256> keys_{};
  std::optional<std::string> name_;
  bool cells_written_ = false;
};

}  // namespace

// Starts from an empty drawing. On false, the result still holds the cells written before the
// fault.
bool CompileDrawingSource(std::string_view text, CompiledDrawing& result, SourceError& error) {
  result = CompiledDrawing{};
  return DrawingCompiler(result, error).Run(text);
}

std::vector<uint8_t> DrawingFileBytes(const CompiledDrawing& drawing) {
  // Counts column 0 too, so the length covers 100 or 131 whole columns of kDrawingRows two-byte
  // cells.
  const size_t columns = static_cast<size_t>(drawing.column_limit == kSmallColumnLimit ? 100 : 131);
  std::array<uint16_t, kDrawingWords> words{};
  for (size_t k = 0; k < words.size(); ++k) words[k] = static_cast<uint16_t>(drawing.grid.cells[k]);
  return BuildMemoryImage(words, columns * kDrawingRows * 2);
}

}  // namespace korvidex
