#pragma once

#include "editor/editor.h"

namespace korvidex {

// The character-mode command loop, from its top. Runs keys until one leads to a command
// that lives above the editor (help, files, printing, bitmap mode) or to a full redraw,
// and returns where control goes next.
Resume CommandLoop(Editor& editor);

}  // namespace korvidex
