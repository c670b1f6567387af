#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/drawing_store.h"
#include "print/paper.h"
#include "tools/drawing_picture.h"
#include "tools/drawing_svg.h"

namespace korvidex {

// What every writer of drawing files (the render command, the window's export key, the page)
// needs to know besides the picture: the formats, how each draws a drawing unless told, and
// the drawing file itself.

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

}  // namespace korvidex
