#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvidex {

// One entry of a directory listing.
struct DirectoryEntry {
  std::string name;       // base name, upper case, at most 8 characters
  std::string extension;  // without the dot, at most 3 characters
  bool is_directory = false;
};

// Test hook: makes the next file operations fail as a broken disk would.
struct DriveFaults {
  int fail_writes_with = 0;  // e.g. 61 (disk full), 70 (write-protected), 71 (not ready)
  int fail_reads_with = 0;
};

// Drives A to D mapped onto host folders. A DOS name "X:NAME.EXT" is resolved inside drive
// X's folder only: it is checked as an 8.3 name (no separators, wildcards or device names),
// looked up without regard to case, and created in upper case. Failures throw DosError with
// the program's codes: 53 missing file, 54 not a memory image, 61 disk full, 62 read past
// the end, 64 bad name, 70 read-only, 71 drive not mapped or folder missing.
class Drives {
 public:
  void Map(char letter, std::filesystem::path folder);
  bool IsMapped(char letter) const;
  const std::filesystem::path& Folder(char letter) const;

  // The host path of an existing file (case-insensitive match) or, when none exists, of
  // the upper-case name a new file gets. Throws 64 or 71.
  std::filesystem::path Resolve(std::string_view dos_name) const;

  // Whole-file reads, at most `max_bytes` (a longer file reads as its first `max_bytes`).
  std::vector<uint8_t> ReadFile(std::string_view dos_name, size_t max_bytes = 1 << 20) const;
  // Creates or replaces the file. The bytes go to a temporary file in the drive folder that
  // replaces the old file only when complete, so a failed write leaves the old file intact.
  void WriteFile(std::string_view dos_name, std::span<const uint8_t> bytes) const;
  void WriteTextFile(std::string_view dos_name, std::string_view text) const;

  // Files of the drive whose names match an 8.3 pattern ("*.*" when empty), sorted.
  std::vector<DirectoryEntry> List(char letter, std::string_view pattern) const;
  uint64_t FreeBytes(char letter) const;

  DriveFaults faults;

 private:
  std::array<std::filesystem::path, 4> folders_{};
};

// Checks a DOS file name (without drive) as an 8.3 name; returns false for anything that
// could reach outside the drive folder or name a device.
bool IsValidDosName(std::string_view name);

}  // namespace korvidex
