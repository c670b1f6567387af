#include "platform/image_output.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "core/screen.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

struct Png {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  Rgb At(int x, int y) const {
    const size_t i = static_cast<size_t>(y * width + x) * 3;
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Png ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Png png;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << "unreadable PNG " << path;
    return png;
  }
  image.format = PNG_FORMAT_RGB;
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  EXPECT_NE(png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr), 0);
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  return png;
}

bool Same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Four pixels of the four attributes at the start of row 1, one at the far corner.
Screen FourColourFixture() {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics320);
  for (int attribute = 1; attribute < 4; ++attribute) screen.PlotPixel(attribute, 1, attribute);
  screen.PlotPixel(319, 199, 2);
  return screen;
}

TEST(ImageOutput, PngShowsTheDisplayedColoursOfThePalette) {
  TempFolder folder;
  Screen screen = FourColourFixture();
  screen.SetPalette(0, 1);   // blue background, as on a colour monitor
  screen.SetPalette(3, 14);  // yellow
  const std::string path = (folder / "screen.png").string();
  std::string error;
  ASSERT_TRUE(WriteScreenshot(screen, path, error)) << error;
  const Png png = ReadPng(path);
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 200);
  const Rgb expected[4] = {{0x00, 0x00, 0xAA}, {0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0xAA}, {0xFF, 0xFF, 0x55}};
  for (int x = 0; x < 4; ++x) EXPECT_TRUE(Same(png.At(x, 1), expected[x])) << x;
  EXPECT_TRUE(Same(png.At(319, 199), expected[2]));
  EXPECT_TRUE(Same(png.At(0, 0), expected[0]));
}

TEST(ImageOutput, DefaultPaletteGivesFourDistinctColours) {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics320);
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) {
      EXPECT_FALSE(Same(DisplayColour(screen.PaletteColour(a)), DisplayColour(screen.PaletteColour(b)))) << a << b;
    }
  }
}

TEST(ImageOutput, PgmHoldsTheAttributesWithTheModesMaxval) {
  TempFolder folder;
  const std::string path = (folder / "screen.PGM").string();
  std::string error;
  ASSERT_TRUE(WriteScreenshot(FourColourFixture(), path, error)) << error;
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  const std::string header = "P5\n320 200\n3\n";
  ASSERT_EQ(bytes.size(), header.size() + 320 * 200);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(header.size())), header);
  const uint8_t* pixels = bytes.data() + header.size();
  for (int x = 0; x < 5; ++x) EXPECT_EQ(pixels[320 + x], x < 4 ? x : 0) << x;
  EXPECT_EQ(pixels[320 * 200 - 1], 2);

  Screen wide;
  wide.SetScreenMode(ScreenMode::Graphics640);
  wide.PlotPixel(639, 0, 1);
  ASSERT_TRUE(WriteScreenshot(wide, path, error)) << error;
  const std::vector<uint8_t> wide_bytes = ReadFileBytes(path);
  const std::string wide_header = "P5\n640 200\n1\n";
  ASSERT_EQ(wide_bytes.size(), wide_header.size() + 640 * 200);
  EXPECT_EQ(wide_bytes[wide_header.size() + 638], 0);
  EXPECT_EQ(wide_bytes[wide_header.size() + 639], 1);
}

TEST(ImageOutput, RefusesOtherExtensionsAndUnwritablePathsWithAReason) {
  TempFolder folder;
  const Screen screen = FourColourFixture();
  for (const std::string& path : {(folder / "x.bmp").string(), (folder / "missing" / "x.png").string(),
                                  (folder / "missing" / "x.pgm").string()}) {
    std::string error;
    EXPECT_FALSE(WriteScreenshot(screen, path, error)) << path;
    EXPECT_FALSE(error.empty()) << path;
    EXPECT_FALSE(std::filesystem::exists(path)) << path;
  }
}

}  // namespace
}  // namespace korvidex
