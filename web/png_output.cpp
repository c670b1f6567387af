// PNG files in the web edition: the browser's own PNG encoder writes them, through a canvas
// holding the picture's pixels.

#include <emscripten.h>

#include <string>

#include "platform/image_output.h"

namespace korvidex {
namespace {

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
