#pragma once

#include <string>

#include "editor/settings.h"
#include "platform/drives.h"

namespace korvidex {

struct Editor;

// The settings file's one line: "LPT1",74,24,74,11,5,76,192,3,"M" and CR LF.
std::string FormatSettingsLine(const Settings& settings);
void WriteSettingsFile(const Drives& drives, const std::string& dos_name, const Settings& settings);
// Reads the items back; throws DosError (53 missing, 62 ends early, ...).
Settings ReadSettingsFile(const Drives& drives, const std::string& dos_name);
// Only the printer items (the port and the eight numbers) over `current`: the monitor type
// that follows them is not read, so a file that ends after the eighth number serves.
Settings ReadPrinterSettings(const Drives& drives, const std::string& dos_name, const Settings& current);

// DriveLetter + ":KRV-PRN.CDE".
std::string SettingsFileName(const Editor& editor);

}  // namespace korvidex
