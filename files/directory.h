#pragma once

#include "editor/editor.h"

namespace korvidex {

Resume ShowDirectory(Editor& editor);  // F2: directory screen and four-file set menu

}  // namespace korvidex
