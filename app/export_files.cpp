/*
 * Encodes a drawing picture as PNG, SVG or PDF and puts the result on the host's disk. The export
 * key enters at ExportActiveDrawing, which settles a file name, draws one picture per format and
 * hands each to WriteDrawingFile. SVG and PDF are built whole in memory and go out through
 * WriteExportFile, while the PNG writer takes the path itself. A failure comes back as false with
 * a reason, and the export key sums up the outcome in one notice.
 */
#include "app/export_files.h"

#include <cstring>

#include "core/ascii.h"
#include "editor/editor.h"
#include "editor/status.h"
#include "platform/drives.h"
#include "platform/host_file.h"
#include "platform/image_output.h"
#include "tools/drawing_page.h"

namespace korvidex {

DrawingPdfPage DrawingPdfPageOf(const DrawingPicture& picture, const ExportLook& look, std::string_view title,
                                std::string outline) {
  return DrawingPdfPage{LayOutDrawingPage(picture, look.shape, look.paper, title), std::move(outline)};
}

bool WriteDrawingFile(const DrawingPicture& picture, ExportFormat format, const ExportLook& look, std::string_view title,
                      const std::filesystem::path& path, std::string& error) {
  switch (format) {
    case ExportFormat::Png:
      return WriteIndexedPng(path.string(), picture.width_px, picture.height_px, picture.pixels, picture.colours, error);
    case ExportFormat::Svg: {
      const std::string svg = DrawingSvg(picture, look.shape, title);
      return WriteExportFile(path, std::span(reinterpret_cast<const uint8_t*>(svg.data()), svg.size()), error);
    }
    case ExportFormat::Pdf: {
      const DrawingPdfPage page = DrawingPdfPageOf(picture, look, title, {});
      std::vector<uint8_t> bytes;
      // The && leaves the target file untouched when the PDF cannot be made.
      return MakeDrawingPdf(std::span(&page, 1), title, bytes, error) && WriteExportFile(path, bytes, error);
    }
  }
  return false;
}

bool WriteExportFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error) {
  const int failure = WriteHostFile(path, bytes);
  // WriteHostFile gives 0 or an errno number; error changes only on failure.
  if (failure != 0) error = std::strerror(failure);
  return failure == 0;
}

namespace {

// The drawing's file name as the drives would write it, or "DRAWING" and its number while it
// has no name (or one no DOS file could have).
std::string ExportName(const Editor& editor) {
  const std::string& name = editor.document.Name(editor.active_drawing);
  std::string upper;
  for (const char ch : name) upper += AsciiUpper(ch);
  // A drawing named hlp gets a number too. Numbers count from 1, so active_drawing 0 gives
  // DRAWING1.
  if (name != "hlp" && !upper.empty() && IsValidDosName("KRV-ART." + upper)) return "KRV-ART." + upper;
  return "DRAWING" + std::to_string(editor.active_drawing + 1);
}

}  // namespace

void ExportActiveDrawing(Editor& editor, const std::filesystem::path& folder, Paper paper) {
  const std::string name = ExportName(editor);
  const CellGrid& cells = editor.document.Drawing(editor.active_drawing);
  const ExportLook look{std::nullopt, std::nullopt, PixelShape::Screen, paper};
  std::error_code failure;
  // This overload reports through the error code instead of throwing. A folder that could not be
  // made shows up below as a failed write.
  std::filesystem::create_directories(folder, failure);
  std::string written;
  std::string error;
  for (const ExportFormat format : {ExportFormat::Pdf, ExportFormat::Svg}) {
    const DrawingPicture picture =
        DrawDrawingPicture(cells, editor.glyphs, editor.column_limit, PictureLookFor(format, look, editor.settings.monitor_type));
    const std::filesystem::path path = folder / (name + std::string(ExportExtension(format)));
    std::string why;
    if (WriteDrawingFile(picture, format, look, DrawingTitle(name, picture.text), path, why)) {
      // The first file written shows its whole path, a later one only its extension:
      // "out/DRAWING1.pdf and .svg".
      written += written.empty() ? path.string() : " and " + std::string(ExportExtension(format));
    } else if (error.empty()) {
      error = path.filename().string() + ": " + why;
    }
  }
  if (error.empty()) {
    PostNotice(editor, "Exported " + written);
  } else if (written.empty()) {
    PostNotice(editor, "Not exported: " + error);
  } else {
    // One format worked and the other did not, so the notice names both.
    PostNotice(editor, "Exported " + written + "; not " + error);
  }
}

}  // namespace korvidex
