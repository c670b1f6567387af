#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/drawing_store.h"
#include "core/glyph_sets.h"

namespace korvidex {

// HighestInstalledCode while nothing has been installed.
inline constexpr int16_t kHighestInstalledStart = 380;

// The parts a document is saved, loaded and recovered in: each drawing with its name (parts
// 0 to 7), and the user glyph set with the highest installed code.
inline constexpr int kUserSetPart = kDrawingCount;
inline constexpr int kDocumentParts = kDrawingCount + 1;
using DocumentParts = std::bitset<kDocumentParts>;

// One place of a document: a cell (a drawing and the cell's word in it, row + 81 column), a
// drawing's name, whole, a word of the user glyph set (4096 row + code - 4096, the order of
// its character file) or the highest installed code.
enum class PlaceKind : uint8_t { Cell, Name, UserGlyphWord, HighestInstalledCode };
struct Place {
  PlaceKind kind = PlaceKind::Cell;
  int drawing = 0;
  int index = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

// Which places Diff gives: those whose values differ, or those and also every place the
// second document has had written since it last forgot its writes.
enum class DiffScope : uint8_t { Changes, ChangesAndWrites };

// What the user makes and keeps: the eight drawings with their names, the user glyph set and
// HighestInstalledCode. The editor owns one; the undo history, the saved baseline and the
// recovery copy each keep one of their own and compare it with the editor's through Diff.
//
// Every write goes through the methods below. Each one notes its place as written until
// ForgetWritten, so that a step can give back every place it wrote, also where a value was
// written over with itself, and counts in WriteCount.
class Document {
 public:
  // As at start-up: every cell 0, every name "hlp", an empty user set, 380; what Reset
  // leaves. The members start so, the drawings in zeroed storage that nothing has touched, so
  // only the names are set: clearing would read every page of every drawing.
  Document() {
    names_.fill("hlp");
    ++write_count_;
  }

  GlyphCode Cell(int drawing, int row, int column) const { return drawings_.Cell(drawing, row, column); }
  const CellGrid& Drawing(int drawing) const { return drawings_.drawings[drawing]; }
  const DrawingStore& Drawings() const { return drawings_; }
  const std::string& Name(int drawing) const { return names_[drawing]; }
  const std::array<std::string, kDrawingCount>& Names() const { return names_; }
  const GlyphSet& UserGlyphSet() const { return user_glyphs_; }
  int16_t HighestInstalledCode() const { return highest_installed_code_; }
  // The value of a place that is no name.
  uint16_t Value(const Place& place) const;
  // A drawing's cells as the words a drawing file is made of; reading the signed cells as
  // unsigned words keeps every bit.
  std::span<const uint16_t> DrawingWords(int drawing) const {
    return {reinterpret_cast<const uint16_t*>(drawings_.drawings[drawing].cells.data()), kDrawingWords};
  }

  void SetCell(int drawing, int row, int column, GlyphCode code);
  void SetCells(int drawing, const CellGrid& cells);
  void SetName(int drawing, std::string_view name);
  void SetUserGlyph(int code, const GlyphImage& image);
  void SetHighestInstalledCode(int16_t code);
  // Writes the value of a place that is no name.
  void SetValue(const Place& place, uint16_t value);
  // Writes `from`'s value of `place` here (a name whole).
  void Take(const Document& from, const Place& place);

  // Hands a drawing's words to `load`, which writes them from the first on (a drawing file
  // read into them) and sets `bytes` to how many bytes it wrote, also when it throws: the
  // words those bytes touch count as written.
  template <typename Load>
  void LoadDrawing(int drawing, Load&& load) {
    size_t bytes = 0;
    struct Note {
      Document& document;
      int drawing;
      const size_t& bytes;
      ~Note() { document.NoteDrawingLoaded(drawing, bytes); }
    } note{*this, drawing, bytes};
    load(std::span<uint16_t>(reinterpret_cast<uint16_t*>(drawings_.drawings[drawing].cells.data()), kDrawingWords),
         bytes);
  }
  // Hands the user set's storage to `load` (a character file read into it, a fill), as
  // GlyphSet::LoadSet does; the whole set counts as written.
  template <typename Load>
  decltype(auto) LoadUserGlyphSet(Load&& load) {
    NoteUserSetLoaded();
    return user_glyphs_.LoadSet(std::forward<Load>(load));
  }
  void LoadUserGlyphSet(std::span<const uint16_t, kSetWords> words) {
    NoteUserSetLoaded();
    user_glyphs_.LoadSet(words);
  }
  // Back to the start-up values, with nothing noted as written.
  void Reset();

  bool Written(const Place& place) const;
  void ForgetWritten();
  // How many writes there have been: a way to see that the user is at work.
  uint64_t WriteCount() const { return write_count_; }

  // The same drawings, names, user glyphs and highest installed code.
  friend bool operator==(const Document& a, const Document& b);

  template <typename Visit>
  friend bool Diff(const Document& from, const Document& to, int part, DiffScope scope, Visit&& visit);

 private:
  static constexpr int kRun = 64;  // places compared at once, and noted as written in one word
  static constexpr int kCellRuns = (kDrawingWords + kRun - 1) / kRun;
  static constexpr int kGlyphWordRuns = kSetWords / kRun;

  void NoteCell(int drawing, int index) { Note(written_cells_[drawing], index); }
  void NoteDrawingLoaded(int drawing, size_t bytes);
  void NoteUserSetLoaded();
  template <size_t N>
  void Note(std::array<uint64_t, N>& marks, int index) {
    marks[static_cast<size_t>(index / kRun)] |= uint64_t{1} << (index % kRun);
    any_written_ = true;
    ++write_count_;
  }

  // Gives `visit` every place of one table where `from` and `to` differ or `written` marks it.
  template <typename Word, typename Visit>
  static bool DiffTable(const Word* from, const Word* to, int count, const uint64_t* written, PlaceKind kind,
                        int drawing, Visit& visit) {
    for (int start = 0; start < count; start += kRun) {
      const int length = std::min(kRun, count - start);
      const uint64_t marks = written != nullptr ? written[start / kRun] : 0;
      if (marks == 0 && std::memcmp(from + start, to + start, sizeof(Word) * static_cast<size_t>(length)) == 0) continue;
      for (int offset = 0; offset < length; ++offset) {
        if (from[start + offset] == to[start + offset] && (marks >> offset & 1) == 0) continue;
        if (!visit(Place{kind, drawing, start + offset})) return false;
      }
    }
    return true;
  }

  DrawingStore drawings_;
  std::array<std::string, kDrawingCount> names_;
  GlyphSet user_glyphs_{GlyphSetId::User};
  int16_t highest_installed_code_ = kHighestInstalledStart;

  std::array<std::array<uint64_t, kCellRuns>, kDrawingCount> written_cells_{};
  std::array<uint64_t, kGlyphWordRuns> written_glyph_words_{};
  std::bitset<kDrawingCount> written_names_;
  bool written_highest_ = false;
  bool any_written_ = false;
  uint64_t write_count_ = 0;
};

// The one comparison of documents: gives `visit` every place of `part` where `from` and `to`
// differ and, with DiffScope::ChangesAndWrites, every place written in `to` since it last
// forgot its writes; cells by their word, then the name, or the user set's words, then the
// highest installed code. `visit` returns false to stop; Diff then returns false.
template <typename Visit>
bool Diff(const Document& from, const Document& to, int part, DiffScope scope, Visit&& visit) {
  const bool writes = scope == DiffScope::ChangesAndWrites && to.any_written_;
  // Tables that nothing has written since they were made or cleared are the same, and no
  // place of them has been written, so their pages need not be read.
  if (part < kUserSetPart) {
    const bool both_blank = from.drawings_.drawings.Blank() && to.drawings_.drawings.Blank();
    if (!both_blank && !Document::DiffTable(from.drawings_.drawings[part].cells.data(), to.drawings_.drawings[part].cells.data(),
                             kDrawingWords, writes ? to.written_cells_[part].data() : nullptr, PlaceKind::Cell, part,
                             visit)) {
      return false;
    }
    if (from.names_[part] != to.names_[part] || (writes && to.written_names_[part])) {
      return visit(Place{PlaceKind::Name, part, 0});
    }
    return true;
  }
  const bool both_blank = from.user_glyphs_.Blank() && to.user_glyphs_.Blank();
  if (!both_blank && !Document::DiffTable(from.user_glyphs_.Storage().data(), to.user_glyphs_.Storage().data(), kSetWords,
                           writes ? to.written_glyph_words_.data() : nullptr, PlaceKind::UserGlyphWord, 0, visit)) {
    return false;
  }
  if (from.highest_installed_code_ != to.highest_installed_code_ || (writes && to.written_highest_)) {
    return visit(Place{PlaceKind::HighestInstalledCode, 0, 0});
  }
  return true;
}

// Whether the two documents differ in `part`.
bool Differs(const Document& a, const Document& b, int part);
// The parts in which they differ.
DocumentParts PartsThatDiffer(const Document& a, const Document& b);
// Makes `part` of `to` what it is in `from`, through Diff and Take.
void TakePart(Document& to, const Document& from, int part);

}  // namespace korvidex
