#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/printer.h"
#include "print/page_render.h"
#include "print/paper.h"

namespace korvidex {

// Printouts as PDF files at true size: the paper strip of the page picture (216 pixels an
// inch) cut into fanfold sheets, one PDF page per sheet.

// How many sheets the picture's strip takes (SheetCount of its height).
inline int SheetCount(const PagePicture& picture, Paper paper) { return SheetCount(picture.height_px, paper); }

// Writes the picture as a PDF of SheetCount sheets, centred across each sheet at 72/216
// points a pixel. False with `error` set when the file cannot be written.
bool WritePagePicturePdf(const PagePicture& picture, Paper paper, const std::string& path, std::string& error);

// The PDF of a whole printer stream, as render-print draws it.
bool WritePrintoutPdf(std::span<const uint8_t> stream, Paper paper, const std::string& path, std::string& error);

// WritePrintoutPdf on `paper`, in the shape the printer ports take.
PdfMaker PrintoutPdfMaker(Paper paper);

}  // namespace korvidex
