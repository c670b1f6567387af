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
    const auto fill = [&](int first_code) {
      return [&glyph_row, first_code](std::span<uint16_t, kSetWords> set) {
        for (int code = 0; code < kGlyphsPerSet; ++code) {
          for (int row = 0; row < kGlyphRows; ++row) set[row * kGlyphsPerSet + code] = glyph_row(first_code + code, row);
        }
      };
    };
    editor->main_glyphs.LoadSet(fill(0));
    editor->document.LoadUserGlyphSet(fill(kFirstUserCode));
    for (int row = 0; row < kDrawingRows; ++row) {
      for (int column = 0; column < kDrawingColumns; ++column) editor->document.SetCell(0, row, column, cell(row, column));
    }
    RedrawEditorScreen(*editor);
  }
  HeadlessHost host;
  Machine machine;
  std::unique_ptr<Editor> editor;
};

}  // namespace korvidex
