#pragma once

#include <string_view>

#include "platform/key_translator.h"

namespace korvidex {

// The place of a browser key, from its KeyboardEvent `code` ("KeyA", "ShiftRight",
// "Numpad6") and `location` (3 for the keypad). Keys the PC had no place for are None.
PcKey PcKeyOfCode(std::string_view code, unsigned long location);

}  // namespace korvidex
