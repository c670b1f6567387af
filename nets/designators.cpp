/*
 * Classifies single words of a drawing's text by shape alone: leading capitals, then digits, then
 * whatever is left. IsDesignatorWord checks the shape and hands the leading letters to NamesKind,
 * which weighs them against the constant tables; the value test and the ordering need no tables.
 * One word can pass as both designator and value ("R100" does for prefix R), so a caller has to
 * settle which reading goes first.
 */
#include "nets/designators.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace korvidex {

namespace {

// Plain range tests stay within ASCII whatever the locale, and a negative char is simply refused.
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The letters that designators of a kind of part may start with besides its own prefix:
// a relay's contact is K1, a zener Z1, a transformer's coils T1. Pads ("?") take any.
struct OtherDesignators {
  std::string_view prefix;
  std::array<std::string_view, 4> letters;
};
constexpr OtherDesignators kOtherDesignators[] = {
    {"R", {"RV", "VR"}},        {"C", {"VC"}},        {"L", {"T", "TR", "FB"}}, {"D", {"Z", "ZD", "LED", "BR"}},
    {"Q", {"T", "TR"}},         {"U", {"IC"}},        {"K", {"RL"}},           {"S", {"SW", "K", "RL", "CB"}},
    {"F", {"CB"}},              {"B", {"BT"}},        {"X", {"Y", "J", "P"}},  {"LP", {"H"}},
    {"V", {"B", "BT"}},         {"LS", {"BZ"}},       {"BZ", {"LS"}},          {"FB", {"L"}},
    {"J", {"JP"}},              {"AE", {"ANT"}},      {"MK", {"M"}}};
constexpr std::string_view kPadDesignators[] = {"R",  "RV", "C",  "L",  "T",  "D",  "Z",  "Q", "U",  "IC",
                                                "K",  "S",  "SW", "F",  "B",  "BT", "X",  "Y", "J",  "P",
                                                "LP", "M",  "V",  "I",  "LS", "MK", "AE", "BR", "BZ", "FB"};

// Whether designators starting with `letters` name parts of `prefix`, and whether as their
// own prefix (`own`).
bool NamesKind(std::string_view letters, std::string_view prefix, bool& own) {
  own = letters.starts_with(prefix) && prefix != "?";
  if (letters == prefix) return true;
  if (prefix == "?") {
    own = std::find(std::begin(kPadDesignators), std::end(kPadDesignators), letters) != std::end(kPadDesignators);
    return own;
  }
  for (const OtherDesignators& other : kOtherDesignators) {
    // The first row with this prefix decides, so further letters belong in that row; a second row
    // for the same prefix would not be reached.
    if (other.prefix != prefix) continue;
    return std::find(other.letters.begin(), other.letters.end(), letters) != other.letters.end() ||
           letters.starts_with(prefix);
  }
  return letters.starts_with(prefix);
}

}  // namespace

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c); });
}

// Read `own` only after a true result: the early refusals leave it unwritten, and the all-letters
// case sets it even when it refuses.
bool IsDesignatorWord(std::string_view word, std::string_view prefix, bool& own) {
  if (word.size() > 6) return false;
  size_t letters = 0;
  while (letters < word.size() && IsUpper(word[letters])) ++letters;
  if (letters == 0) return false;
  if (letters == word.size()) {
    own = true;
    return prefix != "?" && word.starts_with(prefix) && word.size() <= 3;
  }
  size_t digits = letters;
  while (digits < word.size() && IsDigit(word[digits])) ++digits;
  if (digits == letters || digits - letters > 3) return false;
  // At most one capital may follow the digits. In "Q3A" `digits` is 2 and the size 3, so the A
  // passes; "Q3AB" is refused.
  if (digits + 1 < word.size() || (digits < word.size() && !IsUpper(word[digits]))) return false;
  return NamesKind(word.substr(0, letters), prefix, own);
}

bool IsValueWord(std::string_view word) {
  if (word.empty()) return false;
  // A bare number of one or two digits is a pin's number; a type number has more ("4060").
  if (IsDigits(word)) return word.size() > 2;
  if (IsDigit(word[0])) return true;
  size_t letters = 0;
  while (letters < word.size() && IsUpper(word[letters])) ++letters;
  size_t digits = letters;
  while (digits < word.size() && IsDigit(word[digits])) ++digits;
  // What follows the digits is not looked at: "BC547B" passes with two letters and three digits,
  // while "R10" fails with only two digits.
  return letters >= 1 && letters <= 4 && digits - letters >= 3;
}

bool NaturalLess(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      size_t end_a = i, end_b = j;
      while (end_a < a.size() && IsDigit(a[end_a])) ++end_a;
      while (end_b < b.size() && IsDigit(b[end_b])) ++end_b;
      const std::string_view number_a = a.substr(i, end_a - i), number_b = b.substr(j, end_b - j);
      // Without leading zeros the longer run is the larger number, so "R2" precedes "R10" because
      // 1 < 2. Runs of equal length compare as text, and since nothing is converted, no length can
      // overflow.
      if (number_a.size() != number_b.size()) return number_a.size() < number_b.size();
      if (number_a != number_b) return number_a < number_b;
      i = end_a;
      j = end_b;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  // One word has run out, so the one with less left goes first ("R1" before "R1A"). Equal words
  // give false, as a strict ordering for std::sort requires.
  return a.size() - i < b.size() - j;
}

}  // namespace korvidex
