/*
 * Converts between word arrays and the bytes of a memory-image file, low byte first. Building cuts
 * the length to what the source and the header can hold. Parsing checks mark, header and announced
 * length before it touches the target, and reports missing data only after copying what there is.
 */
#include "core/memory_image.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/dos_error.h"

namespace korvidex {

std::vector<uint8_t> BuildMemoryImage(std::span<const uint16_t> source, size_t n) {
  // The length must fit the header's 16-bit field: asking for all 65536 bytes of a 32768-word set
  // gives 65535, without the last word's high byte.
  n = std::min({n, kMemoryImageMaxBytes, source.size() * 2});
  std::vector<uint8_t> file(kMemoryImageHeaderBytes + n);
  file[0] = kMemoryImageMark;
  file[1] = static_cast<uint8_t>(kImageSegment & 0xFF);
  file[2] = static_cast<uint8_t>(kImageSegment >> 8);
  file[3] = static_cast<uint8_t>(kImageOffset & 0xFF);
  file[4] = static_cast<uint8_t>(kImageOffset >> 8);
  file[5] = static_cast<uint8_t>(n & 0xFF);
  file[6] = static_cast<uint8_t>(n >> 8);
  for (size_t k = 0; k < n; ++k) {
    const uint16_t word = source[k / 2];
    file[kMemoryImageHeaderBytes + k] = static_cast<uint8_t>(k % 2 == 0 ? word & 0xFF : word >> 8);
  }
  return file;
}

int ErrorCode(MemoryImageResult result) {
  return result == MemoryImageResult::Done ? 0 : dos_code::kBadFileMode;
}

MemoryImageResult ParseMemoryImage(std::span<const uint8_t> file, std::span<uint16_t> target, size_t* copied) {
  if (copied != nullptr) *copied = 0;
  if (file.empty() || file[0] != kMemoryImageMark) return MemoryImageResult::NotAMemoryImage;
  if (file.size() < kMemoryImageHeaderBytes) return MemoryImageResult::NotAMemoryImage;
  const size_t n = static_cast<size_t>(file[5]) | static_cast<size_t>(file[6]) << 8;
  if (n > target.size() * 2) return MemoryImageResult::NotAMemoryImage;
  // If 100 bytes are announced and 60 follow the header, 60 are copied and the result is still
  // NotAMemoryImage.
  const size_t available = std::min(n, file.size() - kMemoryImageHeaderBytes);
  if (copied != nullptr) *copied = available;
  const uint8_t* data = file.data() + kMemoryImageHeaderBytes;
  if constexpr (std::endian::native == std::endian::little) {
    // Rounds down to whole words: of 5 bytes, 4 are copied here and the fifth is merged below.
    std::memcpy(target.data(), data, available / 2 * 2);
  } else {
    for (size_t k = 0; k < available / 2; ++k) target[k] = static_cast<uint16_t>(data[2 * k] | data[2 * k + 1] << 8);
  }
  // An odd count ends in a low byte: the word's high byte keeps what it held.
  if (available % 2 != 0) {
    uint16_t& word = target[available / 2];
    word = static_cast<uint16_t>((word & 0xFF00) | data[available - 1]);
  }
  return available < n ? MemoryImageResult::NotAMemoryImage : MemoryImageResult::Done;
}

}  // namespace korvidex
