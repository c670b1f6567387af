#pragma once

#include "editor/resume.h"

namespace korvidex {

struct Editor;

Resume PrintDrawing(Editor& editor);  // F8

}  // namespace korvidex
