#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine.h"

namespace korvidex {

// Writes a directory listing on the text screen from the text position: the drive's current
// directory, the matching entries, then the free space and "Bytes free". A pattern ending in
// ":" lists every file. Throws DosError 53 when nothing matches (and 64/71 as for files).
void ListFiles(Machine& machine, std::string_view pattern);

struct FreeMemoryReport {
  int64_t near_bytes;
  int64_t far_bytes;
};
FreeMemoryReport FreeMemory();

}  // namespace korvidex
