// PNG files in the web build. Palette pictures (page pictures of print jobs, screens, the
// page's icons) are written by the program's own PNG writer (image_output.cpp), which takes
// its compression from here: the zlib the module is given as Module.korvidexZlib (the page's
// zip library, which the page loads before it asks for a picture; node's zlib for the build
// tools), or, without one, zlib's stored blocks. A picture of more than 256 colours goes
// through the browser's PNG encoder, on a canvas.

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/image_output.h"

namespace korvidex {
namespace {

// Compresses `size` bytes at `data` with the page's zlib into memory the caller frees; its
// size, or -1 where the page has no zlib.
EM_JS(int, PageZlib, (const uint8_t* data, int size, uint8_t** out), {
  if (typeof Module.korvidexZlib !== "function") return -1;
  const packed = Module.korvidexZlib(HEAPU8.slice(data, data + size));
  const pointer = _malloc(packed.length);
  HEAPU8.set(packed, pointer);
  HEAPU32[out >> 2] = pointer;
  return packed.length;
});

// zlib's stream of stored blocks: valid, uncompressed.
std::vector<uint8_t> StoredZlib(std::span<const uint8_t> data) {
  constexpr size_t kBlock = 65535;
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t length = std::min(kBlock, data.size() - at);
    const bool last = at + length == data.size();
    out.insert(out.end(), {static_cast<uint8_t>(last ? 1 : 0), static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                           static_cast<uint8_t>(~length), static_cast<uint8_t>(~length >> 8)});
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < data.size());
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  const uint32_t adler = (b << 16) | a;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(adler >> shift));
  return out;
}

// Returns 0 when written, else 1 (no canvas) or 2 (the file could not be written).
EM_JS(int, EncodePngFile, (const char* path, int width, int height, const unsigned char* rgb), {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (!context) return 1;
  const image = context.createImageData(width, height);
  const pixels = image.data;
  for (let i = 0, j = 0; i < width * height; ++i, j += 3) {
    pixels[4 * i] = HEAPU8[rgb + j];
    pixels[4 * i + 1] = HEAPU8[rgb + j + 1];
    pixels[4 * i + 2] = HEAPU8[rgb + j + 2];
    pixels[4 * i + 3] = 255;
  }
  context.putImageData(image, 0, 0);
  const text = atob(canvas.toDataURL("image/png").split(",")[1]);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  try {
    FS.writeFile(UTF8ToString(path), bytes);
  } catch (failure) {
    return 2;
  }
  return 0;
});

}  // namespace

bool CompressPicture(std::span<const uint8_t> data, std::vector<uint8_t>& compressed) {
  uint8_t* packed = nullptr;
  const int size = PageZlib(data.data(), static_cast<int>(data.size()), &packed);
  if (size < 0) {
    compressed = StoredZlib(data);
    return true;
  }
  compressed.assign(packed, packed + size);
  std::free(packed);
  return true;
}

uint32_t Crc32(std::span<const uint8_t> data) {
  static const std::array<uint32_t, 256> kTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < table.size(); ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    return table;
  }();
  uint32_t crc = 0xFFFFFFFFU;
  for (const uint8_t byte : data) crc = kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFU;
}

bool WriteRgbPng(const std::string& path, int width, int height, const unsigned char* rgb, std::string& error) {
  if (width <= 0 || height <= 0 || rgb == nullptr) {
    error = "empty image";
    return false;
  }
  switch (EncodePngFile(path.c_str(), width, height, rgb)) {
    case 0:
      return true;
    case 1:
      error = "the browser cannot make a picture";
      return false;
    default:
      error = "cannot write the file";
      return false;
  }
}

}  // namespace korvidex
