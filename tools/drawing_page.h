#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/image_output.h"
#include "print/paper.h"
#include "tools/drawing_picture.h"
#include "tools/drawing_svg.h"

namespace korvidex {

// A drawing laid out on one sheet of paper, in points from the sheet's top-left corner: what
// every PDF writer of the program draws (cairo on the desktop, the page's PDF library in the
// browser), so that both give the same page.

inline constexpr double kPageMarginPt = 36.0;  // half an inch all round

struct PageRect {
  double x_pt = 0, y_pt = 0, width_pt = 0, height_pt = 0;
};
// Rectangles filled in one colour.
struct PageFill {
  Rgb colour{};
  std::vector<PageRect> rects;
};
// Invisible text over a row of cells: each character takes one cell of `cell_width_pt`
// by `cell_height_pt` from (x_pt, y_pt), the top-left corner of the first.
struct PageText {
  double x_pt = 0, y_pt = 0, cell_width_pt = 0, cell_height_pt = 0;
  std::string text;
};

struct DrawingPage {
  double width_pt = 0, height_pt = 0;  // the sheet, upright or turned, whichever fits the drawing larger
  std::string title;                   // the page's heading and the document's title
  std::vector<PageFill> fills;         // in order: the heading, the drawing's background, its colours
  std::vector<PageText> text;          // the heading and every text run of the drawing
};

// The page for `picture`: the sheet turned to fit, the title along the top margin in the
// screen's font, the drawing below it as large as fits (up to an inch a cell) in its pixel
// shape, centred across the sheet.
DrawingPage LayOutDrawingPage(const DrawingPicture& picture, PixelShape shape, Paper paper, std::string_view title);

// The page as JSON for the browser's PDF writer:
// {"width":W,"height":H,"title":"...","fills":[{"colour":"#rrggbb","rects":[x,y,w,h,...]}],
//  "text":[{"x":X,"y":Y,"cellWidth":CW,"cellHeight":CH,"text":"..."}]}.
std::string DrawingPageJson(const DrawingPage& page);

}  // namespace korvidex
