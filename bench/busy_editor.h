#pragma once

#include <memory>

#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "editor/editor.h"
#include "editor/editor_screen.h"
#include "platform/headless_host.h"
#include "platform/machine.h"

namespace korvidex {

// An editor on a headless machine whose glyph sets and drawing 0 are filled by the given
// functions (glyph_row(code, row) -> row word, cell(row, column) -> code), with the editor
// screen built, for benchmarks that need every cell to be real work.
template <typename GlyphRow, typename CellCode>
struct BusyEditor {
  BusyEditor(GlyphRow glyph_row, CellCode cell) : machine(host), editor(std::make_unique<Editor>(machine)) {
    for (int code = 0; code <= kLastUserCode; ++code) {
      for (int row = 0; row < kGlyphRows; ++row) editor->glyphs.SetRow(code, row, glyph_row(code, row));
    }
    for (int row = 0; row < kDrawingRows; ++row) {
      for (int column = 0; column < kDrawingColumns; ++column) editor->drawing_store.Cell(0, row, column) = cell(row, column);
    }
    RedrawEditorScreen(*editor);
  }
  HeadlessHost host;
  Machine machine;
  std::unique_ptr<Editor> editor;
};

}  // namespace korvidex
