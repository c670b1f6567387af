// The settings file as it may lie on a disk: ten items are read back, or the read fails with
// code 62 when the file ends first. Settings that were read write out as a line that reads
// back to the same settings.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/dos_error.h"
#include "fuzz_support.h"
#include "startup/settings_file.h"

namespace {

using korvidex::fuzz::Expect;

// A text item written back between quotes reads as itself only when it holds no quote: the
// writer has no way to escape one.
bool Quotable(const std::string& item) { return item.find('"') == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const korvidex::Drives& drives = korvidex::fuzz::FuzzDrive::Get().drives();
  drives.WriteFile("KRV-PRN.CDE", std::span<const uint8_t>(data, size));

  korvidex::Settings settings;
  try {
    settings = korvidex::ReadSettingsFile(drives, "A:KRV-PRN.CDE");
  } catch (const korvidex::DosError& failure) {
    Expect(failure.code == korvidex::dos_code::kInputPastEnd, "a settings file fails only by ending early (62)");
    return 0;
  }
  if (!Quotable(settings.printer_port) || !Quotable(settings.monitor_type)) return 0;

  korvidex::WriteSettingsFile(drives, "A:KRV-PRN.CDE", settings);
  korvidex::Settings again;
  try {
    again = korvidex::ReadSettingsFile(drives, "A:KRV-PRN.CDE");
  } catch (const korvidex::DosError&) {
    Expect(false, "a written settings file reads back");
  }
  Expect(again == settings, "written settings read back unchanged");
  return 0;
}
