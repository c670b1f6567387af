#pragma once

#include <cstdint>
#include <ostream>

#include "editor/editor.h"

namespace korvidex {

// What a fixture writes into an editor's document and glyph sets, through the same calls as
// the program, so that the document notes the writes.

// A cell of an editor's document that reads as its code and is written through the
// document: `Under(5, 5) = 4200` in a fixture whose Under gives one.
class DocumentCell {
 public:
  DocumentCell(Document& document, int drawing, int row, int column)
      : document_(document), drawing_(drawing), row_(row), column_(column) {}
  operator GlyphCode() const { return document_.Cell(drawing_, row_, column_); }
  DocumentCell(const DocumentCell&) = default;
  DocumentCell& operator=(const DocumentCell& other) { return *this = static_cast<GlyphCode>(other); }
  DocumentCell& operator=(GlyphCode code) {
    document_.SetCell(drawing_, row_, column_, code);
    return *this;
  }
  friend void PrintTo(const DocumentCell& cell, std::ostream* os) { *os << static_cast<GlyphCode>(cell); }

 private:
  Document& document_;
  int drawing_, row_, column_;
};

// A glyph row or picture of an editor's sets written for a fixture: a main-set code into
// the main set, a user code into the document's user set.
inline void SetGlyphRow(Editor& editor, int code, int row, uint16_t word) {
  if (code < kFirstUserCode) {
    editor.main_glyphs.SetRow(code, row, word);
    return;
  }
  GlyphImage image = editor.glyphs.Image(code);
  image[static_cast<size_t>(row)] = word;
  editor.document.SetUserGlyph(code, image);
}

inline void SetGlyphImage(Editor& editor, int code, const GlyphImage& image) {
  if (code < kFirstUserCode) {
    editor.main_glyphs.SetImage(code, image);
  } else {
    editor.document.SetUserGlyph(code, image);
  }
}

}  // namespace korvidex
