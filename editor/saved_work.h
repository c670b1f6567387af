#pragma once

#include "core/document.h"

namespace korvidex {

struct Editor;

// The saved baseline, `Editor::saved_baseline`: the document as it was when each part was
// last saved or loaded (or when the start-up questions ended). A part of the editor's
// document that differs from it is unsaved, and is what a recovery copy keeps; comparing
// contents rather than counting commands keeps the rule independent of how a command
// changes a drawing.

// The baseline taken again: of everything (start-up), of one drawing with its name (after
// it was saved or loaded), of the user glyph set with HighestInstalledCode (after it was
// saved).
void MarkAllSaved(Editor& editor);
void MarkDrawingSaved(Editor& editor, int drawing);
void MarkUserSetSaved(Editor& editor);

// The parts that differ from the baseline.
DocumentParts UnsavedParts(const Editor& editor);

}  // namespace korvidex
