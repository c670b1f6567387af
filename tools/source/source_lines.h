/*
 * Cuts source text into numbered lines and supplies the small parsing steps for them. The pieces
 * are views into the caller's text, which must outlive them.
 */
#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "core/ascii.h"

namespace korvidex::source_text {

// One line of a source with its comment removed ("#" to the end; a "#" inside double
// quotes is text) and its number counted from 1.
struct SourceLine {
  int number = 0;
  std::string_view text;
};

// After an unclosed quote, a "#" stays text to the end of the line.
inline std::string_view StripComment(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

inline std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Comments and a "\r" stay in the text for StripComment and Trim to remove. A final newline adds
// no extra line.
inline std::vector<SourceLine> SplitLines(std::string_view text) {
  std::vector<SourceLine> lines;
  int number = 1;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    lines.push_back({number++, line});
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The whole word must be a number: "-5" passes, "12x", "+5" and overflow fail.
inline bool ParseInt(std::string_view word, int& value) {
  const char* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, value);
  return result.ec == std::errc{} && result.ptr == end;
}

}  // namespace korvidex::source_text
