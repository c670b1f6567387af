#pragma once

#include <cstdint>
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


}  // namespace korvidex
