#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "print/paper.h"
#include "print/pdf/drawing_pdf.h"
#include "tools/drawing_picture.h"
#include "tools/drawing_svg.h"

namespace korvidex {

// Drawings written out as PDF, SVG or PNG files: the one place that turns a drawing and its
// glyphs into any of the three, for `korvidex render` and for the window's export key.

enum class ExportFormat : uint8_t { Pdf, Svg, Png };

// "pdf", "svg" or "png", without case.
std::optional<ExportFormat> ExportFormatFromName(std::string_view name);
// The format a file name's extension names.
std::optional<ExportFormat> ExportFormatOfFile(std::string_view path);
// ".pdf", ".svg", ".png".
std::string_view ExportExtension(ExportFormat format);

// How a drawing is drawn; what is not given follows the format: PDF and SVG are cropped and
// in print colours, PNG shows the whole drawing in the screen's colours.
struct ExportLook {
  std::optional<PictureExtent> extent;
  std::optional<PictureColours> colours;
  PixelShape shape = PixelShape::Screen;  // PDF and SVG only: a PNG has one pixel a screen pixel
  Paper paper = Paper::Letter;
};
PictureLook PictureLookFor(ExportFormat format, const ExportLook& look, std::string_view monitor_type);

// A drawing as its file holds it: the cells, the drawing size it was saved in, its name.
struct LoadedDrawing {
  CellGrid cells;
  int column_limit = kLargeColumnLimit;
  std::string file_name;  // "KRV-ART.FLT"
};

// Reads a drawing file: a memory image of at most one drawing. The size is the one its length
// says (16200 bytes or fewer a small drawing), unless `small` says small. False with `error`
// set for a file that cannot be read or is no drawing file; `unreadable` tells a path that is
// no readable file (a folder, no permission) from a damaged one.
bool LoadDrawingFile(const std::filesystem::path& path, bool small, LoadedDrawing& drawing, std::string& error,
                     bool* unreadable = nullptr);

// The settings file's monitor type in `folder` ("M" when there is none): a drawing shown in
// the screen's colours takes the colours its own installation gave it.
std::string FolderMonitorType(const std::filesystem::path& folder);

// The PDF page of one drawing.
DrawingPdfPage DrawingPdfPageOf(const DrawingPicture& picture, const ExportLook& look, std::string_view title,
                                std::string outline);

// Writes the picture as one file of `format`. False with `error` set when it cannot be made
// or written.
bool WriteDrawingFile(const DrawingPicture& picture, ExportFormat format, const ExportLook& look, std::string_view title,
                      const std::filesystem::path& path, std::string& error);

// Writes bytes as the whole new content of `path`.
bool WriteExportFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error);

struct Editor;
// The window's export key: the active drawing in the editor's own glyphs, cropped, in print
// colours, written as PDF (on `paper`) and SVG into `folder` (made when missing) under its
// file's name, "KRV-ART.RCF.pdf" and "KRV-ART.RCF.svg" ("DRAWING1" for drawing 1 while it has
// no name). The status line says where they went, or why they did not.
void ExportActiveDrawing(Editor& editor, const std::filesystem::path& folder, Paper paper);

}  // namespace korvidex
