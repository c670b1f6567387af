/*
 * Writes screens and pixel arrays to image files, reads them back and compares them with what went
 * in. PNGs are decoded by libpng to plain RGB, so they are compared as displayed colours, while
 * PGMs are compared byte by byte as attributes. Decoding hides how a PNG was stored, so bit depth
 * and colour type are taken from the raw file header instead.
 */
#include "platform/image_output.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/screen.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

// A decoded picture, rows from the top, three bytes a pixel with no padding between rows. At
// checks no range, so x and y must lie inside the picture. In a 320 by 200 picture, (319, 199)
// starts at (199 * 320 + 319) * 3 = 191997, the last three of 192000 bytes.
struct Png {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  Rgb At(int x, int y) const {
    const size_t i = static_cast<size_t>(y * width + x) * 3;
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Uses libpng's two-step simplified reading. A file that cannot be opened or parsed records a
// failure and gives an empty picture of width 0, so a caller has to assert the size before it
// calls At.
Png ReadPng(const std::string& path) {
  png_image image{};
  // libpng rejects the structure if the version is not set before the first call.
  image.version = PNG_IMAGE_VERSION;
  Png png;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << "unreadable PNG " << path;
    return png;
  }
  // The format has to be chosen before PNG_IMAGE_SIZE is used, as the size depends on it. Asking
  // for RGB also makes libpng expand palette pictures.
  image.format = PNG_FORMAT_RGB;
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, which At counts on.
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
  // The attribute serves as the column too, so (1, 1) to (3, 1) get 1 to 3. Attribute 0 comes from
  // (0, 1), which is left as the mode change left it.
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
  // Entries 1 and 2 were not set above, so they show the default cyan and magenta of the mode.
  const Rgb expected[4] = {{0x00, 0x00, 0xAA}, {0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0xAA}, {0xFF, 0xFF, 0x55}};
  for (int x = 0; x < 4; ++x) EXPECT_TRUE(Same(png.At(x, 1), expected[x])) << x;
  EXPECT_TRUE(Same(png.At(319, 199), expected[2]));
  EXPECT_TRUE(Same(png.At(0, 0), expected[0]));
}

TEST(ImageOutput, DefaultPaletteGivesFourDistinctColours) {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics320);
  for (int a = 0; a < 4; ++a) {
    // Starting b at a + 1 compares each of the six pairs once and no colour with itself.
    for (int b = a + 1; b < 4; ++b) {
      EXPECT_FALSE(Same(DisplayColour(screen.PaletteColour(a)), DisplayColour(screen.PaletteColour(b)))) << a << b;
    }
  }
}

TEST(ImageOutput, PgmHoldsTheAttributesWithTheModesMaxval) {
  TempFolder folder;
  // The upper-case ending must still select the PGM format.
  const std::string path = (folder / "screen.PGM").string();
  std::string error;
  ASSERT_TRUE(WriteScreenshot(FourColourFixture(), path, error)) << error;
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  const std::string header = "P5\n320 200\n3\n";
  ASSERT_EQ(bytes.size(), header.size() + 320 * 200);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(header.size())), header);
  const uint8_t* pixels = bytes.data() + header.size();
  // Row 1 starts at byte 320. The fifth pixel must be 0 again, which shows that the run ends where
  // it should.
  for (int x = 0; x < 5; ++x) EXPECT_EQ(pixels[320 + x], x < 4 ? x : 0) << x;
  EXPECT_EQ(pixels[320 * 200 - 1], 2);

  Screen wide;
  wide.SetScreenMode(ScreenMode::Graphics640);
  wide.PlotPixel(639, 0, 1);
  // Writes to the same path again, so the first picture must be replaced; appending to it would
  // show in the size below.
  ASSERT_TRUE(WriteScreenshot(wide, path, error)) << error;
  const std::vector<uint8_t> wide_bytes = ReadFileBytes(path);
  const std::string wide_header = "P5\n640 200\n1\n";
  ASSERT_EQ(wide_bytes.size(), wide_header.size() + 640 * 200);
  EXPECT_EQ(wide_bytes[wide_header.size() + 638], 0);
  EXPECT_EQ(wide_bytes[wide_header.size() + 639], 1);
}

// Bits a pixel and colour type from a PNG file's header (3: palette, 2: RGB).
std::pair<int, int> DepthAndColourType(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  // The depth follows the 8-byte signature, the 4-byte length and 4-byte type of the first chunk,
  // and two 4-byte dimensions: 8 + 4 + 4 + 4 + 4 = 24. A shorter file gives a pair that matches no
  // expected value.
  if (bytes.size() < 26) return {0, 0};
  return {bytes[24], bytes[25]};
}

TEST(ImageOutput, ScreenPngsAreSizedToTheScreenAndDecodeToItsPixels) {
  TempFolder folder;
  struct Case {
    ScreenMode mode;
    int expected_depth;
  };
  for (const Case c : {Case{ScreenMode::Graphics320, 2}, Case{ScreenMode::Graphics640, 1}}) {
    Screen screen;
    screen.SetScreenMode(c.mode);
    for (int y = 0; y < kScreenHeight; ++y) {
      // The pattern differs along x and y, so swapped or shifted pixels show: (1, 0) gets 7 % 5 =
      // 2, (0, 1) gets 3. The final % 4 turns a 4 into 0.
      for (int x = 0; x < screen.Width(); ++x) screen.PlotPixel(x, y, (x * 7 + y * 3) % 5 % 4);
    }
    screen.SetPalette(0, 1);
    const std::string path = (folder / "screen.png").string();
    std::string error;
    ASSERT_TRUE(WriteScreenshot(screen, path, error)) << error;
    EXPECT_EQ(DepthAndColourType(path), std::make_pair(c.expected_depth, 3));
    const Png png = ReadPng(path);
    ASSERT_EQ(png.width, screen.Width());
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < screen.Width(); ++x) {
        // Expected values are read back through Pixel, so the check holds for whatever attribute
        // the mode stored.
        ASSERT_TRUE(Same(png.At(x, y), DisplayColour(screen.PaletteColour(screen.Pixel(x, y))))) << x << "," << y;
      }
    }
  }
}

TEST(ImageOutput, IndexedPngsHoldTheColoursUsedAtTheFewestBitsAPixel) {
  TempFolder folder;
  std::vector<Rgb> colours;
  // No two entries are equal, so a decoded colour identifies its palette index.
  for (int i = 0; i < 256; ++i) colours.push_back(Rgb{static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i), 77});
  struct Case {
    int used;  // colours the picture uses, spread over the palette
    int expected_depth;
  };
  // The counts lie on both sides of what 1, 2 and 4 bits can index, that is 2, 4 and 16 colours.
  const Case cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {256, 8}};
  for (const Case c : cases) {
    // 13 pixels a row, so that rows end inside a byte at every depth.
    const int width = 13, height = 40;
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
    // Since 7 shares no factor with any of the counts, the 520 pixels reach every one of the
    // c.used values. They are then spread over 0 to 255: three colours use indexes 0, 127 and 255.
    // The writer must therefore count the colours used and not go by the highest index. With one
    // colour, max keeps the divisor at 1.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7 % static_cast<size_t>(c.used)) * 255 / std::max(c.used - 1, 1));
    const std::string path = (folder / "indexed.png").string();
    std::string error;
    ASSERT_TRUE(WriteIndexedPng(path, width, height, pixels, colours, error)) << error;
    EXPECT_EQ(DepthAndColourType(path), std::make_pair(c.expected_depth, 3)) << c.used;
    const Png png = ReadPng(path);
    ASSERT_EQ(png.width, width);
    ASSERT_EQ(png.height, height);
    for (int i = 0; i < width * height; ++i) {
      ASSERT_TRUE(Same(png.At(i % width, i / width), colours[pixels[static_cast<size_t>(i)]])) << c.used << " colours, pixel " << i;
    }
  }
  std::string error;
  // Index 3 lies just past a palette cut to three entries, so the writer must refuse with a
  // reason.
  const std::vector<uint8_t> beyond{0, 1, 2, 3};
  EXPECT_FALSE(WriteIndexedPng((folder / "beyond.png").string(), 2, 2, beyond, std::span<const Rgb>(colours).first(3), error));
  EXPECT_FALSE(error.empty());
}

TEST(ImageOutput, CompactPngsDecodeToTheRgbTheyWereGiven) {
  TempFolder folder;
  struct Case {
    int colours;
    int expected_colour_type;  // palette up to 256 colours, RGB beyond
  };
  for (const Case c : {Case{3, 3}, Case{256, 3}, Case{300, 2}}) {
    const int width = 30, height = 20;
    std::vector<uint8_t> rgb;
    for (int i = 0; i < width * height; ++i) {
      const int colour = i % c.colours;
      // The colour number is split over red and green to keep numbers above 255 distinct: 43
      // becomes (43, 0, 200) and 299 becomes (43, 1, 200).
      rgb.insert(rgb.end(), {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8), 200});
    }
    const std::string path = (folder / "compact.png").string();
    std::string error;
    ASSERT_TRUE(WriteCompactPng(path, width, height, rgb.data(), error)) << error;
    EXPECT_EQ(DepthAndColourType(path).second, c.expected_colour_type) << c.colours;
    EXPECT_EQ(ReadPng(path).rgb, rgb) << c.colours;
  }
}

TEST(ImageOutput, RefusesOtherExtensionsAndUnwritablePathsWithAReason) {
  TempFolder folder;
  const Screen screen = FourColourFixture();
  for (const std::string& path : {(folder / "x.bmp").string(), (folder / "missing" / "x.png").string(),
                                  (folder / "missing" / "x.pgm").string()}) {
    // Declared inside the loop, so that a reason left by one case cannot pass for the next.
    std::string error;
    EXPECT_FALSE(WriteScreenshot(screen, path, error)) << path;
    EXPECT_FALSE(error.empty()) << path;
    EXPECT_FALSE(std::filesystem::exists(path)) << path;
  }
}

}  // namespace
}  // namespace korvidex
