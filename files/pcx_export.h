#pragma once

#include <cstdint>
#include <vector>

#include "core/screen.h"
#include "editor/editor.h"

namespace korvidex {

Resume ExportScreenPcx(Editor& editor);  // Alt-F9
// The whole PCX file of a 320 x 200 screen: header record, encoded rows, space filler.
std::vector<uint8_t> EncodePcx(const Screen& screen);

}  // namespace korvidex
