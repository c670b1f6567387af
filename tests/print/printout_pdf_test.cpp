#include "print/pdf/printout_pdf.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "print/page_render.h"
#include "print/pdf/render_print.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

namespace fs = std::filesystem;

int RenderPrint(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "render-print");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  return RunRenderPrintCommand(static_cast<int>(argv.size()), argv.data());
}

// The value of one "Name: value" line of pdfinfo.
std::string PdfInfo(const fs::path& pdf, const std::string& name) {
  const std::string info = CommandOutput("pdfinfo '" + pdf.string() + "' 2>&1");
  const size_t at = info.find("\n" + name + ":");
  if (at == std::string::npos) return "(no " + name + " in: " + info + ")";
  size_t start = info.find_first_not_of(' ', at + name.size() + 2);
  return info.substr(start, info.find('\n', start) - start);
}

struct Raster {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// Page `page` (from 1) of the PDF rasterized by poppler at the picture's 216 pixels an inch.
// Its cairo rasterizer puts an image drawn at one pixel a pixel down unchanged (pdftoppm's
// smooths the edges of dots), so the page can be compared exactly.
std::optional<Raster> Rasterize(const fs::path& pdf, int page, const fs::path& folder) {
  const fs::path prefix = folder / ("page" + std::to_string(page));
  const std::string number = std::to_string(page);
  if (std::system(("pdftocairo -png -r 216 -f " + number + " -l " + number + " -singlefile '" + pdf.string() + "' '" +
                   prefix.string() + "' && pngtopnm '" + prefix.string() + ".png' > '" + prefix.string() + ".ppm'")
                      .c_str()) != 0) {
    return std::nullopt;
  }
  const std::vector<uint8_t> ppm = ReadFileBytes(prefix.string() + ".ppm");
  Raster raster;
  int maxval = 0;
  int header = 0;
  if (std::sscanf(reinterpret_cast<const char*>(ppm.data()), "P6 %d %d %d%n", &raster.width, &raster.height, &maxval,
                  &header) != 3 ||
      maxval != 255) {
    return std::nullopt;
  }
  raster.rgb.assign(ppm.begin() + header + 1, ppm.end());
  if (raster.rgb.size() != static_cast<size_t>(raster.width) * static_cast<size_t>(raster.height) * 3) return std::nullopt;
  return raster;
}

// Thirteen lines of dot patterns an inch apart: more than one sheet of either paper.
std::vector<uint8_t> ThirteenLineStream() {
  std::vector<uint8_t> stream = {27, '@'};
  for (int line = 0; line < 13; ++line) {
    const int columns = 400 + 40 * line;
    stream.insert(stream.end(), {27, 'L', static_cast<uint8_t>(columns & 0xFF), static_cast<uint8_t>(columns >> 8)});
    for (int column = 0; column < columns; ++column) stream.push_back(static_cast<uint8_t>(column * 37 + line * 11));
    stream.insert(stream.end(), {13, 27, 'J', 216});
  }
  return stream;
}

TEST(PrintoutPdf, RenderPrintWritesTrueSizeLetterSheetsThatShowThePagePicture) {
  const TempFolder folder;
  const std::vector<uint8_t> stream = ThirteenLineStream();
  WriteFileBytes(folder / "job.prn", stream);
  ASSERT_EQ(RenderPrint({(folder / "job.prn").string(), (folder / "job.pdf").string()}), 0);
  EXPECT_EQ(PdfInfo(folder / "job.pdf", "Pages"), "2");
  EXPECT_EQ(PdfInfo(folder / "job.pdf", "Page size"), "612 x 792 pts (letter)");

  PageReport report;
  const PagePicture picture = RenderPagePicture(ReadPrinterStream(stream, report));
  ASSERT_EQ(picture.width_px, 1836) << "the picture is 8.5 inches wide, as the sheet";
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    const std::optional<Raster> raster = Rasterize(folder / "job.pdf", page, folder.path());
    ASSERT_TRUE(raster.has_value()) << "pdftocairo (poppler-utils) and pngtopnm (netpbm) are needed";
    ASSERT_EQ(raster->width, 1836);
    ASSERT_EQ(raster->height, 2376);
    // Every pixel against the picture row it shows; below the strip the sheet is white.
    long differing = 0;
    for (int y = 0; y < raster->height; ++y) {
      const int picture_y = (page - 1) * 2376 + y;
      for (int x = 0; x < raster->width; ++x) {
        for (int channel = 0; channel < 3; ++channel) {
          const int shown = raster->rgb[(static_cast<size_t>(y) * 1836 + x) * 3 + channel];
          const int expected =
              picture_y < picture.height_px ? picture.rgb[(static_cast<size_t>(picture_y) * 1836 + x) * 3 + channel] : 255;
          if (shown != expected) ++differing;
        }
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST(PrintoutPdf, A4SheetsAreTrueSize) {
  const TempFolder folder;
  WriteFileBytes(folder / "job.prn", ThirteenLineStream());
  ASSERT_EQ(RenderPrint({(folder / "job.prn").string(), (folder / "job.pdf").string(), "--paper", "a4"}), 0);
  EXPECT_EQ(PdfInfo(folder / "job.pdf", "Pages"), "2");
  EXPECT_EQ(PdfInfo(folder / "job.pdf", "Page size"), "595.276 x 841.89 pts (A4)");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RenderPrint({(folder / "job.prn").string(), (folder / "job.pdf").string(), "--paper", "legal"}), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("usage"), std::string::npos);
}

TEST(PrintoutPdf, AStripEndingOnASheetBoundaryAddsNoBlankSheet) {
  const TempFolder folder;
  // Pictures whose printed strip (all but the bottom margin) is one sheet long, one row
  // longer, and two sheets long.
  struct Case {
    int strip_rows;
    int sheets;
  };
  for (const Case c : {Case{2376, 1}, Case{2377, 2}, Case{2 * 2376, 2}, Case{10, 1}}) {
    SCOPED_TRACE(c.strip_rows);
    PageGreyPicture picture;
    picture.width_px = 1836;
    picture.height_px = c.strip_rows + kPictureMarginPx;
    picture.grey.assign(static_cast<size_t>(picture.width_px) * static_cast<size_t>(picture.height_px), 255);
    std::string error;
    std::vector<uint8_t> pdf;
    ASSERT_TRUE(WriteGreyPicturePdf(picture, Paper::Letter, [&pdf](std::span<const uint8_t> bytes) {
      pdf.insert(pdf.end(), bytes.begin(), bytes.end());
      return true;
    }, error)) << error;
    WriteFileBytes(folder / "strip.pdf", pdf);
    EXPECT_EQ(PdfInfo(folder / "strip.pdf", "Pages"), std::to_string(c.sheets));
  }
}

// Each sheet is embedded indexed at the fewest bits that tell its shades apart, and shows
// every pixel in the page picture's ink colour whatever the bits.
class SheetBits : public ::testing::TestWithParam<int> {};

TEST_P(SheetBits, AreTheFewestForTheShadesAndShowEveryPixel) {
  const int shades = GetParam();
  const TempFolder folder;
  PageGreyPicture picture;
  picture.width_px = 1836;
  picture.height_px = 90;
  picture.grey.resize(static_cast<size_t>(picture.width_px) * static_cast<size_t>(picture.height_px));
  for (size_t i = 0; i < picture.grey.size(); ++i) {
    // Paper (255) and the darker shades, in stripes that fall across byte boundaries.
    const int shade = static_cast<int>((i / 7 + i / static_cast<size_t>(picture.width_px)) % static_cast<size_t>(shades));
    picture.grey[i] = static_cast<uint8_t>(255 - 13 * shade);
  }
  std::vector<uint8_t> pdf;
  std::string error;
  ASSERT_TRUE(WriteGreyPicturePdf(picture, Paper::Letter, [&pdf](std::span<const uint8_t> bytes) {
    pdf.insert(pdf.end(), bytes.begin(), bytes.end());
    return true;
  }, error)) << error;
  WriteFileBytes(folder / "sheet.pdf", pdf);

  const std::string images = CommandOutput("pdfimages -list '" + (folder / "sheet.pdf").string() + "' 2>&1");
  const int bits = shades <= 2 ? 1 : shades <= 4 ? 2 : shades <= 16 ? 4 : 8;
  // "page num type width height color comp bpc ...": one image, indexed, `bits` a pixel.
  std::istringstream lines(images);
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  ASSERT_EQ(rows.size(), 3u) << images;
  std::istringstream fields(rows[2]);
  std::string page, number, type, width, height, colour, components, bpc;
  fields >> page >> number >> type >> width >> height >> colour >> components >> bpc;
  EXPECT_EQ(colour, "index") << images;
  EXPECT_EQ(bpc, std::to_string(bits)) << images;

  const std::optional<Raster> raster = Rasterize(folder / "sheet.pdf", 1, folder.path());
  ASSERT_TRUE(raster.has_value());
  ASSERT_EQ(raster->width, picture.width_px);
  long differing = 0;
  for (int y = 0; y < raster->height; ++y) {
    for (int x = 0; x < raster->width; ++x) {
      const uint8_t grey = y < picture.height_px ? picture.grey[static_cast<size_t>(y) * 1836 + static_cast<size_t>(x)] : 255;
      const std::array<uint8_t, 3> colour_expected = PageInkColour(grey);
      for (size_t channel = 0; channel < 3; ++channel) {
        if (raster->rgb[(static_cast<size_t>(y) * 1836 + static_cast<size_t>(x)) * 3 + channel] != colour_expected[channel]) {
          ++differing;
        }
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Shades, SheetBits, ::testing::Values(1, 2, 3, 9, 17), ParamName());

TEST(PrintoutPdf, AnUnwritablePdfIsAFailure) {
  const TempFolder folder;
  WriteFileBytes(folder / "job.prn", std::vector<uint8_t>{27, '@'});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RenderPrint({(folder / "job.prn").string(), (folder / "no" / "such" / "job.pdf").string()}), 2);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot write"), std::string::npos);
}

// A path that can never be a printer stream gives one line and the bad-input status, and an
// endless device is read no further than the largest stream.
TEST(RenderPrintInput, FoldersAndEndlessOrUnreadableInputsGiveOneLine) {
  const TempFolder folder;
  WriteFileBytes(folder / "locked.prn", std::vector<uint8_t>{27, '@'});
  fs::permissions(folder / "locked.prn", fs::perms::none);
  struct Case {
    std::string path;
    const char* says;
  };
  std::vector<Case> cases = {{folder.path().string(), "is a folder"}, {"/dev/zero", "longer than 64 MB"}};
  if (::geteuid() != 0) cases.push_back({(folder / "locked.prn").string(), "cannot read"});  // root reads it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RenderPrint({c.path, (folder / "out.png").string()}), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    EXPECT_FALSE(fs::exists(folder / "out.png"));
  }
}

}  // namespace
}  // namespace korvidex
