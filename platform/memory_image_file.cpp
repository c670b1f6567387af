#include "platform/memory_image_file.h"

#include "core/dos_error.h"
#include "core/memory_image.h"

namespace korvidex {

void LoadMemoryImage(const Drives& drives, std::string_view dos_name, std::span<uint16_t> target, size_t* copied) {
  if (copied != nullptr) *copied = 0;
  // Nothing beyond the largest image is ever needed, however long the host file is.
  const std::vector<uint8_t> file = drives.ReadFile(dos_name, kMemoryImageHeaderBytes + kMemoryImageMaxBytes);
  if (const MemoryImageResult result = ParseMemoryImage(file, target, copied); result != MemoryImageResult::Done) {
    throw DosError{ErrorCode(result)};
  }
}

void SaveMemoryImage(const Drives& drives, std::string_view dos_name, std::span<const uint16_t> source, size_t n) {
  drives.WriteFile(dos_name, BuildMemoryImage(source, n));
}

}  // namespace korvidex
