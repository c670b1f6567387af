#pragma once

#include <string_view>

namespace korvidex {

// The name a main-set glyph has in its glyph source ("capacitor", "wire-h"), for the set
// that the start-up answer `main_set_letter` loads: "E" the electronics set, "G" the general
// one. Empty for a code the source does not name and for any other set.
std::string_view MainGlyphName(std::string_view main_set_letter, int code);

}  // namespace korvidex
