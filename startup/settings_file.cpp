/*
 * Writes the settings as one line of comma-separated items and reads them back. Both readers share
 * ReadPrinterItems for the first nine items: ReadSettingsFile then also demands the monitor type,
 * while ReadPrinterSettings stops there and keeps the current one. The order of the items is the
 * only link between a value and its field, so the writer and the reader must change together.
 */
#include "startup/settings_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/dos_error.h"
#include "editor/editor.h"
#include "platform/text_items.h"
#include "startup/number_text.h"

namespace korvidex {

namespace {

// The settings file is one short line; a longer file is read only this far.
constexpr size_t kMaxSettingsBytes = 64 * 1024;
// The port, eight numbers and the monitor type.
constexpr int kSettingsItems = 10;

}  // namespace

std::string FormatSettingsLine(const Settings& settings) {
  std::string line = "\"" + settings.printer_port + "\"";
  const std::array<int16_t, 8> numbers{settings.feed24_command,    settings.feed24_amount,
                                       settings.feed_fine_command, settings.feed11_amount,
                                       settings.feed5_amount,      settings.graphics_command,
                                       settings.graphics_count_low, settings.graphics_count_high};
  // Numbers are written without quotes or leading zeros, so an answer of "05" in the dialog comes
  // out as 5.
  for (const int16_t number : numbers) line += "," + std::to_string(number);
  line += ",\"" + settings.monitor_type + "\"\r\n";
  return line;
}

void WriteSettingsFile(const Drives& drives, const std::string& dos_name, const Settings& settings) {
  drives.WriteTextFile(dos_name, FormatSettingsLine(settings));
}

namespace {

// The port and the eight numbers, the first nine items of the file.
void ReadPrinterItems(TextItemReader& reader, Settings& settings) {
  // The nine items are gathered before a field is set, so a file that ends early throws with
  // `settings` unchanged.
  std::array<std::string, kSettingsItems - 1> items;
  for (std::string& item : items) {
    if (!reader.Next(item)) throw DosError{dos_code::kInputPastEnd};
  }
  settings.printer_port = items[0];
  // An item that is no number does not throw: ReadNumber gives 0 for it, and holds a value such as
  // 40000 at 32767.
  settings.feed24_command = ReadNumber(items[1]);
  settings.feed24_amount = ReadNumber(items[2]);
  settings.feed_fine_command = ReadNumber(items[3]);
  settings.feed11_amount = ReadNumber(items[4]);
  settings.feed5_amount = ReadNumber(items[5]);
  settings.graphics_command = ReadNumber(items[6]);
  settings.graphics_count_low = ReadNumber(items[7]);
  settings.graphics_count_high = ReadNumber(items[8]);
}

}  // namespace

Settings ReadSettingsFile(const Drives& drives, const std::string& dos_name) {
  const std::vector<uint8_t> bytes = drives.ReadFile(dos_name, kMaxSettingsBytes);
  TextItemReader reader(bytes);
  Settings settings;
  ReadPrinterItems(reader, settings);
  // A file that ends after the ninth item fails here, though ReadPrinterSettings accepts it.
  if (!reader.Next(settings.monitor_type)) throw DosError{dos_code::kInputPastEnd};
  return settings;
}

Settings ReadPrinterSettings(const Drives& drives, const std::string& dos_name, const Settings& current) {
  const std::vector<uint8_t> bytes = drives.ReadFile(dos_name, kMaxSettingsBytes);
  TextItemReader reader(bytes);
  // Starting from `current` is what carries the monitor type over.
  Settings settings = current;
  ReadPrinterItems(reader, settings);
  return settings;
}

std::string SettingsFileName(const Editor& editor) { return DataFileName(editor, "KRV-PRN.CDE"); }

}  // namespace korvidex
