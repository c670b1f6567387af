#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "editor/editor.h"

namespace korvidex {

Resume SaveDrawing(Editor& editor);  // F9
Resume LoadDrawing(Editor& editor);  // F3

// DriveLetter + ":KRV-ART." + the drawing name.
std::string DrawingFileName(const Editor& editor, std::string_view drawing_name);
// The data bytes of a drawing file: columns 0..130 of a large drawing, 0..99 of a small one.
size_t DrawingFileBytes(int column_limit);
// Reads a drawing file into drawing `drawing` from its cell (row 0, column 0); the file's
// length field decides how far. A file longer than one drawing is refused with 54 before
// anything is written. Throws DosError.
void LoadDrawingFile(Editor& editor, int drawing, const std::string& dos_name);

}  // namespace korvidex
