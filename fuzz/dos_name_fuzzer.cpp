// File names typed by the user: whatever the name, it resolves inside its drive's folder or
// is refused with a code; it never names a folder above the drive, a device or a link.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/dos_error.h"
#include "fuzz_support.h"
#include "platform/drives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using korvidex::fuzz::Expect;
  const korvidex::Drives& drives = korvidex::fuzz::FuzzDrive::Get().drives();
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  std::filesystem::path path;
  try {
    path = drives.Resolve(name);
  } catch (const korvidex::DosError& failure) {
    Expect(failure.code == korvidex::dos_code::kBadFileName || failure.code == korvidex::dos_code::kDiskNotReady,
           "a name is refused as bad (64) or on a drive that is not there (71)");
    return 0;
  }
  Expect(path.parent_path() == korvidex::fuzz::FuzzDrive::Get().folder(), "a name resolves inside drive A's folder");
  const std::string file = path.filename().string();
  Expect(!file.empty() && file != "." && file != "..", "a name is a file of the folder, not the folder itself");
  Expect(file.find('/') == std::string::npos && file.find('\0') == std::string::npos, "a name holds no separator");
  Expect(file.size() <= 12, "a name is an 8.3 name");
  return 0;
}
