#pragma once

#include "editor/editor.h"

namespace korvidex {

Resume ExitSequence(Editor& editor);  // F10

}  // namespace korvidex
