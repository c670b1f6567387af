#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvidex {

// Memory-image files: byte 253, segment and offset words (written, never used), a length
// word n, then n data bytes. Character files, drawing files and the user set use it.
inline constexpr uint8_t kMemoryImageMark = 253;
inline constexpr size_t kMemoryImageHeaderBytes = 7;
inline constexpr size_t kMemoryImageMaxBytes = 65535;
// The segment and offset written into new files; any value is valid, these are fixed so
// that files are reproducible.
inline constexpr uint16_t kImageSegment = 0x1000;
inline constexpr uint16_t kImageOffset = 0x0000;

// The header and the first n bytes of `source` (word k gives bytes 2k and 2k + 1, low first).
std::vector<uint8_t> BuildMemoryImage(std::span<const uint16_t> source, size_t n);

// What reading a memory image found: the image, or no image (a wrong mark, a file that ends
// before its header and the announced bytes, an announced length beyond the target).
enum class [[nodiscard]] MemoryImageResult : uint8_t { Done, NotAMemoryImage };

// The error code of a refused image: 54, "bad file mode" (0 for Done).
int ErrorCode(MemoryImageResult result);

// Copies the data bytes of a file's contents into `target` from its first byte on, whatever
// the host's byte order. Nothing is written past the target. Bytes read before a short end
// stay in the target; bytes beyond the announced length keep their values. `copied`, when
// given, is set to how many bytes went into the target.
[[nodiscard]] MemoryImageResult ParseMemoryImage(std::span<const uint8_t> file, std::span<uint16_t> target,
                                                 size_t* copied = nullptr);

}  // namespace korvidex
