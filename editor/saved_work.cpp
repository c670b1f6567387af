/*
 * Passes a drawing's index straight on as its part number, next to kUserSetPart, so the marks and
 * the loop up to kDocumentParts rely on one shared numbering of parts.
 */
#include "editor/saved_work.h"

#include "editor/editor.h"

namespace korvidex {

void MarkDrawingSaved(Editor& editor, int drawing) { TakePart(editor.saved_baseline, editor.document, drawing); }

void MarkUserSetSaved(Editor& editor) { TakePart(editor.saved_baseline, editor.document, kUserSetPart); }

void MarkAllSaved(Editor& editor) {
  for (int part = 0; part < kDocumentParts; ++part) TakePart(editor.saved_baseline, editor.document, part);
}

DocumentParts UnsavedParts(const Editor& editor) { return PartsThatDiffer(editor.saved_baseline, editor.document); }

}  // namespace korvidex
