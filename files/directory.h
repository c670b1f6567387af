#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "editor/editor.h"

namespace korvidex {

inline constexpr int kSetNames = 4;
using SetNames = std::array<std::string, kSetNames>;

Resume ShowDirectory(Editor& editor);  // F2: directory screen and four-file set menu
// The menu on the directory screen: return, load the set, or enter four new names first.
void DrawingSetMenu(Editor& editor);

// The four names typed at the names prompt: characters 1..3, 5..7, 9..11 and 13..15, in
// lower case; the characters between are separators. A short text gives short names.
SetNames SplitSetNames(std::string_view typed);
// The set file's line: the four names in double quotes, joined by commas, then CR LF.
std::string FormatSetLine(const SetNames& names);
// The first four items of a set file; 62 when it holds fewer.
SetNames ParseSetFile(std::span<const uint8_t> bytes);

}  // namespace korvidex
