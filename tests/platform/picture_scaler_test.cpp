#include "platform/picture_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/screen.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// White mixed with black: half and half; a third of the way (85/256 black); two thirds
// (171/256 black); and that mixed half and half with black again.
constexpr uint32_t kHalf = 0xFF7F7F7Fu;
constexpr uint32_t kTwoThirds = 0xFFAAAAAAu;
constexpr uint32_t kOneThird = 0xFF545454u;
constexpr uint32_t kOneSixth = 0xFF2A2A2Au;

// A scaler's target picture, drawn whole or in part.
struct Target {
  Target(int width_in, int height_in)
      : width(width_in), height(height_in), pixels(static_cast<size_t>(width_in) * height_in, 0x12345678u) {}
  const std::vector<PictureRect>& Draw(PictureScaler& scaler, DrawExtent extent) {
    return scaler.Draw(pixels.data(), width * 4, extent);
  }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  std::vector<uint32_t> Row(int y) const {
    return std::vector<uint32_t>(pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
  }
  int width;
  int height;
  std::vector<uint32_t> pixels;
};

void SetSourceRow(PictureScaler& scaler, int y, const std::vector<uint32_t>& colours) {
  uint32_t* row = scaler.SourceRow(y);
  for (size_t x = 0; x < colours.size(); ++x) row[x] = colours[x];
}

TEST(LetterboxRect, IsTheLargestCentredFourToThreeRectangle) {
  EXPECT_EQ(LetterboxRect(960, 720), (PictureRect{0, 0, 960, 720}));
  EXPECT_EQ(LetterboxRect(1400, 800), (PictureRect{167, 0, 1066, 800}));
  EXPECT_EQ(LetterboxRect(900, 1100), (PictureRect{0, 212, 900, 675}));
  EXPECT_EQ(LetterboxRect(0, 0), (PictureRect{0, 0, 1, 1}));
}

TEST(ClickOnPicture, FindsTheEmulatedPixelAndNothingOnTheBars) {
  // A 1400 x 800 area: the picture stands at x 167 to 1232, bars on either side.
  const PictureRect picture = LetterboxRect(1400, 800);
  EXPECT_EQ(ClickOnPicture(167, 0, picture, 320), (PointerEvent{PointerAction::Click, 0, 0}));
  EXPECT_EQ(ClickOnPicture(1232, 799, picture, 320), (PointerEvent{PointerAction::Click, 319, 199}));
  EXPECT_EQ(ClickOnPicture(167 + 533, 400, picture, 640), (PointerEvent{PointerAction::Click, 320, 100}));
  EXPECT_EQ(ClickOnPicture(166, 400, picture, 320), std::nullopt);
  EXPECT_EQ(ClickOnPicture(1233, 400, picture, 320), std::nullopt);
  EXPECT_EQ(ClickOnPicture(700, 800, picture, 320), std::nullopt);
  EXPECT_EQ(ClickOnPicture(700, -1, picture, 320), std::nullopt);
}

struct AxisCase {
  const char* what;
  int source_count;
  int picture_count;
  std::vector<AxisSample> samples;
};

void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.what; }

class MapAxisTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(MapAxisTest, TakesEachPicturePixelFromTheSourcePixelsItCovers) {
  EXPECT_EQ(MapAxis(GetParam().source_count, GetParam().picture_count), GetParam().samples);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, MapAxisTest,
    ::testing::Values(AxisCase{"Same", 3, 3, {{0, 0}, {1, 0}, {2, 0}}},
                      AxisCase{"Twice", 2, 4, {{0, 0}, {0, 0}, {1, 0}, {1, 0}}},
                      // 1.5 picture pixels a source pixel: the middle one straddles two.
                      AxisCase{"OneAndAHalf", 2, 3, {{0, 0}, {0, 128}, {1, 0}}},
                      // 1.33: the second takes two thirds of the next, the third a third.
                      AxisCase{"FourThirds", 3, 4, {{0, 0}, {0, 171}, {1, 85}, {2, 0}}},
                      // Made smaller, each takes the source pixel at its centre.
                      AxisCase{"Half", 4, 2, {{1, 0}, {3, 0}}}),
    ParamName());

TEST(MixColours, MixesEachChannelByTheShareOfTheSecond) {
  EXPECT_EQ(MixColours(0xFF102030u, 0xFF000000u, 0), 0xFF102030u);
  EXPECT_EQ(MixColours(kBlack, kWhite, 128), kHalf);
  EXPECT_EQ(MixColours(0xFF204060u, 0xFF0080C0u, 64), 0xFF185078u);
  EXPECT_EQ(MixColours(kBlack, kWhite, 256), kWhite);
}

TEST(PictureScaler, AtAWholeScaleEverySourcePixelBecomesASharpBlock) {
  // 2 x 2 source into an 8 x 6 target: each source pixel 4 x 3 target pixels.
  PictureScaler scaler(2, 2);
  SetSourceRow(scaler, 0, {kWhite, kBlack});
  SetSourceRow(scaler, 1, {kBlack, kWhite});
  scaler.Resize(8, 6);
  Target target(8, 6);
  EXPECT_EQ(target.Draw(scaler, DrawExtent::Whole), (std::vector<PictureRect>{PictureRect{0, 0, 8, 6}}));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool white = (x < 4) == (y < 3);
      EXPECT_EQ(target.At(x, y), white ? kWhite : kBlack) << x << "," << y;
    }
  }
}

TEST(PictureScaler, AtAnUnevenScaleOnlyPixelsStraddlingTwoSourcePixelsAreMixed) {
  // A 2 x 3 source into a 7 x 4 target: a 5 x 4 picture with a black column each side;
  // 2.5 picture columns and 1.33 picture rows a source pixel. Only source column 0 of
  // rows 0 and 2 is white.
  PictureScaler scaler(2, 3);
  for (int y = 0; y < 3; ++y) SetSourceRow(scaler, y, {y == 1 ? kBlack : kWhite, kBlack});
  scaler.Resize(7, 4);
  ASSERT_EQ(scaler.picture(), (PictureRect{1, 0, 5, 4}));
  Target target(7, 4);
  target.Draw(scaler, DrawExtent::Whole);
  // Columns: source 0, 0, half of each, 1, 1. Rows: source 0; 0 with 171/256 of 1; 1 with
  // 85/256 of 2; 2.
  EXPECT_EQ(target.Row(0), (std::vector<uint32_t>{kBlack, kWhite, kWhite, kHalf, kBlack, kBlack, kBlack}));
  EXPECT_EQ(target.Row(1), (std::vector<uint32_t>{kBlack, kOneThird, kOneThird, kOneSixth, kBlack, kBlack, kBlack}));
  EXPECT_EQ(target.Row(2), (std::vector<uint32_t>{kBlack, kOneThird, kOneThird, kOneSixth, kBlack, kBlack, kBlack}));
  EXPECT_EQ(target.Row(3), (std::vector<uint32_t>{kBlack, kWhite, kWhite, kHalf, kBlack, kBlack, kBlack}));
}

TEST(PictureScaler, ADrawOfChangedRowsSendsOnlyThePictureRowsShowingThem) {
  PictureScaler scaler(2, 3);
  for (int y = 0; y < 3; ++y) SetSourceRow(scaler, y, {kWhite, kWhite});
  scaler.Resize(7, 4);
  Target target(7, 4);
  target.Draw(scaler, DrawExtent::Whole);
  EXPECT_TRUE(target.Draw(scaler, DrawExtent::ChangedRows).empty()) << "nothing changed";

  // Source row 2 shows in picture row 2 (a third of it) and row 3.
  SetSourceRow(scaler, 2, {kBlack, kBlack});
  const std::vector<PictureRect> bands = target.Draw(scaler, DrawExtent::ChangedRows);
  EXPECT_EQ(bands, (std::vector<PictureRect>{PictureRect{1, 2, 5, 2}}));
  EXPECT_EQ(target.At(1, 3), kBlack);
  EXPECT_EQ(target.At(1, 2), kTwoThirds);
  EXPECT_EQ(target.At(1, 1), kWhite);
}

TEST(PictureScaler, APictureOnlyDrawHoldsThePicturePartOfTheWholeTarget) {
  // Two scalers fed alike: one draws the 7 x 4 target with its bars, the other only its
  // 5 x 4 picture, whole and then after a change.
  PictureScaler with_bars(2, 3);
  PictureScaler picture_only(2, 3);
  for (PictureScaler* scaler : {&with_bars, &picture_only}) {
    for (int y = 0; y < 3; ++y) SetSourceRow(*scaler, y, {y == 1 ? kBlack : kWhite, kBlack});
    scaler->Resize(7, 4);
  }
  const PictureRect picture = picture_only.picture();
  ASSERT_EQ(picture, (PictureRect{1, 0, 5, 4}));
  Target target(7, 4);
  Target picture_target(picture.width, picture.height);
  const auto same_picture = [&] {
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        EXPECT_EQ(picture_target.At(x, y), target.At(picture.x + x, picture.y + y)) << x << "," << y;
      }
    }
  };
  target.Draw(with_bars, DrawExtent::Whole);
  EXPECT_EQ(picture_only.DrawPicture(picture_target.pixels.data(), picture.width * 4, DrawExtent::Whole),
            (std::vector<PictureRect>{picture}));
  same_picture();

  for (PictureScaler* scaler : {&with_bars, &picture_only}) SetSourceRow(*scaler, 2, {kBlack, kWhite});
  const std::vector<PictureRect> bands = target.Draw(with_bars, DrawExtent::ChangedRows);
  EXPECT_EQ(picture_only.DrawPicture(picture_target.pixels.data(), picture.width * 4, DrawExtent::ChangedRows), bands);
  same_picture();
}

TEST(PictureScaler, ABlinkingCursorCellSendsOneBandOfRowsInTheWindow) {
  // The 640 x 200 source at the window's first size, 960 x 720 (3.6 picture rows a row).
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics320);
  PictureScaler scaler(kScreenSourceWidth, kScreenHeight);
  ScreenSource source;
  ASSERT_TRUE(source.Take(screen, scaler));
  scaler.Resize(960, 720);
  Target target(960, 720);
  target.Draw(scaler, DrawExtent::Whole);
  EXPECT_FALSE(source.Take(screen, scaler)) << "an unchanged screen gives nothing to draw";

  // A full block in text row 12, column 20 (screen rows 88..95, source columns 304..319)
  // lights up: picture rows 316 (which mixes in row 88) to 345 (row 95) and columns 456 to
  // 479 (which mixes in column 319) are drawn again, nothing else.
  const uint32_t kUntouched = 0x12345678u;
  std::fill(target.pixels.begin(), target.pixels.end(), kUntouched);
  screen.PrintAt(12, 20, "\xDB", Newline::No);
  ASSERT_TRUE(source.Take(screen, scaler));
  EXPECT_EQ(target.Draw(scaler, DrawExtent::ChangedRows), (std::vector<PictureRect>{PictureRect{456, 316, 24, 30}}));
  EXPECT_EQ(target.At(455, 330), kUntouched);
  EXPECT_EQ(target.At(480, 330), kUntouched);
  EXPECT_EQ(target.At(460, 315), kUntouched);
  EXPECT_EQ(target.At(460, 346), kUntouched);
  EXPECT_EQ(target.At(456, 330), 0xFFAAAAAAu);  // the block in the CGA's white
  EXPECT_EQ(target.At(478, 340), 0xFFAAAAAAu);
}

TEST(ScreenSource, APaletteChangeRedrawsEveryRowInItsNewColours) {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics320);
  screen.PlotPixel(1, 0, 3);
  PictureScaler scaler(kScreenSourceWidth, kScreenHeight);
  ScreenSource source;
  ASSERT_TRUE(source.Take(screen, scaler));
  // The pixel of the 320 screen is two source pixels wide, in the CGA's white.
  constexpr uint32_t kCgaWhite = 0xFFAAAAAAu;
  EXPECT_EQ(scaler.SourceRow(0)[2], kCgaWhite);
  EXPECT_EQ(scaler.SourceRow(0)[3], kCgaWhite);
  EXPECT_EQ(scaler.SourceRow(0)[1], kBlack);

  scaler.Resize(640, 480);
  Target target(640, 480);
  target.Draw(scaler, DrawExtent::Whole);
  screen.SetPalette(0, 1);  // the background becomes blue
  ASSERT_TRUE(source.Take(screen, scaler));
  EXPECT_EQ(target.Draw(scaler, DrawExtent::ChangedRows), (std::vector<PictureRect>{PictureRect{0, 0, 640, 480}}));
  EXPECT_NE(target.At(0, 479), kBlack);
}

}  // namespace
}  // namespace korvidex::testing
