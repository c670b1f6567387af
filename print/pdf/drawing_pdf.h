#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/drawing_page.h"

namespace korvidex {

// Drawings as vector PDF pages: each DrawingPage one page of its own size, its fills as
// filled rectangles, its text invisible over the cells it stands for (text that searches and
// copies, drawn in a font whose glyphs draw nothing).
struct DrawingPdfPage {
  DrawingPage page;
  std::string outline;  // the page's entry in the document outline; none when empty
};

// The PDF's bytes, with `title` in its information. False with `error` set when cairo
// cannot be loaded or fails.
bool MakeDrawingPdf(std::span<const DrawingPdfPage> pages, std::string_view title, std::vector<uint8_t>& bytes,
                    std::string& error);

}  // namespace korvidex
