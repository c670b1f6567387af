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
// inch) cut into fanfold sheets, one PDF page per sheet. Each sheet is one image, indexed
// in the ink colours of the page picture at the fewest bits a pixel that tell the sheet's
// shades apart (1 bit for paper and one shade, 4 bits for up to 16), compressed as the PNG
// files are. The picture is made a band at a time: the whole picture is never held, only
// one sheet of it.

// How many sheets the picture's strip takes (SheetCount of its height).
inline int SheetCount(const PagePicture& picture, Paper paper) { return SheetCount(picture.height_px, paper); }

// The PDF of a printer stream, as render-print draws it, written through `sink` as it is
// made. `work` (when given) is told how far the making is and may ask it to stop; `report`
// (when given) gets what the stream reader met.
bool WritePrintoutPdf(std::span<const uint8_t> stream, Paper paper, const PdfSink& sink, PdfWork* work,
                      std::string& error, PageReport* report = nullptr);
// The same for a picture already made.
bool WriteGreyPicturePdf(const PageGreyPicture& picture, Paper paper, const PdfSink& sink, std::string& error);
// WritePrintoutPdf into the file `path`.
bool WritePrintoutPdfFile(std::span<const uint8_t> stream, Paper paper, const std::string& path, std::string& error,
                          PageReport* report = nullptr);

// WritePrintoutPdf on `paper`, in the shape the printer ports take.
PdfMaker PrintoutPdfMaker(Paper paper);

}  // namespace korvidex
