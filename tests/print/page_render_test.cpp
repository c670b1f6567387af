#include "print/page_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "print/print_stream.h"
#include "print_fixtures.h"

namespace korvidex {
namespace {

using print_test::MixedDrawing;
using print_test::PixelPrints;
using print_test::RowsEmitted;
using print_test::ScrambledGlyphs;

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (const int value : values) bytes.push_back(static_cast<uint8_t>(value));
  return bytes;
}

PrintedPage Read(const std::vector<uint8_t>& stream, PageReport& report) { return ReadPrinterStream(stream, report); }

// The dots a drawing should leave: glyph pixels of colours 1 and 3 turned a quarter turn
// clockwise (bottom drawing row on the left, glyph pixel 0 at the top needle), each glyph
// row as often as its class repeats it. `pixel_y` gives the height of pixel p in band c.
template <typename PixelY>
std::vector<std::vector<int>> ExpectedDots(const GlyphSets& glyphs, const CellGrid& drawing, int column_limit,
                                           int height, PixelY pixel_y) {
  std::vector<std::vector<int>> dots(static_cast<size_t>(height), std::vector<int>(960, 0));
  for (int column = 1; column <= column_limit; ++column) {
    for (int row = 80; row >= 1; --row) {
      const int code = drawing.At(row, column);
      const std::vector<int> rows = RowsEmitted(code);
      for (size_t index = 0; index < rows.size(); ++index) {
        const int x = 12 * (80 - row) + static_cast<int>(index);
        for (int pixel = 0; pixel < 8; ++pixel) {
          if (PixelPrints(glyphs.Row(code, rows[index]), pixel)) dots[static_cast<size_t>(pixel_y(column, pixel))][static_cast<size_t>(x)] = 1;
        }
      }
    }
  }
  return dots;
}

TEST(PageRender, FastPrintoutShowsTheDrawingTurnedClockwise) {
  const auto glyphs = ScrambledGlyphs();
  const auto drawing = MixedDrawing();
  const std::vector<uint8_t> stream =
      BuildPrintStream(*glyphs, *drawing, kLargeColumnLimit, Settings{}, PrintOptions{});
  PageReport report;
  const PrintedPage page = Read(stream, report);
  EXPECT_EQ(report.unknown_bytes, 0);
  EXPECT_FALSE(report.truncated);

  // The opening line feed puts the first band 36/216 inch down; bands are 24/216 apart and
  // needles 3/216 apart.
  const int height = 36 + 24 * kLargeColumnLimit;
  const auto expected = ExpectedDots(*glyphs, *drawing, kLargeColumnLimit, height,
                                     [](int column, int pixel) { return 36 + 24 * (column - 1) + 3 * pixel; });
  int mismatches = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 962; ++x) {
      const int want = x < 960 ? expected[static_cast<size_t>(y)][static_cast<size_t>(x)] : 0;
      if (page.StrikesAt(x, y) != want && ++mismatches <= 5) ADD_FAILURE() << "dot at x " << x << ", y " << y << ": " << page.StrikesAt(x, y) << " strikes, not " << want;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_LE(page.height, height);
}

TEST(PageRender, CorrectedPrintoutPlacesPixelsNearlySquareWithEveryStrike) {
  const auto glyphs = ScrambledGlyphs();
  const auto drawing = MixedDrawing();
  constexpr int kColumns = 7;
  constexpr int kStrikes = 3;
  const PrintOptions options{PrintQuality::Corrected, kStrikes, Polarity::Positive};
  PageReport report;
  const PrintedPage page = Read(BuildPrintStream(*glyphs, *drawing, kColumns, Settings{}, options), report);

  // Pixels 0..7 sit at 0 3 6 9 11 14 17 20 in a band that advances 22, and at
  // 0 3 6 9 11 14 16 19 advancing 21 in every third column.
  auto band_top = [](int column) {
    int top = 36;
    for (int earlier = 1; earlier < column; ++earlier) top += earlier % 3 == 0 ? 21 : 22;
    return top;
  };
  auto pixel_y = [&](int column, int pixel) {
    constexpr int kOther[] = {0, 3, 6, 9, 11, 14, 17, 20};
    constexpr int kThird[] = {0, 3, 6, 9, 11, 14, 16, 19};
    return band_top(column) + (column % 3 == 0 ? kThird : kOther)[pixel];
  };
  const int height = band_top(kColumns + 1);
  const auto expected = ExpectedDots(*glyphs, *drawing, kColumns, height, pixel_y);
  int mismatches = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 960; ++x) {
      const int want = kStrikes * expected[static_cast<size_t>(y)][static_cast<size_t>(x)];
      if (page.StrikesAt(x, y) != want && ++mismatches <= 5) ADD_FAILURE() << "dot at x " << x << ", y " << y << ": " << page.StrikesAt(x, y) << " strikes, not " << want;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(PageRender, CarriageMovesAndFeedsPlaceLaterDots) {
  // ESC L: a column per 1/120 inch; ESC K: 1/60 inch; ESC @ returns the carriage; LF feeds
  // 36/216 and ESC J n feeds n/216, both starting the next line at the left margin.
  const std::vector<uint8_t> stream = Bytes({27, 76, 2, 0, 0x80, 0x01,  // x 0 needle 0, x 1 needle 7
                                             27, 75, 2, 0, 0x40, 0x40,  // x 2 and x 4, needle 1
                                             27, 64, 27, 76, 1, 0, 0x80,  // x 0 struck again
                                             10, 27, 76, 1, 0, 0x80,      // x 0, y 36
                                             27, 74, 5, 27, 76, 2, 0, 0, 0x80});  // x 1, y 41
  PageReport report;
  const PrintedPage page = Read(stream, report);
  struct Dot {
    int x, y, strikes;
  };
  const Dot dots[] = {{0, 0, 2}, {1, 21, 1}, {2, 3, 1}, {4, 3, 1}, {0, 36, 1}, {1, 41, 1}};
  int total = 0;
  for (const uint8_t strikes : page.strikes) total += strikes;
  EXPECT_EQ(total, 7);
  for (const Dot& dot : dots) EXPECT_EQ(page.StrikesAt(dot.x, dot.y), dot.strikes) << dot.x << ", " << dot.y;
  EXPECT_EQ(report.unknown_bytes, 0);
}

TEST(PageRender, UnknownBytesAreSkippedAndCounted) {
  // A printable 'A', an unknown ESC sequence, a form feed, then a dot where it belongs.
  const std::vector<uint8_t> stream = Bytes({'A', 27, 'x', 12, 27, 76, 1, 0, 0x80});
  PageReport report;
  const PrintedPage page = Read(stream, report);
  EXPECT_EQ(report.unknown_bytes, 3);
  EXPECT_EQ(page.StrikesAt(0, 0), 1);
  EXPECT_FALSE(report.truncated);
}

TEST(PageRender, TruncatedStreamsEndThePageWhereTheyStop) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    int dots;
  };
  const Case cases[] = {
      {"inside image data", Bytes({27, 76, 10, 0, 0x80, 0x80, 0x80}), 3},
      {"inside the count", Bytes({27, 76, 10}), 0},
      {"after ESC", Bytes({27, 76, 1, 0, 0x80, 27}), 1},
      {"before the feed amount", Bytes({27, 76, 1, 0, 0x80, 27, 74}), 1},
  };
  for (const Case& c : cases) {
    PageReport report;
    const PrintedPage page = Read(c.stream, report);
    int total = 0;
    for (const uint8_t strikes : page.strikes) total += strikes;
    EXPECT_EQ(total, c.dots) << c.name;
    EXPECT_TRUE(report.truncated) << c.name;
  }
}

TEST(PageRender, DotsBeyondThePaperAreDroppedAndCounted) {
  std::vector<uint8_t> stream;
  for (int feed = 0; feed < kMaxPageRows / 255 + 1; ++feed) stream.insert(stream.end(), {27, 74, 255});
  stream.insert(stream.end(), {27, 76, 1, 0, 0xFF});
  PageReport report;
  const PrintedPage page = Read(stream, report);
  EXPECT_EQ(report.dropped_dots, 8);
  EXPECT_EQ(page.height, 0);
}

TEST(PageRender, PictureShowsDotsAsBlotsDarkerWithEveryStrike) {
  // One dot struck once at x 0 and one struck twice at x 100, on the top line.
  const std::vector<uint8_t> once = Bytes({27, 76, 1, 0, 0x80});
  std::vector<uint8_t> stream = once;
  std::vector<uint8_t> twice = Bytes({13, 27, 76, 101, 0});
  twice.insert(twice.end(), 100, 0);
  twice.push_back(0x80);
  stream.insert(stream.end(), twice.begin(), twice.end());
  stream.insert(stream.end(), twice.begin(), twice.end());
  PageReport report;
  const PagePicture picture = RenderPagePicture(Read(stream, report));

  // 216 pixels an inch: 960 columns of 1/120 inch are 8 inches, plus the margins.
  EXPECT_EQ(picture.width_px, 2 * kPictureMarginPx + 1728);
  ASSERT_EQ(picture.rgb.size(), static_cast<size_t>(picture.width_px) * static_cast<size_t>(picture.height_px) * 3);
  auto red = [&](double x, double y) {
    return static_cast<int>(picture.rgb[3 * (static_cast<size_t>(y) * static_cast<size_t>(picture.width_px) + static_cast<size_t>(x))]);
  };
  const double top = kPictureMarginPx + 1.5;
  const int single = red(kPictureMarginPx + 0.9, top);
  const int doubled = red(kPictureMarginPx + 100.5 * 1.8, top);
  EXPECT_LT(single, 128);
  EXPECT_LT(doubled, single);
  EXPECT_EQ(red(kPictureMarginPx + 50 * 1.8, top), 255);  // paper between the dots
  EXPECT_EQ(red(2, 2), 255);                              // margin
}

// The picture worked out the plain way, pixel by pixel over the whole page: each struck
// position lays a round blot over the 4 x 4 pixels around its centre, in page order, and
// every pixel's light falls off with its ink.
std::vector<uint8_t> PlainPicture(const PrintedPage& page, int width_px, int height_px) {
  const double per_column = 216.0 / 120.0;
  std::vector<float> ink(static_cast<size_t>(width_px) * static_cast<size_t>(height_px), 0.0F);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const int strikes = page.StrikesAt(x, y);
      if (strikes == 0) continue;
      const double centre_x = kPictureMarginPx + (x + 0.5) * per_column;
      const double centre_y = kPictureMarginPx + y + 1.5;
      const int left = static_cast<int>(std::floor(centre_x - 1.5));
      const int top = static_cast<int>(std::floor(centre_y - 1.5));
      for (int py = top; py <= top + 3; ++py) {
        for (int px = left; px <= left + 3; ++px) {
          const double coverage = std::clamp(2.0 - std::hypot(px + 0.5 - centre_x, py + 0.5 - centre_y), 0.0, 1.0);
          if (coverage > 0.0) ink[static_cast<size_t>(py) * static_cast<size_t>(width_px) + static_cast<size_t>(px)] += static_cast<float>(coverage * strikes);
        }
      }
    }
  }
  std::vector<uint8_t> rgb;
  for (const float pixel_ink : ink) {
    const auto grey = static_cast<uint8_t>(std::lround(255.0 * std::exp(-1.2 * pixel_ink)));
    rgb.insert(rgb.end(), {grey, grey, static_cast<uint8_t>(std::min(255, grey + (255 - grey) / 8))});
  }
  return rgb;
}

TEST(PageRender, PictureHasExactlyThePixelsOfTheBlotsWorkedOutOneByOne) {
  const auto glyphs = ScrambledGlyphs();
  const auto drawing = MixedDrawing();
  // A wide page of random strike counts, most positions bare, some struck very often.
  PrintedPage wide;
  wide.width = 1500;
  wide.height = 301;
  wide.strikes.resize(static_cast<size_t>(wide.width * wide.height));
  uint32_t state = 99;
  for (uint8_t& strikes : wide.strikes) {
    state = state * 1103515245U + 12345U;
    const uint32_t roll = state >> 16;
    strikes = static_cast<uint8_t>(roll % 3 != 0 ? 0 : roll % 7 == 0 ? 200 + roll % 56 : 1 + roll % 9);
  }
  PageReport report;
  const PrintedPage pages[] = {
      Read(BuildPrintStream(*glyphs, *drawing, 12, Settings{}, {PrintQuality::Corrected, 8, Polarity::Negative}), report),
      Read(BuildPrintStream(*glyphs, *drawing, 12, Settings{}, PrintOptions{}), report),
      wide,
      PrintedPage{},
  };
  for (const PrintedPage& page : pages) {
    const PagePicture picture = RenderPagePicture(page);
    EXPECT_TRUE(picture.rgb == PlainPicture(page, picture.width_px, picture.height_px)) << page.width << " x " << page.height;
    const PageGreyPicture grey = RenderPageGrey(page);
    ASSERT_EQ(grey.grey.size() * 3, picture.rgb.size());
    for (size_t i = 0; i < grey.grey.size(); ++i) {
      const std::array<uint8_t, 3> colour = PageInkColour(grey.grey[i]);
      ASSERT_TRUE(std::equal(colour.begin(), colour.end(), picture.rgb.begin() + static_cast<std::ptrdiff_t>(3 * i))) << i;
    }
  }
}

}  // namespace
}  // namespace korvidex
