#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace korvidex {

// The files a new drive A receives: both main character files, both user character files,
// the settings file with the default answers, the sample drawings and their set file. They
// are compiled from the text sources in assets/ and built into the program.
struct ShippedFile {
  const char* name;  // DOS name without drive, e.g. "KRV-CHR.DAE"
  std::span<const uint8_t> bytes;
};

std::span<const ShippedFile> ShippedFiles();

// The shipped file of that name (exact DOS name), or nullptr.
const ShippedFile* FindShippedFile(const char* name);

// Prepares drive A's folder on start: when `folder` does not exist it is created (with its
// parents) and given every shipped file. An existing folder is left exactly as it is, and a
// file that exists is never overwritten. Returns false with a reason when the folder or a
// file cannot be made.
bool InstallShippedDisk(const std::filesystem::path& folder, std::string& error);

}  // namespace korvidex
