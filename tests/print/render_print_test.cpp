/*
 * Runs the render-print command inside the test process on small printer streams and checks its
 * exit status, its messages and the PNG it writes. SmallPrintout supplies the stream, which goes
 * to a temporary job file, through the command and back as picture bytes. The picture tests
 * compare pixels, once with a stored reference and once between the written file and a page
 * rendered directly from the same stream.
 */
#include "print/pdf/render_print.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "print/page_render.h"
#include "print/print_stream.h"
#include "print_fixtures.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

// The strings are taken by value because argv needs writable characters. The command name goes in
// before any pointer is taken, since inserting may move the strings.
int RenderPrint(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "render-print");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  return RunRenderPrintCommand(static_cast<int>(argv.size()), argv.data());
}

// A few cells of text and symbols, big enough to see each class's row repetition.
std::vector<uint8_t> SmallPrintout(PrintOptions options) {
  // These glyphs come from a fixed seed, so equal options give equal bytes on every run; the
  // stored reference picture relies on that.
  const auto glyphs = print_test::ScrambledGlyphs();
  CellGrid drawing;
  const GlyphCode codes[] = {65, 97, 200, 4100, 32, 49};
  // The six codes run diagonally: row 75, column 1 gives 76 % 6 = 4, a blank, and row 80, column 1
  // gives 81 % 6 = 3, the code 4100. Four columns are enough to include the third, which corrected
  // quality prints in three passes.
  for (int row = 75; row <= 80; ++row) {
    for (int column = 1; column <= 4; ++column) drawing.At(row, column) = codes[(row + column) % 6];
  }
  return BuildPrintStream(*glyphs, drawing, 4, Settings{}, options);
}

TEST(RenderPrint, WritesThePictureOfAPrintout) {
  const TempFolder folder;
  WriteFileBytes(folder / "job.prn", SmallPrintout({PrintQuality::Corrected, 2, Polarity::Positive}));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RenderPrint({(folder / "job.prn").string(), (folder / "page.png").string()}), 0);
  // A well-formed stream must give no warning at all, not just a good exit status.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  const std::vector<uint8_t> png = ReadFileBytes(folder / "page.png");
  // The length is asserted first because the next lines index into the file, which would be empty
  // had nothing been written.
  ASSERT_GE(png.size(), 8U);
  EXPECT_EQ(png[1], 'P');
  EXPECT_EQ(png[2], 'N');
}

// Changing the seed, the codes or their places in SmallPrintout changes this picture, and the
// stored one then has to be made again.
TEST(RenderPrint, PictureOfAFastPrintoutMatchesItsReference) {
  PageReport report;
  const PagePicture picture = RenderPagePicture(ReadPrinterStream(SmallPrintout(PrintOptions{}), report));
  EXPECT_TRUE(ImageMatchesReference(picture.width_px, picture.height_px, picture.rgb,
                                    KORVIDEX_TEST_DIR "/expected/fast_printout.png"));
}

TEST(RenderPrint, ThePaletteFileDecodesToThePagePicture) {
  const TempFolder folder;
  for (const PrintOptions options : {PrintOptions{}, PrintOptions{PrintQuality::Corrected, 8, Polarity::Negative}}) {
    const std::vector<uint8_t> stream = SmallPrintout(options);
    WriteFileBytes(folder / "job.prn", stream);
    ASSERT_EQ(RenderPrint({(folder / "job.prn").string(), (folder / "page.png").string()}), 0);
    const std::vector<uint8_t> png = ReadFileBytes(folder / "page.png");
    ASSERT_GE(png.size(), 26U);
    // In a PNG the colour type follows 8 signature bytes, 8 of chunk length and name, 8 of width
    // and height and 1 of bit depth, which puts it at index 25; 3 means palette.
    EXPECT_EQ(png[25], 3) << "a palette image";
    PageReport report;
    const PagePicture picture = RenderPagePicture(ReadPrinterStream(stream, report));
    // Here the file just written stands in the reference's place, so this shows that the palette
    // loses no colour of the page.
    EXPECT_TRUE(ImageMatchesReference(picture.width_px, picture.height_px, picture.rgb, folder / "page.png"));
  }
}

TEST(RenderPrint, UnknownBytesGiveAWarningAndStillAPicture) {
  const TempFolder folder;
  // 'h', 'i' and the pair 27 'x' make the three skipped items. Then comes a complete graphics line
  // of one byte, and last a header cut off before its high count byte, which gives the second
  // warning.
  const std::vector<uint8_t> stream{'h', 'i', 27, 'x', 27, 76, 1, 0, 0x80, 27, 76, 5};
  WriteFileBytes(folder / "odd.prn", stream);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RenderPrint({(folder / "odd.prn").string(), (folder / "odd.png").string()}), 0);
  const std::string warnings = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(warnings.find("skipped 3 unknown control bytes"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("ends inside"), std::string::npos) << warnings;
  EXPECT_TRUE(std::filesystem::exists(folder / "odd.png"));
}

// Status 1 stands for a wrong number of arguments, 2 for an input that can't be read or an output
// that can't be written.
TEST(RenderPrint, BadCommandLineAndFailuresHaveTheirExitStatus) {
  const TempFolder folder;
  WriteFileBytes(folder / "job.prn", std::vector<uint8_t>{27, 64});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RenderPrint({(folder / "job.prn").string()}), 1);
  EXPECT_EQ(RenderPrint({(folder / "job.prn").string(), (folder / "a.png").string(), "extra"}), 1);
  EXPECT_EQ(RenderPrint({(folder / "missing.prn").string(), (folder / "b.png").string()}), 2);
  EXPECT_EQ(RenderPrint({(folder / "job.prn").string(), (folder / "no" / "such" / "c.png").string()}), 2);
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace korvidex
