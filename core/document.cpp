/*
 * Keeps drawings, their names, user glyphs and the highest installed code, and lets callers
 * address a single value through a Place. The setters change the content and also note what was
 * written, even if the new value equals the old one. Loads report themselves through the
 * NoteDrawingLoaded and NoteUserSetLoaded calls. ForgetWritten clears these marks but leaves the
 * write count alone, and the free functions at the end compare or copy documents part by part
 * through Diff.
 */
#include "core/document.h"

#include <algorithm>
#include <cassert>

namespace korvidex {

namespace {

uint16_t Bits(GlyphCode code) { return static_cast<uint16_t>(code); }
GlyphCode Code(uint16_t bits) { return static_cast<GlyphCode>(bits); }

// The user set's word `index` (4096 row + code - 4096) as a code and a row.
int CodeOfWord(int index) { return kFirstUserCode + index % kGlyphsPerSet; }
// Undoes the index built in SetUserGlyph: with 4096 glyphs per set, word 8195 is row 2 of the code
// three after the first user code.
int RowOfWord(int index) { return index / kGlyphsPerSet; }

}  // namespace

uint16_t Document::Value(const Place& place) const {
  switch (place.kind) {
    case PlaceKind::Cell: return Bits(drawings_.drawings[place.drawing].cells[static_cast<size_t>(place.index)]);
    case PlaceKind::UserGlyphWord: return user_glyphs_.Storage()[static_cast<size_t>(place.index)];
    case PlaceKind::HighestInstalledCode: return Bits(highest_installed_code_);
    case PlaceKind::Name: break;
  }
  assert(false && "a name has no 16-bit value");
  return 0;
}

void Document::SetCell(int drawing, int row, int column, GlyphCode code) {
  drawings_.Cell(drawing, row, column) = code;
  // Cells are numbered down the columns, so row 2 of column 3 has index 2 + 3 * kDrawingRows.
  NoteCell(drawing, row + kDrawingRows * column);
}

void Document::SetCells(int drawing, const CellGrid& cells) {
  drawings_.drawings[drawing] = cells;
  // The whole grid counts as written, without comparing cells, and raises the write count by just
  // one.
  written_cells_[drawing].fill(~uint64_t{0});
  any_written_ = true;
  ++write_count_;
}

void Document::SetName(int drawing, std::string_view name) {
  names_[drawing] = name;
  written_names_[drawing] = true;
  any_written_ = true;
  ++write_count_;
}

void Document::SetUserGlyph(int code, const GlyphImage& image) {
  user_glyphs_.SetImage(code, image);
  // One glyph's rows lie kGlyphsPerSet words apart, so each row needs its own mark.
  for (int row = 0; row < kGlyphRows; ++row) Note(written_glyph_words_, row * kGlyphsPerSet + code - kFirstUserCode);
}

void Document::SetHighestInstalledCode(int16_t code) {
  highest_installed_code_ = code;
  written_highest_ = true;
  any_written_ = true;
  ++write_count_;
}

void Document::SetValue(const Place& place, uint16_t value) {
  switch (place.kind) {
    case PlaceKind::Cell:
      drawings_.drawings[place.drawing].cells[static_cast<size_t>(place.index)] = Code(value);
      NoteCell(place.drawing, place.index);
      return;
    case PlaceKind::UserGlyphWord:
      user_glyphs_.SetRow(CodeOfWord(place.index), RowOfWord(place.index), value);
      Note(written_glyph_words_, place.index);
      return;
    case PlaceKind::HighestInstalledCode:
      SetHighestInstalledCode(Code(value));
      return;
    case PlaceKind::Name: break;
  }
  assert(false && "a name has no 16-bit value");
}

// Copies through the setters, so the place is also marked as written here; names go separately
// because Value and SetValue handle only 16-bit values.
void Document::Take(const Document& from, const Place& place) {
  if (place.kind == PlaceKind::Name) {
    SetName(place.drawing, from.Name(place.drawing));
  } else {
    SetValue(place, from.Value(place));
  }
}

void Document::NoteDrawingLoaded(int drawing, size_t bytes) {
  // An odd last byte still touches a word, so 5 bytes mark 3 words; the cap keeps a longer load
  // from marking beyond the drawing.
  const int words = static_cast<int>(std::min<size_t>((bytes + 1) / 2, kDrawingWords));
  for (int index = 0; index < words; ++index) NoteCell(drawing, index);
}

void Document::NoteUserSetLoaded() {
  written_glyph_words_.fill(~uint64_t{0});
  any_written_ = true;
  ++write_count_;
}

void Document::Reset() {
  // Only pages that are not blank are written: the drawings of a new document stay untouched.
  drawings_.drawings.Clear();
  names_.fill("hlp");
  user_glyphs_.Clear();
  highest_installed_code_ = kHighestInstalledStart;
  ForgetWritten();
  // Needed here because ForgetWritten does not touch the count, though the content has changed.
  ++write_count_;
}

bool Document::Written(const Place& place) const {
  const auto marked = [](const auto& marks, int index) {
    return (marks[static_cast<size_t>(index / kRun)] >> (index % kRun) & 1) != 0;
  };
  switch (place.kind) {
    case PlaceKind::Cell: return marked(written_cells_[place.drawing], place.index);
    case PlaceKind::Name: return written_names_[place.drawing];
    case PlaceKind::UserGlyphWord: return marked(written_glyph_words_, place.index);
    case PlaceKind::HighestInstalledCode: return written_highest_;
  }
  return false;
}

void Document::ForgetWritten() {
  // Code that sets a mark must also set any_written_, or this early return would leave the mark
  // standing.
  if (!any_written_) return;
  for (auto& marks : written_cells_) marks.fill(0);
  written_glyph_words_.fill(0);
  written_names_.reset();
  written_highest_ = false;
  any_written_ = false;
}

bool operator==(const Document& a, const Document& b) {
  for (int part = 0; part < kDocumentParts; ++part) {
    if (Differs(a, b, part)) return false;
  }
  return true;
}

bool Differs(const Document& a, const Document& b, int part) {
  // The callback refuses the first difference it is given, which makes Diff return false; a true
  // result means nothing differed.
  return !Diff(a, b, part, DiffScope::Changes, [](const Place&) { return false; });
}

DocumentParts PartsThatDiffer(const Document& a, const Document& b) {
  DocumentParts parts;
  for (int part = 0; part < kDocumentParts; ++part) parts[static_cast<size_t>(part)] = Differs(a, b, part);
  return parts;
}

void TakePart(Document& to, const Document& from, int part) {
  // Returning true lets Diff go on to the next difference while `to` is being changed under it.
  Diff(to, from, part, DiffScope::Changes, [&](const Place& place) {
    to.Take(from, place);
    return true;
  });
}

}  // namespace korvidex
