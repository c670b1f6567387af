#include "platform/text_items.h"

namespace korvidex {

namespace {
constexpr uint8_t kEndOfText = 26;
}  // namespace

bool TextItemReader::AtEnd() const { return position_ >= bytes_.size() || bytes_[position_] == kEndOfText; }

bool TextItemReader::Next(std::string& item) {
  item.clear();
  // Blanks before an item are dropped, and so are line ends between items.
  while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n')) ++position_;
  if (AtEnd()) return false;
  if (Peek() == '"') {
    ++position_;
    while (!AtEnd() && Peek() != '"') item.push_back(static_cast<char>(bytes_[position_++]));
    while (!AtEnd() && !IsSeparator(Peek())) ++position_;
  } else {
    while (!AtEnd() && !IsSeparator(Peek())) item.push_back(static_cast<char>(bytes_[position_++]));
    const size_t last = item.find_last_not_of(" \t");
    item.erase(last == std::string::npos ? 0 : last + 1);
  }
  // A line end needs no skipping here: the next item's leading blanks take it.
  if (!AtEnd() && Peek() == ',') ++position_;
  return true;
}

}  // namespace korvidex
