#pragma once

#include <string>

#include "core/screen.h"

namespace korvidex::testing {

// The character a text cell shows, found by matching the 8 x 8 cell against the screen font
// (any non-zero pixel counts as ink); printable characters are tried first, so a blank cell
// reads as a space. A cell that shows no font character reads as '\0'.
inline char CellCharacter(const Screen& screen, int row, int column) {
  const auto& font = ScreenFont();
  const int left = 8 * (column - 1);
  const int top = 8 * (row - 1);
  auto matches = [&](int ch) {
    for (int line = 0; line < 8; ++line) {
      for (int x = 0; x < 8; ++x) {
        const bool ink = (font[ch * 8 + line] >> (7 - x) & 1) != 0;
        if (ink != (screen.Pixel(left + x, top + line) != 0)) return false;
      }
    }
    return true;
  };
  for (int ch = 32; ch < 127; ++ch) {
    if (matches(ch)) return static_cast<char>(ch);
  }
  for (int ch = 0; ch < 256; ++ch) {
    if ((ch < 32 || ch >= 127) && matches(ch)) return static_cast<char>(ch);
  }
  return '\0';
}

// The text from text row `row`, column `column` on, counted from 1 as PrintAt counts.
inline std::string ReadText(const Screen& screen, int row, int column, int length) {
  std::string text;
  for (int k = 0; k < length; ++k) text.push_back(CellCharacter(screen, row, column + k));
  return text;
}

}  // namespace korvidex::testing
