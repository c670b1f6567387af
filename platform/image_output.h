#pragma once

#include <string>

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

}  // namespace korvidex
