/*
 * Checks that exporting an editor's active drawing writes a PDF and an SVG into a folder, names
 * both after the drawing and puts the outcome in the status text. The fixture fills the drawing;
 * the tests then export through the machine's export handler or by a direct call. The PDF is read
 * back with the pdftotext and pdfinfo programs, which must be installed.
 */
#include "app/export_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "assets/shipped_disk.h"
#include "core/memory_image.h"
#include "editor/editor.h"
#include "editor/status.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

// An editor with the shipped electronics glyphs and "RC FILTER" typed into drawing 2.
struct ExportFixture {
  TestMachine t;
  std::unique_ptr<Editor> editor = std::make_unique<Editor>(t.machine);
  TempFolder data;

  ExportFixture() {
    editor->main_glyphs.LoadSet([](std::span<uint16_t> set) {
      EXPECT_EQ(ParseMemoryImage(FindShippedFile("KRV-CHR.DAE")->bytes, set), MemoryImageResult::Done);
    });
    // Counts from zero, so 1 is drawing 2; the SetCell calls below pass the same index.
    editor->active_drawing = 1;
    const std::string text = "RC FILTER";
    for (size_t i = 0; i < text.size(); ++i) editor->document.SetCell(1, 2, 3 + static_cast<int>(i), text[i]);
    editor->document.SetCell(1, 3, 3, 216);  // a wire
  }
};

TEST(ExportActiveDrawing, WritesPdfAndSvgUnderTheDrawingsFileNameWhenTheHostAsks) {
  ExportFixture f;
  f.editor->document.SetName(1, "rcf");
  // Not created here, so the export has to make the folder itself.
  const std::filesystem::path folder = f.data / "EXPORTS";
  int exports = 0;
  f.t.machine.SetExportHandler([&] {
    ++exports;
    ExportActiveDrawing(*f.editor, folder, Paper::A4);
  });
  // Two presses before the program looks write the same files once.
  f.t.host.ReportExportRequest();
  f.t.host.ReportExportRequest();
  (void)f.t.machine.ReadKey();
  EXPECT_EQ(exports, 1);
  (void)f.t.machine.ReadKey();
  // The first read used up the request, so a second one finds nothing to export.
  EXPECT_EQ(exports, 1);

  // The name "rcf" becomes the upper-case extension of KRV-ART, and .svg or .pdf is added after
  // it.
  const std::string svg = ReadFileText(folder / "KRV-ART.RCF.svg");
  EXPECT_NE(svg.find("<title>KRV-ART.RCF - RC FILTER</title>"), std::string::npos);
  EXPECT_NE(svg.find(">RC FILTER</text>"), std::string::npos);
  EXPECT_NE(CommandOutput("pdftotext '" + (folder / "KRV-ART.RCF.pdf").string() + "' -").find("RC FILTER"),
            std::string::npos);
  EXPECT_NE(CommandOutput("pdfinfo '" + (folder / "KRV-ART.RCF.pdf").string() + "'").find("(A4)"), std::string::npos);
  EXPECT_TRUE(StatusText(*f.editor).starts_with("Exported " + (folder / "KRV-ART.RCF.pdf").string() + " and .svg"))
      << StatusText(*f.editor);
}

TEST(ExportActiveDrawing, NamesAnUnnamedDrawingByItsNumberAndSaysWhyNothingWasWritten) {
  ExportFixture f;
  ExportActiveDrawing(*f.editor, f.data.path(), Paper::Letter);
  EXPECT_TRUE(std::filesystem::exists(f.data / "DRAWING2.pdf"));
  EXPECT_TRUE(std::filesystem::exists(f.data / "DRAWING2.svg"));

  // A file where the folder should be.
  WriteFileBytes(f.data / "EXPORTS", std::vector<uint8_t>{1});
  ExportActiveDrawing(*f.editor, f.data / "EXPORTS", Paper::Letter);
  // A regular file now holds the folder's path, so nothing can be created beneath it. The reason
  // after the last colon is left open.
  EXPECT_TRUE(StatusText(*f.editor).starts_with("Not exported: DRAWING2.pdf: ")) << StatusText(*f.editor);
}

}  // namespace
}  // namespace korvidex
