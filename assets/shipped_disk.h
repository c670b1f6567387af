#pragma once

#include <cstdint>
#include <span>

namespace korvidex {

// The files a new drive A receives: both main character files, both user character files,
// the settings file with the default answers, the sample drawings and their set file. They
// are compiled from the text sources in assets/ and built into the program.
struct ShippedFile {
  const char* name;  // DOS name without drive, e.g. "KRV-CHR.DAE"
  std::span<const uint8_t> bytes;
};

std::span<const ShippedFile> ShippedFiles();

}  // namespace korvidex
