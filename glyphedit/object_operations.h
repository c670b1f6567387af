#pragma once

#include "editor/editor.h"

namespace korvidex {

// The operations of the edit mode on the object, the pixels inside the select box. Each
// starts with the select frame drawn and the area under it in the ScreenSnapshot block, and
// leaves them so again (enlarge leaves both untouched; copy and shift leave the frame to the
// edit loop, which draws it where the box ended).

// A quarter turn clockwise, block by block; the drawing cells under the blocks become blank.
void TurnObject(Editor& editor);
// Every non-blank screen cell the object touches becomes a user glyph (an equal one is
// reused) and its code enters the active drawing.
void InstallObject(Editor& editor);
// A double-size copy at (16, 72).
void EnlargeObject(Editor& editor);
// The object spread as dots from (16, 72), edited dot by dot, then folded back.
void MagnifyObject(Editor& editor);
// The object cleared to colour 0.
void EraseObject(Editor& editor);
// The object's image dragged by exclusive or with the cursor keys, until Esc. Copy leaves
// the object in place; shift takes it along.
void CopyObject(Editor& editor);
void ShiftObject(Editor& editor);

// The drag state, kept in the line flag that the character mode's keypad drawing shares.
inline constexpr int16_t kDragPlaced = 0;  // an exact image stands at the box and stays there
inline constexpr int16_t kDragLoose = 1;   // what stands at the box goes along when it moves

}  // namespace korvidex
