#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvidex {

class Screen;

// Writes the screen at one pixel per emulated pixel: ".png" in the displayed colours,
// ".pgm" (binary P5) holding the attribute values (maxval 3 on the 320 x 200 screen, 1 on
// the 640 x 200 screen). Returns false with a reason when the file cannot be written.
bool WriteScreenshot(const Screen& screen, const std::string& path, std::string& error);

// The RGB of a display colour 0..15 (the CGA colours).
struct Rgb {
  unsigned char r, g, b;
};
Rgb DisplayColour(int colour);

}  // namespace korvidex

namespace korvidex {

// Writes an 8-bit RGB image (w x h pixels, 3 bytes each, row after row) as PNG.
bool WriteRgbPng(const std::string& path, int width, int height, const unsigned char* rgb, std::string& error);

// Writes an image of colour numbers (w x h pixels, one byte each, row after row, each a
// place in `colours`) as a palette PNG sized to its content: the palette holds only the
// colours used, at the fewest bits a pixel (1, 2, 4 or 8) that tell them apart.
bool WriteIndexedPng(const std::string& path, int width, int height, std::span<const uint8_t> pixels,
                     std::span<const Rgb> colours, std::string& error);
// An RGB image as WriteRgbPng takes it, written as WriteIndexedPng writes it when it has
// at most 256 colours (any picture of the screen), as RGB otherwise. Decodes to the same.
bool WriteCompactPng(const std::string& path, int width, int height, const unsigned char* rgb, std::string& error);

#ifndef __EMSCRIPTEN__
// The zlib stream of a picture's packed rows, as compact as the PNG files are made: the
// deflate stream of PNG image data and of a PDF's FlateDecode images.
bool CompressPicture(std::span<const uint8_t> data, std::vector<uint8_t>& compressed);
#endif

}  // namespace korvidex
