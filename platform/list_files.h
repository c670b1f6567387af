#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine.h"

namespace korvidex {

// Writes a directory listing on the text screen from the text position: the drive's current
// directory ("A:\"), the matching entries, then the free space and "Bytes free". Entries of
// 18 columns (name, extension, "<DIR> " or blanks) follow each other on a line while they fit
// the screen width. A pattern ending in ":" lists every file. Throws DosError 53 when
// nothing matches (and 64/71 as for files); nothing is written when it throws.
void ListFiles(Machine& machine, std::string_view pattern);

// What the title screen reports as free memory. The figures are those of the emulated PC,
// not of the host, so that the title screen looks the same on every machine.
struct FreeMemoryReport {
  int64_t near_bytes;  // free in the 64 KiB segment for text data
  int64_t far_bytes;   // free in conventional memory once the large tables are allocated
};
FreeMemoryReport FreeMemory();

}  // namespace korvidex
