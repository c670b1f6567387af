#pragma once

#include "editor/editor.h"

namespace korvidex {

Resume SaveDrawing(Editor& editor);  // F9
Resume LoadDrawing(Editor& editor);  // F3

}  // namespace korvidex
