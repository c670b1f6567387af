#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "print/pdf/drawing_pdf.h"
#include "tools/drawing_export.h"

namespace korvidex {

// Drawings written out as files: the one place that turns a drawing picture into any of the
// three formats, for `korvidex render` and for the window's export key.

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
