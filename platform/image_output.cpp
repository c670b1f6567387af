#include "platform/image_output.h"

#ifndef __EMSCRIPTEN__
#include "platform/picture_libraries.h"
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/screen.h"
#include "platform/host_file.h"

namespace korvidex {
namespace {

// The sixteen colours of the colour graphics adapter, with brown for colour 6.
constexpr std::array<Rgb, 16> kCgaColours = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    const char a = (tail[i] >= 'A' && tail[i] <= 'Z') ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
    if (a != suffix[i]) return false;
  }
  return true;
}

// The attribute of pixel (x, y), read straight from video memory.
int Attribute(const Screen& screen, int x, int y) {
  const uint8_t byte = screen.Video()[static_cast<size_t>(y * kBytesPerRow + x * screen.BitsPerPixel() / 8)];
  if (screen.Mode() == ScreenMode::Graphics320) return (byte >> (6 - 2 * (x % 4))) & 3;
  return (byte >> (7 - x % 8)) & 1;
}

// Has `write` fill the file, which lands whole: until it is complete, the file that was
// there stays as it was.
template <typename Write>
bool WriteFile(const std::string& path, std::string& error, Write write) {
  HostFileWriter writer(path);
  if (writer.file() == nullptr) {
    error = std::string("cannot create the file: ") + std::strerror(writer.error());
    return false;
  }
  if (!write(writer.file())) {
    error = "cannot write the file";
    return false;
  }
  if (const int failure = writer.Commit(); failure != 0) {
    error = std::string("cannot write the file: ") + std::strerror(failure);
    return false;
  }
  return true;
}

bool WritePgm(const Screen& screen, const std::string& path, std::string& error) {
  const int width = screen.Width();
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<size_t>(y * width + x)] = static_cast<unsigned char>(Attribute(screen, x, y));
    }
  }
  const int maxval = screen.Mode() == ScreenMode::Graphics320 ? 3 : 1;
  return WriteFile(path, error, [&](std::FILE* file) {
    return std::fprintf(file, "P5\n%d %d\n%d\n", width, kScreenHeight, maxval) > 0 &&
           std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
  });
}

}  // namespace

Rgb DisplayColour(int colour) { return kCgaColours[static_cast<size_t>(colour & 15)]; }

bool WriteScreenshot(const Screen& screen, const std::string& path, std::string& error) {
  if (EndsWithIgnoringCase(path, ".pgm")) return WritePgm(screen, path, error);
  if (!EndsWithIgnoringCase(path, ".png")) {
    error = "a screenshot is a .png or .pgm file";
    return false;
  }
  const int width = screen.Width();
  std::vector<uint8_t> attributes(static_cast<size_t>(width) * kScreenHeight);
  size_t at = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < width; ++x) attributes[at++] = static_cast<uint8_t>(Attribute(screen, x, y));
  }
  std::array<Rgb, 4> colours{};
  for (int attribute = 0; attribute < 4; ++attribute) colours[attribute] = DisplayColour(screen.PaletteColour(attribute));
  return WriteIndexedPng(path, width, kScreenHeight, attributes, colours, error);
}

#ifndef __EMSCRIPTEN__
// The web edition has no libpng: its WriteRgbPng is the browser's PNG encoder (web/).
bool WriteRgbPng(const std::string& path, int width, int height, const unsigned char* rgb, std::string& error) {
  if (width <= 0 || height <= 0 || rgb == nullptr) {
    error = "empty image";
    return false;
  }
  const PngLibrary* png = LoadPng(error);
  if (png == nullptr) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  return WriteFile(path, error, [&](std::FILE* file) {
    if (png->png_image_write_to_stdio(&image, file, 0, rgb, width * 3, nullptr) != 0) return true;
    png->png_image_free(&image);
    return false;
  });
}
#endif

#if defined(__EMSCRIPTEN__)
// The page's checksum; its CompressPicture is there too (platform/web_png_output.cpp).
uint32_t Crc32(std::span<const uint8_t> data);
#endif

#if defined(KORVIDEX_HAVE_LIBDEFLATE)

namespace {

// libdeflate's middle level: smaller files than zlib's best for these pictures, in a
// fraction of its time.
constexpr int kCompressionLevel = 6;
// Input that compresses by more than this is regular enough for zlib's best level.
constexpr size_t kRegularRatio = 64;

}  // namespace

bool CompressPicture(std::span<const uint8_t> data, std::vector<uint8_t>& compressed) {
  std::string error;
  const DeflateLibrary* deflate = LoadDeflate(error);
  if (deflate == nullptr) return false;
  libdeflate_compressor* compressor = deflate->libdeflate_alloc_compressor(kCompressionLevel);
  if (compressor == nullptr) return false;
  compressed.resize(deflate->libdeflate_zlib_compress_bound(compressor, data.size()));
  const size_t compressed_size =
      deflate->libdeflate_zlib_compress(compressor, data.data(), data.size(), compressed.data(), compressed.size());
  deflate->libdeflate_free_compressor(compressor);
  if (compressed_size == 0) return false;
  compressed.resize(compressed_size);
  // A picture of long exact repeats (a regular pattern printed over a page) shrinks
  // further under zlib's exhaustive search, which is quick on such input: try it too and
  // keep the smaller.
  const ZlibLibrary* zlib = compressed_size * kRegularRatio < data.size() ? LoadZlib(error) : nullptr;
  if (zlib != nullptr) {
    std::vector<uint8_t> exhaustive(zlib->compressBound(static_cast<uLong>(data.size())));
    auto exhaustive_size = static_cast<uLongf>(exhaustive.size());
    if (zlib->compress2(exhaustive.data(), &exhaustive_size, data.data(), static_cast<uLong>(data.size()),
                        Z_BEST_COMPRESSION) == Z_OK &&
        exhaustive_size < compressed.size()) {
      exhaustive.resize(exhaustive_size);
      compressed = std::move(exhaustive);
    }
  }
  compressed.shrink_to_fit();
  return true;
}

#elif !defined(__EMSCRIPTEN__)

bool CompressPicture(std::span<const uint8_t> data, std::vector<uint8_t>& compressed) {
  std::string error;
  const ZlibLibrary* zlib = LoadZlib(error);
  if (zlib == nullptr) return false;
  auto size = static_cast<uLongf>(zlib->compressBound(static_cast<uLong>(data.size())));
  compressed.resize(size);
  if (zlib->compress2(compressed.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK) {
    return false;
  }
  compressed.resize(size);
  return true;
}

#endif

namespace {

#if defined(KORVIDEX_HAVE_LIBDEFLATE)
// Called only once CompressPicture has loaded the library.
uint32_t Crc32(std::span<const uint8_t> data) {
  std::string error;
  return LoadDeflate(error)->libdeflate_crc32(0, data.data(), data.size());
}
#endif

#if defined(KORVIDEX_HAVE_LIBDEFLATE) || defined(__EMSCRIPTEN__)

void AppendBigEndian(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// A PNG chunk: length, type, data and the CRC of type and data.
void AppendChunk(std::vector<uint8_t>& file, const char (&type)[5], std::span<const uint8_t> data) {
  AppendBigEndian(file, static_cast<uint32_t>(data.size()));
  const size_t type_at = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), data.begin(), data.end());
  AppendBigEndian(file, Crc32(std::span<const uint8_t>(&file[type_at], 4 + data.size())));
}

// The file: signature, header, palette, the compressed scanlines, end.
bool EncodePalettePng(int width, int height, int bit_depth, std::span<const Rgb> palette,
                      std::span<const uint8_t> scanlines, std::vector<uint8_t>& file) {
  std::vector<uint8_t> compressed;
  if (!CompressPicture(scanlines, compressed)) return false;

  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  file.assign(std::begin(kSignature), std::end(kSignature));
  std::vector<uint8_t> header;
  AppendBigEndian(header, static_cast<uint32_t>(width));
  AppendBigEndian(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {static_cast<uint8_t>(bit_depth), 3, 0, 0, 0});  // palette, deflate, no filters, not interlaced
  AppendChunk(file, "IHDR", header);
  std::vector<uint8_t> colours;
  for (const Rgb& colour : palette) colours.insert(colours.end(), {colour.r, colour.g, colour.b});
  AppendChunk(file, "PLTE", colours);
  AppendChunk(file, "IDAT", compressed);
  AppendChunk(file, "IEND", {});
  return true;
}

#else

// How hard zlib looks for repeats: these pictures are mostly long runs of few colours, so
// its best level costs little and gives the smallest files.
constexpr int kCompressionLevel = 9;

// Writes scanlines through libpng. Only plain data lives in this frame, as a libpng error
// returns here by longjmp.
bool WritePaletteRows(std::FILE* file, int width, int height, int bit_depth, const png_color* palette, int colour_count,
                      png_bytepp rows, const PngLibrary& library) {
  png_structp png = library.png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = library.png_create_info_struct(png);
  // What png_jmpbuf does, through the loaded library.
  if (info == nullptr || setjmp(*library.png_set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf))) != 0) {
    library.png_destroy_write_struct(&png, &info);
    return false;
  }
  library.png_init_io(png, file);
  library.png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bit_depth,
                       PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  library.png_set_PLTE(png, info, palette, colour_count);
  library.png_set_compression_level(png, kCompressionLevel);
  library.png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  library.png_set_rows(png, info, rows);
  library.png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  library.png_destroy_write_struct(&png, &info);
  return true;
}

#endif

// The PNG of colour numbers below the palette's size, one byte a pixel, packed into as few
// bits a pixel as the palette needs, leftmost pixel in the top bits.
bool WritePalettePng(const std::string& path, int width, int height, const uint8_t* numbers,
                     std::span<const Rgb> palette, std::string& error) {
  const int colour_count = static_cast<int>(palette.size());
  const int bit_depth = colour_count <= 2 ? 1 : colour_count <= 4 ? 2 : colour_count <= 16 ? 4 : 8;
  const int per_byte = 8 / bit_depth;
  // Each scanline is its filter byte (0: none) and the packed pixels.
  const size_t row_bytes = (static_cast<size_t>(width) + static_cast<size_t>(per_byte) - 1) / static_cast<size_t>(per_byte);
  const size_t line_bytes = 1 + row_bytes;
  std::vector<uint8_t> scanlines(line_bytes * static_cast<size_t>(height), 0);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    uint8_t* row = &scanlines[y * line_bytes + 1];
    const uint8_t* pixel = numbers + y * static_cast<size_t>(width);
    if (bit_depth == 8) {
      std::copy(pixel, pixel + width, row);
      continue;
    }
    for (int x = 0, at = 0; x < width; x += per_byte, ++at) {
      unsigned byte = 0;
      for (int k = 0; k < per_byte; ++k) byte = (byte << bit_depth) | (x + k < width ? pixel[x + k] : 0U);
      row[at] = static_cast<uint8_t>(byte);
    }
  }

#if defined(KORVIDEX_HAVE_LIBDEFLATE) || defined(__EMSCRIPTEN__)
  std::vector<uint8_t> png;
  if (!EncodePalettePng(width, height, bit_depth, palette, scanlines, png)) {
    error = "cannot compress the picture";
    return false;
  }
  return WriteFile(path, error, [&png](std::FILE* file) { return std::fwrite(png.data(), 1, png.size(), file) == png.size(); });
#else
  const PngLibrary* library = LoadPng(error);
  if (library == nullptr) return false;
  std::array<png_color, 256> colours{};
  for (size_t index = 0; index < palette.size(); ++index) colours[index] = png_color{palette[index].r, palette[index].g, palette[index].b};
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = &scanlines[y * line_bytes + 1];
  return WriteFile(path, error, [&](std::FILE* file) {
    return WritePaletteRows(file, width, height, bit_depth, colours.data(), colour_count, rows.data(), *library);
  });
#endif
}

}  // namespace

bool WriteIndexedPng(const std::string& path, int width, int height, std::span<const uint8_t> pixels,
                     std::span<const Rgb> colours, std::string& error) {
  const size_t pixel_count = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  if (width <= 0 || height <= 0 || pixels.size() != pixel_count || colours.empty() || colours.size() > 256) {
    error = "empty image";
    return false;
  }
  std::array<bool, 256> used{};
  for (const uint8_t pixel : pixels) used[pixel] = true;
  // The colours used, in their own order, numbered afresh.
  std::array<uint8_t, 256> renumbered{};
  std::vector<Rgb> palette;
  for (size_t number = 0; number < used.size(); ++number) {
    if (!used[number]) continue;
    if (number >= colours.size()) {
      error = "a pixel has no colour";
      return false;
    }
    renumbered[number] = static_cast<uint8_t>(palette.size());
    palette.push_back(colours[number]);
  }
  std::vector<uint8_t> numbers(pixels.size());
  std::transform(pixels.begin(), pixels.end(), numbers.begin(), [&renumbered](uint8_t pixel) { return renumbered[pixel]; });
  return WritePalettePng(path, width, height, numbers.data(), palette, error);
}

bool WriteCompactPng(const std::string& path, int width, int height, const unsigned char* rgb, std::string& error) {
  if (width <= 0 || height <= 0 || rgb == nullptr) {
    error = "empty image";
    return false;
  }
  const size_t pixel_count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<Rgb> colours;
  std::vector<uint8_t> numbers(pixel_count);
  const auto same = [](const Rgb& a, const unsigned char* b) { return a.r == b[0] && a.g == b[1] && a.b == b[2]; };
  size_t last = 0;  // neighbouring pixels mostly share their colour
  for (size_t index = 0; index < pixel_count; ++index) {
    const unsigned char* pixel = rgb + 3 * index;
    if (colours.empty() || !same(colours[last], pixel)) {
      last = static_cast<size_t>(std::find_if(colours.begin(), colours.end(), [&](const Rgb& c) { return same(c, pixel); }) -
                                 colours.begin());
      if (last == colours.size()) {
        if (colours.size() == 256) return WriteRgbPng(path, width, height, rgb, error);
        colours.push_back(Rgb{pixel[0], pixel[1], pixel[2]});
      }
    }
    numbers[index] = static_cast<uint8_t>(last);
  }
  return WritePalettePng(path, width, height, numbers.data(), colours, error);
}

}  // namespace korvidex
