#include "startup/settings_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/dos_error.h"
#include "startup/number_text.h"

namespace korvidex {

namespace {

// The settings file is one short line; a longer file is read only this far.
constexpr size_t kMaxSettingsBytes = 64 * 1024;
// DOS marks the end of a text file with Ctrl-Z.
constexpr uint8_t kEndOfText = 26;
constexpr int kSettingsItems = 10;

// Splits a text file into comma-separated items as a sequential-file reader does: the end of
// a line also ends an item, blanks and line ends around an item are dropped, and an item
// that starts with a double quote runs to the closing quote and may hold commas (anything
// between the closing quote and the next separator is ignored).
class ItemReader {
 public:
  explicit ItemReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  // The next item; false when the file ends before another item starts.
  bool Next(std::string& item) {
    item.clear();
    SkipBlanks();
    if (AtEnd()) return false;
    if (Peek() == '"') {
      ++position_;
      while (!AtEnd() && Peek() != '"') item.push_back(static_cast<char>(bytes_[position_++]));
      while (!AtEnd() && !IsSeparator(Peek())) ++position_;
    } else {
      while (!AtEnd() && !IsSeparator(Peek())) item.push_back(static_cast<char>(bytes_[position_++]));
      const size_t last = item.find_last_not_of(' ');
      item.erase(last == std::string::npos ? 0 : last + 1);
    }
    SkipSeparator();
    return true;
  }

 private:
  static bool IsSeparator(uint8_t ch) { return ch == ',' || ch == '\r' || ch == '\n'; }
  bool AtEnd() const { return position_ >= bytes_.size() || bytes_[position_] == kEndOfText; }
  uint8_t Peek() const { return bytes_[position_]; }
  // Blanks before an item are dropped, and so are line ends between items.
  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n')) ++position_;
  }
  // A line end needs no skipping here: the next item's leading blanks take it.
  void SkipSeparator() {
    if (!AtEnd() && Peek() == ',') ++position_;
  }

  const std::vector<uint8_t>& bytes_;
  size_t position_ = 0;
};

}  // namespace

std::string FormatSettingsLine(const Settings& settings) {
  std::string line = "\"" + settings.printer_port + "\"";
  const std::array<int16_t, 8> numbers{settings.feed24_command,    settings.feed24_amount,
                                       settings.feed_fine_command, settings.feed11_amount,
                                       settings.feed5_amount,      settings.graphics_command,
                                       settings.graphics_count_low, settings.graphics_count_high};
  for (const int16_t number : numbers) line += "," + std::to_string(number);
  line += ",\"" + settings.monitor_type + "\"\r\n";
  return line;
}

void WriteSettingsFile(const Drives& drives, const std::string& dos_name, const Settings& settings) {
  drives.WriteTextFile(dos_name, FormatSettingsLine(settings));
}

Settings ReadSettingsFile(const Drives& drives, const std::string& dos_name) {
  const std::vector<uint8_t> bytes = drives.ReadFile(dos_name, kMaxSettingsBytes);
  ItemReader reader(bytes);
  std::array<std::string, kSettingsItems> items;
  for (std::string& item : items) {
    if (!reader.Next(item)) throw DosError{dos_code::kInputPastEnd};
  }
  Settings settings;
  settings.printer_port = items[0];
  settings.feed24_command = ReadNumber(items[1]);
  settings.feed24_amount = ReadNumber(items[2]);
  settings.feed_fine_command = ReadNumber(items[3]);
  settings.feed11_amount = ReadNumber(items[4]);
  settings.feed5_amount = ReadNumber(items[5]);
  settings.graphics_command = ReadNumber(items[6]);
  settings.graphics_count_low = ReadNumber(items[7]);
  settings.graphics_count_high = ReadNumber(items[8]);
  settings.monitor_type = items[9];
  return settings;
}

std::string SettingsFileName(const Editor& editor) { return DataFileName(editor, "KRV-PRN.CDE"); }

}  // namespace korvidex
