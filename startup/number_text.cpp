#include "startup/number_text.h"

#include <cerrno>
#include <cmath>
#include <limits>
#include <string>
#include <cstdlib>

namespace korvidex {

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Length of the run of digits at `position`.
size_t DigitsAt(std::string_view text, size_t position) {
  size_t end = position;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - position;
}

}  // namespace

int16_t ReadNumber(std::string_view text) {
  size_t position = 0;
  while (position < text.size() && (text[position] == ' ' || text[position] == '\t')) ++position;

  // Collects the number's own characters in the form strtod reads.
  std::string number;
  if (position < text.size() && (text[position] == '-' || text[position] == '+')) {
    if (text[position] == '-') number.push_back('-');
    ++position;
  }
  size_t digits = DigitsAt(text, position);
  number.append(text.substr(position, digits));
  position += digits;
  size_t mantissa_digits = digits;
  if (position < text.size() && text[position] == '.') {
    digits = DigitsAt(text, position + 1);
    number.push_back('.');
    number.append(text.substr(position + 1, digits));
    position += 1 + digits;
    mantissa_digits += digits;
  }
  if (mantissa_digits == 0) return 0;
  bool tiny_exponent = false;
  if (position < text.size() && (text[position] == 'E' || text[position] == 'e' || text[position] == 'D' ||
                                 text[position] == 'd')) {
    size_t exponent_start = position + 1;
    std::string sign;
    if (exponent_start < text.size() && (text[exponent_start] == '-' || text[exponent_start] == '+')) {
      sign = text[exponent_start] == '-' ? "-" : "";
      ++exponent_start;
    }
    digits = DigitsAt(text, exponent_start);
    if (digits > 0) {
      number += "e" + sign + std::string(text.substr(exponent_start, digits));
      tiny_exponent = !sign.empty();
    }
  }

  // strtod rather than from_chars: the web edition's library has no from_chars for double.
  // The text is digits, one point and an exponent only, read the same in every locale the
  // program runs in (it never sets one).
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(number.c_str(), &end);
  if (end == number.c_str()) return 0;
  if (errno == ERANGE) {
    if (tiny_exponent) return 0;
    value = number.front() == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  // nearbyint rounds halves to even in the default rounding mode.
  const double rounded = std::nearbyint(value);
  if (rounded <= std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  if (rounded >= std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(rounded);
}

std::string_view FixedPiece(std::string_view answer, size_t first, size_t count) {
  if (first < 1 || first > answer.size()) return {};
  return answer.substr(first - 1, count);
}

}  // namespace korvidex
