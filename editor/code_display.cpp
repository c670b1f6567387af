/*
 * Formats a number into four right-aligned characters and prints them at a fixed place on the
 * screen.
 */
#include "editor/code_display.h"

#include <string_view>

namespace korvidex {

namespace {

constexpr int kCodeDisplayTextRow = 25;     // cell row 24
constexpr int kCodeDisplayTextColumn = 37;  // cell column 36

}  // namespace

std::array<char, 4> CodeDisplayText(int value) {
  std::array<char, 4> text{' ', ' ', ' ', ' '};
  if (value < -999 || value > 9999) return {'*', '*', '*', '*'};
  const bool negative = value < 0;
  int rest = negative ? -value : value;
  int place = 3;
  // Digits go in from the right: -45 puts 5 at place 3 and 4 at place 2, then the sign at place 1.
  // The do loop gives 0 its one digit.
  do {
    text[static_cast<size_t>(place--)] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest > 0);
  if (negative) text[static_cast<size_t>(place)] = '-';
  return text;
}

void ShowCodeDisplay(Editor& editor, int value) {
  const std::array<char, 4> text = CodeDisplayText(value);
  editor.screen().PrintAt(kCodeDisplayTextRow, kCodeDisplayTextColumn, std::string_view(text.data(), text.size()),
                          Newline::No);
}

}  // namespace korvidex
