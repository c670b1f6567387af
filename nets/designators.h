#pragma once

#include <string_view>

namespace korvidex {

// How the text of a drawing is read as designators, values and pin numbers.

// Whether `text` is a bare number ("16").
bool IsDigits(std::string_view text);

// Whether `word` is a designator of a part whose prefix is `prefix`: "R1", "LP12", "RV1",
// "Q3A", the part's own prefix with letters ("RC", "RE"), or a designator that fits its kind
// (K1 names a relay contact, Z1 a zener, T1 a pair of coils). `own` says whether it starts
// with the part's own prefix. Pads ("?") take any designator.
bool IsDesignatorWord(std::string_view word, std::string_view prefix, bool& own);

// "10K", "4K7", "1N", "12V", "4060"; a type number "NE555", "BC547B"; not a bare number of
// one or two digits, which numbers a pin.
bool IsValueWord(std::string_view word);

// Orders "R2" before "R10" and "1" before "10": digits compare as numbers.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace korvidex
