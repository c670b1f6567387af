#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/drawing_store.h"
#include "core/glyph_sets.h"

namespace korvidex {

struct Editor;

// What the drawings and the user glyph set were when they were last saved or loaded (or when
// the start-up questions ended). Work that differs from it is unsaved and is what a recovery
// copy keeps; comparing contents rather than counting commands keeps the rule independent of
// how a command changes a drawing.
struct SavedWork {
  ZeroedTable<CellGrid, kDrawingCount> drawings;
  std::array<std::string, kDrawingCount> names{};
  GlyphSetStorage user_glyph_set{};
  int16_t highest_installed_code = 0;
};

// The baseline taken again: of everything (start-up), of one drawing (after it was saved or
// loaded), of the user glyph set (after it was saved).
void MarkAllSaved(Editor& editor);
void MarkDrawingSaved(Editor& editor, int drawing);
void MarkUserSetSaved(Editor& editor);

// Whether a drawing (cells or name) or the user set (glyphs or HighestInstalledCode) differs
// from its baseline.
bool DrawingChanged(const Editor& editor, int drawing);
bool UserSetChanged(const Editor& editor);

}  // namespace korvidex
