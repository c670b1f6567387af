#include "platform/image_output.h"

#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/screen.h"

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

bool WritePgm(const Screen& screen, const std::string& path, std::string& error) {
  const int width = screen.Width();
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<size_t>(y * width + x)] = static_cast<unsigned char>(Attribute(screen, x, y));
    }
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot create the file";
    return false;
  }
  const int maxval = screen.Mode() == ScreenMode::Graphics320 ? 3 : 1;
  const bool written = std::fprintf(file, "P5\n%d %d\n%d\n", width, kScreenHeight, maxval) > 0 &&
                       std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = "cannot write the file";
    std::remove(path.c_str());
    return false;
  }
  return true;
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
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * kScreenHeight * 3);
  size_t at = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb colour = DisplayColour(screen.PaletteColour(Attribute(screen, x, y)));
      rgb[at++] = colour.r;
      rgb[at++] = colour.g;
      rgb[at++] = colour.b;
    }
  }
  return WriteRgbPng(path, width, kScreenHeight, rgb.data(), error);
}

#ifndef __EMSCRIPTEN__
// The web edition has no libpng; its page encodes PNG files with the browser's encoder.
bool WriteRgbPng(const std::string& path, int width, int height, const unsigned char* rgb, std::string& error) {
  if (width <= 0 || height <= 0 || rgb == nullptr) {
    error = "empty image";
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&image, path.c_str(), 0, rgb, width * 3, nullptr) == 0) {
    error = image.message[0] != '\0' ? image.message : "cannot write the file";
    png_image_free(&image);
    return false;
  }
  return true;
}

#endif

}  // namespace korvidex
