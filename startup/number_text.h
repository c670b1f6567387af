#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvidex {

// The decimal number at the start of a text, as a 16-bit whole number: leading blanks are
// skipped, reading stops at the first character that cannot continue the number (an
// optional sign, digits, a fraction, an exponent), a fraction is rounded to the nearest whole
// number (halves to even) and a value beyond the 16-bit range is held at its end. A text
// that does not start with a number gives 0.
int16_t ReadNumber(std::string_view text);

// Characters `first`..`first + count - 1` (counted from 1) of an answer, as far as the
// answer reaches; empty when it is shorter.
std::string_view FixedPiece(std::string_view answer, size_t first, size_t count);

}  // namespace korvidex
