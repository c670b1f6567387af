#include "app/render_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/export_files.h"
#include "assets/shipped_disk.h"
#include "core/ascii.h"
#include "support/test_support.h"
#include "tools/drawing_glyphs.h"
#include "tools/drawing_page.h"

namespace korvidex {
namespace {

namespace fs = std::filesystem;

struct Rendered {
  int status = 0;
  std::string out;
  std::string error;
};

Rendered Render(std::vector<std::string> args) {
  args.insert(args.begin(), "render");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Rendered run;
  run.status = RunRenderCommand(static_cast<int>(argv.size()), argv.data());
  run.out = testing::internal::GetCapturedStdout();
  run.error = testing::internal::GetCapturedStderr();
  return run;
}

void WriteShipped(const fs::path& folder, const std::string& name) {
  const ShippedFile* file = FindShippedFile(name.c_str());
  ASSERT_NE(file, nullptr) << name;
  WriteFileBytes(folder / name, file->bytes);
}

// Whether two pictures have one size and the same colour in every pixel; if not, how they differ.
::testing::AssertionResult SamePixels(const RgbPicture& shown, const RgbPicture& drawn) {
  if (shown.width != drawn.width || shown.height != drawn.height) {
    return ::testing::AssertionFailure() << shown.width << " x " << shown.height << " shown, " << drawn.width << " x "
                                         << drawn.height << " drawn";
  }
  size_t differing = 0;
  for (size_t i = 0; i < drawn.rgb.size(); ++i) differing += shown.rgb[i] != drawn.rgb[i] ? 1 : 0;
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " colour values differ";
}

std::vector<std::string> ShippedDrawingNames() {
  std::vector<std::string> names;
  for (const ShippedFile& file : ShippedFiles()) {
    if (std::string_view(file.name).starts_with("KRV-ART.")) names.emplace_back(file.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The value of one "Name: value" line of pdfinfo.
std::string PdfInfo(const fs::path& pdf, const std::string& name) {
  const std::string info = "\n" + CommandOutput("pdfinfo " + Quoted(pdf) + " 2>&1");
  const size_t at = info.find("\n" + name + ":");
  if (at == std::string::npos) return "(no " + name + " in: " + info + ")";
  const size_t start = info.find_first_not_of(' ', at + name.size() + 2);
  return info.substr(start, info.find('\n', start) - start);
}

// A shipped sample as the render command sees it, alone in a folder, so that nothing but the
// drawing's own cells decides its glyphs.
class ShippedSample : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { WriteShipped(folder_.path(), GetParam()); }
  fs::path Input() const { return folder_ / GetParam(); }
  fs::path Output(const std::string& name) const { return folder_ / name; }

  // The sample's first text, which its title holds, and the set that title names.
  std::string FirstText() {
    const auto drawing = std::make_unique<LoadedDrawing>();
    std::string error;
    EXPECT_TRUE(LoadDrawingFile(Input(), false, *drawing, error)) << error;
    const std::vector<TextRun> runs = TextRuns(drawing->cells, WholeArea(drawing->column_limit));
    return runs.empty() ? std::string() : runs.front().text;
  }

  // The cells of rows and columns 1 on that hold neither 0 nor 32.
  int FilledCells() {
    const auto drawing = std::make_unique<LoadedDrawing>();
    std::string error;
    EXPECT_TRUE(LoadDrawingFile(Input(), false, *drawing, error)) << error;
    int filled = 0;
    for (int column = 1; column < kDrawingColumns; ++column) {
      for (int row = 1; row <= kLastRow; ++row) {
        const int code = drawing->cells.At(row, column);
        filled += code != 0 && code != 32 ? 1 : 0;
      }
    }
    return filled;
  }

  TempFolder folder_;
};

TEST_P(ShippedSample, IsDrawnInItsOwnSetWithoutAnyOptionAndSaysWhich) {
  const std::string title = FirstText();
  // Each sample's title names its set; the four older ones are drawn in the electronics set.
  const char expected = title.ends_with("SET G") ? 'g' : 'e';
  const Rendered run = Render({Input().string(), Output("out.svg").string()});
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.out, GetParam() + ": set " + std::string(1, expected) + " (shipped)\n");
  // The sets given on the command line are used as they are, and nothing is said.
  EXPECT_EQ(Render({Input().string(), Output("out.svg").string(), "--set", expected == 'g' ? "e" : "g"}).out, "");
}

TEST_P(ShippedSample, SvgIsVectorTextThatShowsThePngPixelForPixel) {
  const Rendered svg = Render({Input().string(), Output("out.svg").string(), "--square"});
  const Rendered png = Render({Input().string(), Output("out.png").string(), "--crop", "--colours", "print"});
  ASSERT_EQ(svg.status, 0) << svg.error;
  ASSERT_EQ(png.status, 0) << png.error;
  const std::string text = ReadFileText(Output("out.svg"));
  const std::string title = FirstText();
  EXPECT_NE(text.find("<title>" + GetParam() + " - " + XmlEscaped(title) + "</title>"), std::string::npos);
  EXPECT_NE(text.find("fill-opacity=\"0\" xml:space=\"preserve\">" + XmlEscaped(title) + "</text>"), std::string::npos);
  EXPECT_NE(text.find("shape-rendering=\"crispEdges\""), std::string::npos);
  for (const char* reference : {"href", "url(", "<image", "<style", "@import"}) {
    EXPECT_EQ(text.find(reference), std::string::npos) << reference;
  }
  // A drawing of a few hundred cells, as the samples are, stays small; the symbol catalogues,
  // which show every part there is in thousands of cells, are larger.
  if (FilledCells() <= 500) {
    EXPECT_LT(text.size(), 40u * 1024u);
  }

  ASSERT_EQ(std::system(("rsvg-convert " + Quoted(Output("out.svg")) + " -o " + Quoted(Output("svg.png"))).c_str()), 0)
      << "rsvg-convert (librsvg2-bin) is needed";
  const std::optional<RgbPicture> shown = ReadPng(Output("svg.png"));
  const std::optional<RgbPicture> drawn = ReadPng(Output("out.png"));
  ASSERT_TRUE(shown && drawn);
  EXPECT_TRUE(SamePixels(*shown, *drawn));
}

TEST_P(ShippedSample, PdfPageHoldsTheTitleAsTextAndShowsThePngsInk) {
  const Rendered pdf = Render({Input().string(), Output("out.pdf").string()});
  const Rendered png = Render({Input().string(), Output("out.png").string(), "--crop", "--colours", "print"});
  ASSERT_EQ(pdf.status, 0) << pdf.error;
  ASSERT_EQ(png.status, 0) << png.error;
  const std::string title = GetParam() + " - " + FirstText();
  EXPECT_NE(CommandOutput("pdftotext " + Quoted(Output("out.pdf")) + " -").find(title), std::string::npos);
  EXPECT_EQ(PdfInfo(Output("out.pdf"), "Title"), title);

  // Where the layout puts the drawing: its background is the first fill after the heading.
  const std::optional<RgbPicture> drawn = ReadPng(Output("out.png"));
  ASSERT_TRUE(drawn);
  DrawingPicture size;
  size.width_px = drawn->width;
  size.height_px = drawn->height;
  size.colours = {Rgb{255, 255, 255}, Rgb{0, 0, 0}};
  size.pixels.assign(static_cast<size_t>(drawn->width) * static_cast<size_t>(drawn->height), 0);
  const DrawingPage layout = LayOutDrawingPage(size, PixelShape::Screen, Paper::Letter, title);
  const PageRect& area = layout.fills[1].rects.front();
  // The page rasterized by poppler with four raster pixels or more a picture pixel: the
  // centre of every picture pixel shows ink where the PNG has it and paper where it has none.
  const int dpi = std::max(150, static_cast<int>(4 * 72 * drawn->width / area.width_pt) + 1);
  ASSERT_EQ(std::system(("pdftocairo -png -singlefile -r " + std::to_string(dpi) + " " + Quoted(Output("out.pdf")) + " " +
                         Quoted(Output("page"))).c_str()),
            0)
      << "pdftocairo (poppler-utils) is needed";
  const std::optional<RgbPicture> page = ReadPng(Output("page.png"));
  ASSERT_TRUE(page);
  const double scale = dpi / 72.0;
  ASSERT_NEAR(page->width, layout.width_pt * scale, 1.0);
  const double pixel_width = area.width_pt / drawn->width * scale;
  const double pixel_height = area.height_pt / drawn->height * scale;
  size_t differing = 0;
  for (int y = 0; y < drawn->height; ++y) {
    for (int x = 0; x < drawn->width; ++x) {
      const int page_x = static_cast<int>(area.x_pt * scale + (x + 0.5) * pixel_width);
      const int page_y = static_cast<int>(area.y_pt * scale + (y + 0.5) * pixel_height);
      const bool ink = drawn->rgb[(static_cast<size_t>(y) * drawn->width + x) * 3] < 128;
      const bool shown = page->rgb[(static_cast<size_t>(page_y) * page->width + page_x) * 3] < 128;
      differing += ink != shown ? 1 : 0;
    }
  }
  EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(Samples, ShippedSample, testing::ValuesIn(ShippedDrawingNames()), ParamName());

// A browser shows the SVG as the PNG has it, pixel for pixel: headless chromium's picture of
// the file alone, at one device pixel a CSS pixel, in both colour schemes.
TEST(RenderSvg, ChromiumShowsItAsThePng) {
  TempFolder folder;
  for (const auto& [name, colours] : {std::pair{"KRV-ART.FLT", "screen"}, std::pair{"KRV-ART.FLO", "print"}}) {
    SCOPED_TRACE(name);
    WriteShipped(folder.path(), name);
    const fs::path input = folder / name;
    ASSERT_EQ(Render({input.string(), (folder / "out.svg").string(), "--square", "--colours", colours}).status, 0);
    ASSERT_EQ(Render({input.string(), (folder / "out.png").string(), "--crop", "--colours", colours}).status, 0);
    const std::optional<RgbPicture> drawn = ReadPng(folder / "out.png");
    ASSERT_TRUE(drawn);
    fs::remove(folder / "shown.png");
    const std::string command = "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
                                "--force-device-scale-factor=1 --user-data-dir=" + Quoted(folder / "profile") +
                                " --window-size=" + std::to_string(drawn->width) + "," + std::to_string(drawn->height) +
                                " --screenshot=" + Quoted(folder / "shown.png") + " " +
                                Quoted("file://" + (folder / "out.svg").string()) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "chromium is needed";
    const std::optional<RgbPicture> shown = ReadPng(folder / "shown.png");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(SamePixels(*shown, *drawn));
  }
}

TEST(RenderPdf, TurnsTheSheetToFitTheDrawingAndTakesA4) {
  TempFolder folder;
  WriteShipped(folder.path(), "KRV-ART.FLT");
  const std::string input = (folder / "KRV-ART.FLT").string();
  // The filter's crop is wider than tall: the sheet lies on its side.
  ASSERT_EQ(Render({input, (folder / "wide.pdf").string(), "--paper", "a4"}).status, 0);
  EXPECT_EQ(PdfInfo(folder / "wide.pdf", "Page size"), "841.89 x 595.276 pts (A4)");
  // The whole drawing, 131 columns by 80 rows of cells in the screen's shape, stands upright.
  ASSERT_EQ(Render({input, (folder / "whole.pdf").string(), "--whole"}).status, 0);
  EXPECT_EQ(PdfInfo(folder / "whole.pdf", "Page size"), "792 x 612 pts (letter)");
}

TEST(RenderCommandLine, RefusesWhatItCannotDoWithOneAndFailuresWithTwo) {
  TempFolder folder;
  WriteShipped(folder.path(), "KRV-ART.FLT");
  WriteFileBytes(folder / "KRV-ART.BAD", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
  const std::string input = (folder / "KRV-ART.FLT").string();
  const std::string out = (folder / "out.svg").string();
  EXPECT_EQ(Render({input, (folder / "out.gif").string()}).status, 1);
  EXPECT_EQ(Render({input, out, "--set", "x"}).status, 1);
  EXPECT_EQ(Render({input, out, "--colours", "sepia"}).status, 1);
  EXPECT_EQ(Render({input, out, "--paper", "legal"}).status, 1);
  EXPECT_EQ(Render({input, out, "--format", "svg"}).status, 1) << "--format is for folders";
  EXPECT_EQ(Render({folder.path().string(), (folder / "out").string()}).status, 1) << "a folder needs --format";
  EXPECT_EQ(Render({folder.path().string(), "--format", "pdf"}).status, 1) << "and a folder to write into";
  EXPECT_EQ(Render({folder.path().string(), "--one-pdf", (folder / "all.svg").string()}).status, 1);
  EXPECT_EQ(Render({(folder / "KRV-ART.BAD").string(), out}).status, 2);
  EXPECT_EQ(Render({(folder / "missing").string(), out}).status, 2);
  EXPECT_EQ(Render({input, out, "--chars", (folder / "KRV-ART.BAD").string()}).status, 2);
  EXPECT_EQ(Render({input, (folder / "no-such-folder" / "out.svg").string()}).status, 2);
  EXPECT_FALSE(fs::exists(out));
}

// A folder's own character files draw its drawings: here a copy of the general set named as
// a third set, which the electronics sample must then use.
TEST(RenderSets, ADrawingBesideItsOwnCharacterFilesUsesThem) {
  TempFolder folder;
  WriteShipped(folder.path(), "KRV-ART.FLT");
  const ShippedFile* general = FindShippedFile("KRV-CHR.DAG");
  ASSERT_NE(general, nullptr);
  WriteFileBytes(folder / "krv-chr.dax", general->bytes);
  const SetSource chosen = ChooseSetSource(CellGrid{}, folder.path(), SetRequest{});
  EXPECT_EQ(chosen.letter, 'X');
  EXPECT_EQ(chosen.main_file, folder / "krv-chr.dax");
  EXPECT_TRUE(chosen.user_file.empty()) << "no user file beside it: the shipped one";
  WriteShipped(folder.path(), "KRV-CHRU.DAE");
  EXPECT_EQ(ChooseSetSource(CellGrid{}, folder.path(), SetRequest{}).user_file, folder / "KRV-CHRU.DAE");
  // --set takes the folder's file of that letter where there is one, else the shipped one.
  WriteShipped(folder.path(), "KRV-CHR.DAG");
  EXPECT_EQ(ChooseSetSource(CellGrid{}, folder.path(), SetRequest{'G', {}, {}}).main_file, folder / "KRV-CHR.DAG");
  EXPECT_TRUE(ChooseSetSource(CellGrid{}, folder.path(), SetRequest{'E', {}, {}}).main_file.empty());

  fs::remove(folder / "KRV-CHR.DAG");
  const Rendered run = Render({(folder / "KRV-ART.FLT").string(), (folder / "x.png").string()});
  EXPECT_EQ(run.out, "KRV-ART.FLT: set x (krv-chr.dax)\n");
  const Rendered general_run = Render({(folder / "KRV-ART.FLT").string(), (folder / "g.png").string(), "--set", "g"});
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(general_run.status, 0);
  EXPECT_EQ(ReadFileBytes(folder / "x.png"), ReadFileBytes(folder / "g.png"));
}

// The shipped disk as an old disk would come: every file of drive A and one damaged drawing.
class ShippedDisk : public testing::Test {
 protected:
  void SetUp() override {
    for (const ShippedFile& file : ShippedFiles()) WriteFileBytes(disk_ / file.name, file.bytes);
    std::vector<uint8_t> damaged(FindShippedFile("KRV-ART.FLT")->bytes.begin(), FindShippedFile("KRV-ART.FLT")->bytes.end());
    damaged.resize(damaged.size() / 2);  // cut short
    WriteFileBytes(disk_ / "KRV-ART.CUT", damaged);
  }
  fs::path Disk() const { return disk_.path(); }

  TempFolder disk_;
  TempFolder out_;
};

TEST_F(ShippedDisk, ConvertsInOneCommandReportingAndSkippingTheDamagedFile) {
  const std::vector<std::string> names = ShippedDrawingNames();
  const Rendered run = Render({Disk().string(), (out_ / "svg").string(), "--format", "svg"});
  EXPECT_EQ(run.status, 1) << "one drawing failed";
  EXPECT_NE(run.error.find("render: KRV-ART.CUT is not a memory-image file"), std::string::npos) << run.error;
  EXPECT_NE(run.error.find("skipped"), std::string::npos);
  for (const std::string& name : names) {
    EXPECT_TRUE(fs::exists(out_ / "svg" / (name + ".svg"))) << name;
    EXPECT_NE(run.out.find(name + " -> " + (out_ / "svg" / (name + ".svg")).string() + ", set "), std::string::npos)
        << run.out;
  }
  EXPECT_NE(run.out.find("KRV-ART.FLO -> " + (out_ / "svg" / "KRV-ART.FLO.svg").string() + ", set g (KRV-CHR.DAG)"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(out_ / "svg" / "KRV-ART.CUT.svg"));
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), static_cast<long>(names.size()));

  fs::remove(Disk() / "KRV-ART.CUT");
  EXPECT_EQ(Render({Disk().string(), (out_ / "png").string(), "--format", "png"}).status, 0);
  EXPECT_TRUE(fs::exists(out_ / "png" / "KRV-ART.WIR.png"));
}

TEST_F(ShippedDisk, OnePdfHasAPageAndAnOutlineEntryPerDrawing) {
  const std::vector<std::string> names = ShippedDrawingNames();
  const fs::path pdf = out_ / "disk.pdf";
  const Rendered run = Render({Disk().string(), "--one-pdf", pdf.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(std::to_string(names.size()) + " drawings -> " + pdf.string()), std::string::npos) << run.out;
  EXPECT_EQ(PdfInfo(pdf, "Pages"), std::to_string(names.size()));
  const std::string outline = CommandOutput("qpdf --json --json-key=outlines " + Quoted(pdf));
  ASSERT_FALSE(outline.empty()) << "qpdf is needed";
  for (size_t i = 0; i < names.size(); ++i) {
    const size_t entry = outline.find("\"destpageposfrom1\": " + std::to_string(i + 1) + ",");
    ASSERT_NE(entry, std::string::npos) << names[i];
    EXPECT_EQ(outline.find("\"title\": \"" + names[i] + "\"", entry), outline.find("\"title\"", entry)) << names[i];
  }
  // Each page is searchable for its drawing's title.
  EXPECT_NE(CommandOutput("pdftotext " + Quoted(pdf) + " -").find("KRV-ART.WIR - WIRING PLAN - SET G"), std::string::npos);
}

}  // namespace
}  // namespace korvidex
