#pragma once

#include "editor/editor.h"

namespace korvidex {

// The handler that the function-key routing designates before F2 to F10: it guards the
// directory screen and the file, print and exit commands until they designate their own.
// Shows the failure in a fresh message box, then rebuilds the editor screen.
Resume DirectoryErrorHandler(Editor& editor, int code);

// Designates DirectoryErrorHandler.
void DesignateDirectoryHandler(Editor& editor);

}  // namespace korvidex
