#pragma once

#include "editor/editor.h"

namespace korvidex {

// The bitmap edit mode from its entry. Returns Resume::BitmapTop on Esc.
Resume EditLoop(Editor& editor);

}  // namespace korvidex
