// The drawing-set file as it may lie on a disk: four names are read, or the read fails with
// code 62 when the file ends first. The names then become drawing-file names, so each one
// must resolve inside the drive's folder or be refused as a bad name.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/dos_error.h"
#include "editor/editor.h"
#include "files/directory.h"
#include "files/drawing_files.h"
#include "fuzz_support.h"
#include "platform/headless_host.h"
#include "platform/machine.h"

namespace {

using korvidex::fuzz::Expect;

// One editor for the whole run: building its tables for every input would slow the search.
korvidex::Editor& TheEditor() {
  static korvidex::HeadlessHost host;
  static korvidex::Machine machine(host);
  static auto* editor = new korvidex::Editor(machine);
  return *editor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvidex::SetNames names;
  try {
    names = korvidex::ParseSetFile(std::span<const uint8_t>(data, size));
  } catch (const korvidex::DosError& failure) {
    Expect(failure.code == korvidex::dos_code::kInputPastEnd, "a set file fails only by ending early (62)");
    return 0;
  }

  bool quotable = true;
  for (const std::string& name : names) quotable = quotable && name.find('"') == std::string::npos;
  if (quotable) {
    const std::string line = korvidex::FormatSetLine(names);
    const std::vector<uint8_t> bytes(line.begin(), line.end());
    Expect(korvidex::ParseSetFile(bytes) == names, "a written set line reads back as the same names");
  }

  korvidex::fuzz::FuzzDrive& drive = korvidex::fuzz::FuzzDrive::Get();
  for (const std::string& name : names) {
    const std::string dos_name = korvidex::DrawingFileName(TheEditor(), name);
    try {
      const std::filesystem::path path = drive.drives().Resolve(dos_name);
      Expect(path.parent_path() == drive.folder(), "a name from a set file stays inside the drive folder");
    } catch (const korvidex::DosError& failure) {
      Expect(failure.code == korvidex::dos_code::kBadFileName || failure.code == korvidex::dos_code::kDiskNotReady,
             "a name from a set file is refused as a bad name or a drive that is not there");
    }
  }
  return 0;
}
