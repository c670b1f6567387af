#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace korvidex {

// Splits a text file into comma-separated items as a sequential-file reader does: the end
// of a line also ends an item, blanks and line ends around an item are dropped, and an item
// that starts with a double quote runs to the closing quote and may hold commas (anything
// between the closing quote and the next separator is ignored). Ctrl-Z ends the file, as
// DOS marks the end of a text file with it. The settings file and the set file use it.
class TextItemReader {
 public:
  explicit TextItemReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // The next item; false when the file ends before another item starts.
  bool Next(std::string& item);

 private:
  static bool IsSeparator(uint8_t ch) { return ch == ',' || ch == '\r' || ch == '\n'; }
  bool AtEnd() const;
  uint8_t Peek() const { return bytes_[position_]; }

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

}  // namespace korvidex
