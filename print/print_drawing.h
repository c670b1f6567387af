#pragma once

#include "editor/editor.h"

namespace korvidex {

Resume PrintDrawing(Editor& editor);  // F8

}  // namespace korvidex
