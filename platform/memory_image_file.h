#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/drives.h"

namespace korvidex {

// Loads a memory-image file into `target` from its first byte on. Throws DosError: 53, 64,
// 71 as for any file; 54 for a wrong first byte, a short file or a length beyond the target
// (what was read before a short end stays in the target). `copied`, when given, is set to
// how many bytes went into the target, also when it throws.
void LoadMemoryImage(const Drives& drives, std::string_view dos_name, std::span<uint16_t> target,
                     size_t* copied = nullptr);
// Creates or replaces the file with the header and the first n bytes of `source` (n at most
// 65535 and at most the source's bytes). A failed save leaves any old file as it was.
void SaveMemoryImage(const Drives& drives, std::string_view dos_name, std::span<const uint16_t> source, size_t n);

}  // namespace korvidex
