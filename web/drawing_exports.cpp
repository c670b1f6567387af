// The page's downloads of drawings and printouts: the program draws them as `korvidex render`
// does, and the page's PDF library puts the pages it lays out on paper.

#include <emscripten.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/host_file.h"
#include "platform/image_output.h"
#include "print/page_render.h"
#include "print/paper.h"
#include "tools/drawing_export.h"
#include "tools/drawing_glyphs.h"
#include "tools/drawing_page.h"
#include "tools/drawing_svg.h"

namespace korvidex {
namespace {

constexpr int kDone = 0;
constexpr int kNoDrawing = 1;
constexpr int kFailed = 2;

bool WriteText(const std::string& path, const std::string& text) {
  return WriteHostFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) == 0;
}

int ExportDrawing(const std::filesystem::path& folder, const std::string& name, std::string_view format_name,
                  std::string_view paper_name, const std::string& out_path) {
  // "page" is the PDF's page as its description, which the page's PDF library draws.
  const bool page = format_name == "page";
  const std::optional<ExportFormat> format = page ? ExportFormat::Pdf : ExportFormatFromName(format_name);
  const std::optional<Paper> paper = PaperFromName(paper_name);
  if (!format || (*format == ExportFormat::Pdf && !page) || !paper) return kFailed;
  // A drawing and two glyph sets hold hundreds of kilobytes: kept off the stack.
  const auto drawing = std::make_unique<LoadedDrawing>();
  const auto sets = std::make_unique<GlyphSets>();
  std::string error;
  if (!LoadDrawingFile(folder / name, false, *drawing, error)) return kNoDrawing;
  drawing->file_name = name;
  if (!LoadSets(ChooseSetSource(drawing->cells, folder, SetRequest{}), *sets, error)) return kFailed;
  ExportLook look;
  look.paper = *paper;
  const DrawingPicture picture =
      DrawDrawingPicture(drawing->cells, *sets, drawing->column_limit, PictureLookFor(*format, look, FolderMonitorType(folder)));
  const std::string title = DrawingTitle(name, picture.text);
  switch (*format) {
    case ExportFormat::Png:
      return WriteIndexedPng(out_path, picture.width_px, picture.height_px, picture.pixels, picture.colours, error) ? kDone
                                                                                                                    : kFailed;
    case ExportFormat::Svg:
      return WriteText(out_path, DrawingSvg(picture, look.shape, title)) ? kDone : kFailed;
    case ExportFormat::Pdf:
      return WriteText(out_path, DrawingPageJson(LayOutDrawingPage(picture, look.shape, look.paper, title))) ? kDone : kFailed;
  }
  return kFailed;
}

int PrintoutSheets(int width_px, int height_px, std::string_view paper_name, const std::string& out_path) {
  const std::optional<Paper> paper = PaperFromName(paper_name);
  if (!paper) return kFailed;
  constexpr double kPointsPerPixel = 72.0 / kUnitsPerInchDown;
  const double width_pt = PaperWidthInches(*paper) * 72.0;
  const std::string json = "{\"width\":" + ShortNumber(width_pt) + ",\"height\":" +
                           ShortNumber(PaperHeightInches(*paper) * 72.0) + ",\"sheets\":" +
                           std::to_string(SheetCount(height_px, *paper)) + ",\"left\":" +
                           ShortNumber((width_pt - width_px * kPointsPerPixel) / 2.0) + ",\"pictureWidth\":" +
                           ShortNumber(width_px * kPointsPerPixel) + ",\"pictureHeight\":" +
                           ShortNumber(height_px * kPointsPerPixel) + "}";
  return WriteText(out_path, json) ? kDone : kFailed;
}

}  // namespace
}  // namespace korvidex

extern "C" {

// Writes the drawing file `name` of the drive folder `folder` to `out_path` as `format`:
// "svg", "png", or "page", the JSON description of its PDF page on `paper` ("letter" or
// "a4"; DrawingPageJson). It is drawn as `korvidex render` draws it: cropped in print colours
// for SVG and PDF, whole in the screen's colours for PNG, in the folder's own glyphs or the
// shipped set that fits it best. Returns 0, 1 for a file that is no drawing file, 2 when it
// cannot be drawn or written.
EMSCRIPTEN_KEEPALIVE int korvidex_export_drawing(const char* folder, const char* name, const char* format,
                                                 const char* paper, const char* out_path) {
  return korvidex::ExportDrawing(folder, name, format, paper, out_path);
}

// The sheets of a print job's PDF, as the desktop cuts its page picture (`width_px` by
// `height_px`, 216 pixels an inch) into `paper`: JSON {"width":W,"height":H,"sheets":N,
// "left":L,"pictureWidth":PW,"pictureHeight":PH} in points, the picture centred across each
// sheet and moved up a sheet's height from one sheet to the next. Returns 0, or 2 for a
// paper that is not "letter" or "a4" or a file that cannot be written.
EMSCRIPTEN_KEEPALIVE int korvidex_printout_sheets(int width_px, int height_px, const char* paper, const char* out_path) {
  return korvidex::PrintoutSheets(width_px, height_px, paper, out_path);
}

}
