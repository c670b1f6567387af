/*
 * Runs the render command in-process on files in a temporary folder and checks its exit codes,
 * pictures and pages. The RenderCommand fixture gives a test its own folder, writes shipped files
 * or glyph sources there, and passes argument lists to RunRenderCommand through Run. Exit code 0
 * means written, 1 a wrong command line and 2 a failure to read, accept or write a file. One test
 * skips the command and checks the palette chart's page and pixels directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/shipped_disk.h"
#include "platform/image_output.h"
#include "app/render_command.h"
#include "tools/render.h"

namespace korvidex {
namespace {

bool Same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

class RenderCommand : public testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so tests of this fixture running side by side do not
    // share files. It is cleared first because a run that broke off may have left files behind,
    // and some checks rely on a file not being there.
    folder_ = std::filesystem::temp_directory_path() /
              ("korvidex-render-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  int Run(std::vector<std::string> args) {
    // The program name goes in before any pointer is taken, since inserting moves the strings and
    // would leave earlier pointers stale. The pointers reach into args, which lives until the
    // command returns.
    args.insert(args.begin(), "render");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return RunRenderCommand(static_cast<int>(argv.size()), argv.data());
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  void WriteShipped(const char* name) {
    const ShippedFile* file = FindShippedFile(name);
    // A failed ASSERT returns from this helper only; the calling test goes on without the file.
    ASSERT_NE(file, nullptr) << name;
    std::ofstream out(Path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(file->bytes.data()), static_cast<std::streamsize>(file->bytes.size()));
  }

  std::filesystem::path folder_;
};

TEST_F(RenderCommand, WritesPngsOfADrawingAndOfASheet) {
  WriteShipped("KRV-ART.DIC");
  WriteShipped("KRV-CHR.DAG");
  EXPECT_EQ(Run({Path("KRV-ART.DIC"), Path("dic.png")}), 0);
  EXPECT_EQ(Run({Path("KRV-ART.DIC"), Path("dic-general.png"), "--chars", Path("KRV-CHR.DAG"), "--small"}), 0);
  EXPECT_EQ(Run({"--sheet", Path("KRV-CHR.DAG"), Path("sheet.png")}), 0);
  for (const char* name : {"dic.png", "dic-general.png", "sheet.png"}) {
    std::ifstream in(Path(name), std::ios::binary);
    char signature[4] = {};
    in.read(signature, 4);
    // A PNG file starts with the byte 0x89 and then "PNG", so the first byte is left out. If the
    // file is missing, the zeros stay in the buffer and the comparison fails.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG") << name;
  }
}

TEST_F(RenderCommand, RefusesABadCommandLineWithOneAndAFailureWithTwo) {
  WriteShipped("KRV-ART.DIC");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // command reads it.
  std::ofstream(Path("not-an-image")) << "hello";
  EXPECT_EQ(Run({}), 1);
  EXPECT_EQ(Run({Path("KRV-ART.DIC")}), 1);
  EXPECT_EQ(Run({Path("KRV-ART.DIC"), Path("out.png"), "--chars"}), 1);
  EXPECT_EQ(Run({Path("KRV-ART.DIC"), Path("out.png"), "--colour"}), 1);
  EXPECT_EQ(Run({"--sheet", Path("KRV-ART.DIC")}), 1);
  EXPECT_EQ(Run({Path("missing"), Path("out.png")}), 2);
  EXPECT_EQ(Run({Path("not-an-image"), Path("out.png")}), 2);
  EXPECT_EQ(Run({Path("KRV-ART.DIC"), Path("out.png"), "--user-chars", Path("not-an-image")}), 2);
  EXPECT_EQ(Run({"--sheet", Path("missing"), Path("out.png")}), 2);
  // The drawing itself loads; what fails is the output, as the command does not create a missing
  // folder.
  EXPECT_EQ(Run({Path("KRV-ART.DIC"), Path("no-such-folder/out.png")}), 2);
}

TEST(PaletteChart, ShowsEveryVariantWithItsCodeAndTheNameFromTheSource) {
  // Code 128 + 84 + 4 * 2 + 3 = 223 is column 1, row 2, variant 3.
  static CompiledGlyphSet source;
  SourceError error;
  // Only the top row of glyph 223 has ink; the lambda adds the seven empty rows that complete the
  // block.
  ASSERT_TRUE(CompileGlyphSource("set main\nglyph 223 corner-left-up\n" + std::string(8, '3') + "\n" +
                                     [] {
                                       std::string rows;
                                       for (int row = 1; row < 8; ++row) rows += "00000000\n";
                                       return rows;
                                     }(),
                                 source, error))
      << error.line << ": " << error.message;
  const std::string page = PaletteChartMarkdown(source, "Chart", "chart.png");
  EXPECT_NE(page.find("![palette chart](chart.png)"), std::string::npos);
  EXPECT_NE(page.find("## Column 1\n"), std::string::npos);
  EXPECT_NE(page.find("| 2 | 3 | 223 | corner-left-up |\n"), std::string::npos);
  EXPECT_NE(page.find("| 2 | 2 | 222 | - |\n"), std::string::npos);  // no glyph in the source
  // A column holds 84 / 4 = 21 rows, 0 to 20. Code 463 is 128 + 84 * 3 + 4 * 20 + 3, the last
  // variant in the last row of column 3.
  EXPECT_NE(page.find("| 20 | 3 | 463 |"), std::string::npos);

  // The picture shows glyph 223's white top row at one pixel a pixel and enlarged; the other
  // variants of the row are black.
  const RgbImage chart = RenderPaletteChart(source);
  int white = 0;
  for (size_t at = 0; at < chart.rgb.size(); at += 3)
    white += Same({chart.rgb[at], chart.rgb[at + 1], chart.rgb[at + 2]}, DisplayColour(15)) ? 1 : 0;
  // Eight pixels at single size and 8 * 3 by 3 when enlarged three times: 8 + 72 = 80. The count
  // covers the whole picture, so anything else drawn in colour 15 would change it.
  EXPECT_EQ(white, 8 + 8 * 3 * 3);
}

TEST_F(RenderCommand, WritesThePaletteChartOfAGlyphSourceAsPictureAndPage) {
  std::string rows;
  for (int row = 0; row < 8; ++row) rows += "33333333\n";
  std::ofstream(Path("good.glyphs")) << "set main\nglyph 128 node-dot\n" << rows;
  std::ofstream(Path("user.glyphs")) << "set user\nglyph 4096 mine\n" << rows;
  // One row instead of eight, so the source does not compile and the command ends with 2.
  std::ofstream(Path("short.glyphs")) << "set main\nglyph 128 node-dot\n33333333\n";
  EXPECT_EQ(Run({"--chart", Path("good.glyphs"), Path("chart.png"), Path("chart.md")}), 0);
  std::ifstream picture(Path("chart.png"), std::ios::binary);
  char signature[4] = {};
  picture.read(signature, 4);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  std::ifstream page_file(Path("chart.md"));
  const std::string page((std::istreambuf_iterator<char>(page_file)), std::istreambuf_iterator<char>());
  EXPECT_NE(page.find("| 0 | 0 | 128 | node-dot |"), std::string::npos);
  // The command was given a full path, but the page links the picture by its bare file name, which
  // works as long as both lie in the same folder.
  EXPECT_NE(page.find("](chart.png)"), std::string::npos);

  EXPECT_EQ(Run({"--chart", Path("good.glyphs"), Path("chart.png")}), 1);
  EXPECT_EQ(Run({"--chart", Path("missing.glyphs"), Path("chart.png"), Path("chart.md")}), 2);
  EXPECT_EQ(Run({"--chart", Path("short.glyphs"), Path("chart.png"), Path("chart.md")}), 2);
  // This source is well formed, but the chart refuses a user set, and that counts as a failure,
  // not as a bad command line.
  EXPECT_EQ(Run({"--chart", Path("user.glyphs"), Path("chart.png"), Path("chart.md")}), 2);
  EXPECT_EQ(Run({"--chart", Path("good.glyphs"), Path("chart.png"), Path("no-such-folder/chart.md")}), 2);
}

TEST_F(RenderCommand, RefusesAGlyphNameLongerThan64CharactersWithItsLine) {
  std::string rows;
  for (int row = 0; row < 8; ++row) rows += "33333333\n";
  // 65 is the first length over the limit; the very long name must be refused in the same way,
  // with its true length in the message.
  for (const size_t length : {size_t{65}, size_t{100000}}) {
    std::ofstream(Path("long.glyphs")) << "set main\n# a glyph with a name no chart can show\n\nglyph 128 "
                                       << std::string(length, 'n') << "\n" << rows;
    // Each capture has to be collected before the next one starts, so both calls stay inside the
    // loop.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run({"--chart", Path("long.glyphs"), Path("chart.png"), Path("chart.md")}), 2) << length;
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("long.glyphs:4: the name is " + std::to_string(length) + " characters long, more than 64"),
              std::string::npos)
        << error;
    // The name must be refused before any picture is written. This holds as a check only while no
    // earlier run in this folder has succeeded, which is why the accepted 64-character name comes
    // after the loop.
    EXPECT_FALSE(std::filesystem::exists(Path("chart.png")));
  }
  std::ofstream(Path("longest.glyphs")) << "set main\nglyph 128 " << std::string(64, 'n') << "\n" << rows;
  EXPECT_EQ(Run({"--chart", Path("longest.glyphs"), Path("chart.png"), Path("chart.md")}), 0);
}

}  // namespace
}  // namespace korvidex
