/*
 * Lays a finished picture out on one sheet in points and writes that layout as JSON. The sheet is
 * tried upright and turned, and the way that gives the larger picture pixel sets the scale for
 * everything that follows. Fills are built back to front: heading, background rectangle, then one
 * fill for each further colour that has pixels. The text runs are placed on the same cell grid, so
 * they lie over the drawn letters.
 */
#include "tools/drawing_page.h"

#include <algorithm>
#include <cstdio>

#include "core/screen.h"

namespace korvidex {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr int kCellPx = 8;
// The heading's characters: 8 x 8 screen-font pixels of at most 1.25 points (10-point text).
constexpr double kTitlePixelPt = 1.25;
constexpr double kTitleGapPt = 8.0;
// A cell is never drawn larger than an inch, however small the drawing.
constexpr double kLargestPixelPt = kPointsPerInch / kCellPx;

struct Fit {
  double sheet_width_pt = 0, sheet_height_pt = 0;
  double title_pixel_pt = 0;
  double pixel_pt = 0;  // the width of a picture pixel; its height is pixel_pt times the aspect
};

// Works out the scale for one way of laying the sheet. A long title shrinks to the usable width:
// on a sheet 612 points wide, 540 are usable, so 54 characters keep 1.25 points a pixel and 60 get
// 1.125. With no title the pixel size stays at 1.25, so the heading's space is kept free all the
// same.
Fit FitOn(double sheet_width_pt, double sheet_height_pt, int width_px, int height_px, double aspect, size_t title_length) {
  Fit fit{sheet_width_pt, sheet_height_pt, kTitlePixelPt, 0};
  const double usable_width = sheet_width_pt - 2 * kPageMarginPt;
  if (title_length > 0) fit.title_pixel_pt = std::min(kTitlePixelPt, usable_width / (kCellPx * static_cast<double>(title_length)));
  const double usable_height = sheet_height_pt - 2 * kPageMarginPt - kCellPx * fit.title_pixel_pt - kTitleGapPt;
  // The height is divided by the aspect because a pixel is that much taller than wide. The last
  // term caps a pixel at 9 points: a picture 8 pixels wide would otherwise get 67.5 on 540 usable
  // points.
  fit.pixel_pt = std::min({usable_width / width_px, usable_height / (height_px * aspect), kLargestPixelPt});
  return fit;
}

// The title in the screen font: each run of set pixels along a font row is one rectangle.
PageFill TitleFill(std::string_view title, double left_pt, double top_pt, double pixel_pt) {
  PageFill fill{Rgb{0, 0, 0}, {}};
  const auto& font = ScreenFont();
  for (size_t i = 0; i < title.size(); ++i) {
    // Through unsigned char, so that a code above 127 does not become a negative index into the
    // font.
    const size_t ch = static_cast<unsigned char>(title[i]);
    for (int row = 0; row < kCellPx; ++row) {
      const uint8_t bits = font[ch * kCellPx + static_cast<size_t>(row)];
      for (int column = 0; column < kCellPx;) {
        // Bit 7 is the leftmost pixel of a font row.
        if ((bits >> (7 - column) & 1) == 0) {
          ++column;
          continue;
        }
        const int start = column;
        while (column < kCellPx && (bits >> (7 - column) & 1) != 0) ++column;
        // One rectangle covers the whole run: a row of 0x3C starts at column 2 and is 4 pixels
        // wide.
        fill.rects.push_back(PageRect{left_pt + (static_cast<double>(i) * kCellPx + start) * pixel_pt, top_pt + row * pixel_pt,
                                      (column - start) * pixel_pt, pixel_pt});
      }
    }
  }
  return fill;
}

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (const char ch : text) {
    if (ch == '"' || ch == '\\') {
      quoted += '\\';
      quoted += ch;
    } else if (static_cast<unsigned char>(ch) < 32) {
      // The longest escape is six characters and its end mark, so eight bytes hold it.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(ch));
      quoted += escape;
    } else {
      quoted += ch;
    }
  }
  return quoted + "\"";
}

}  // namespace

DrawingPage LayOutDrawingPage(const DrawingPicture& picture, PixelShape shape, Paper paper, std::string_view title) {
  const double aspect = shape == PixelShape::Screen ? kScreenPixelAspect : 1.0;
  const double short_pt = PaperWidthInches(paper) * kPointsPerInch;
  const double long_pt = PaperHeightInches(paper) * kPointsPerInch;
  // At least one pixel each way, since FitOn divides by both.
  const int width_px = std::max(1, picture.width_px);
  const int height_px = std::max(1, picture.height_px);
  const Fit upright = FitOn(short_pt, long_pt, width_px, height_px, aspect, title.size());
  const Fit turned = FitOn(long_pt, short_pt, width_px, height_px, aspect, title.size());
  // A tie stays upright. On a 612 by 792 sheet with a short title and square pixels, an 800 by 400
  // picture gets 0.675 points a pixel upright and 0.9 turned, so the sheet is turned.
  const Fit& fit = turned.pixel_pt > upright.pixel_pt ? turned : upright;

  DrawingPage page;
  page.width_pt = fit.sheet_width_pt;
  page.height_pt = fit.sheet_height_pt;
  page.title = std::string(title);
  const double pixel_width = fit.pixel_pt;
  const double pixel_height = fit.pixel_pt * aspect;
  const double left = (page.width_pt - width_px * pixel_width) / 2.0;
  // Must take the same heading space that FitOn subtracted, or the drawing would run past the
  // bottom margin.
  const double top = kPageMarginPt + kCellPx * fit.title_pixel_pt + kTitleGapPt;

  if (!title.empty()) {
    page.fills.push_back(TitleFill(title, kPageMarginPt, kPageMarginPt, fit.title_pixel_pt));
    page.text.push_back(PageText{kPageMarginPt, kPageMarginPt, kCellPx * fit.title_pixel_pt, kCellPx * fit.title_pixel_pt,
                                 std::string(title)});
  }
  // Colour 0 is laid down as one rectangle under the whole picture, so the loop below starts at 1.
  // It has to come before the other colours, which are painted over it.
  page.fills.push_back(PageFill{picture.colours.front(), {PageRect{left, top, width_px * pixel_width, height_px * pixel_height}}});
  for (size_t colour = 1; colour < picture.colours.size(); ++colour) {
    PageFill fill{picture.colours[colour], {}};
    for (const PixelRect& rect : ColourRectangles(picture, static_cast<uint8_t>(colour))) {
      fill.rects.push_back(PageRect{left + rect.x * pixel_width, top + rect.y * pixel_height, rect.width * pixel_width,
                                    rect.height * pixel_height});
    }
    if (!fill.rects.empty()) page.fills.push_back(std::move(fill));
  }
  for (const TextRun& run : picture.text) {
    // Runs carry drawing coordinates, so the area's first cell is taken off: column 12 in an area
    // that starts at column 10 lies two cells, or 16 pixels, from the left edge.
    page.text.push_back(PageText{left + (run.column - picture.area.first_column) * kCellPx * pixel_width,
                                 top + (run.row - picture.area.first_row) * kCellPx * pixel_height, kCellPx * pixel_width,
                                 kCellPx * pixel_height, run.text});
  }
  return page;
}

std::string DrawingPageJson(const DrawingPage& page) {
  std::string json = "{\"width\":" + ShortNumber(page.width_pt) + ",\"height\":" + ShortNumber(page.height_pt) +
                     ",\"title\":" + JsonString(page.title) + ",\"fills\":[";
  for (size_t i = 0; i < page.fills.size(); ++i) {
    if (i > 0) json += ',';
    json += "{\"colour\":\"" + HexColour(page.fills[i].colour) + "\",\"rects\":[";
    bool first = true;
    // Four numbers a rectangle go into one flat array, so a reader has to take them in fours.
    for (const PageRect& rect : page.fills[i].rects) {
      if (!first) json += ',';
      first = false;
      json += ShortNumber(rect.x_pt) + ',' + ShortNumber(rect.y_pt) + ',' + ShortNumber(rect.width_pt) + ',' + ShortNumber(rect.height_pt);
    }
    json += "]}";
  }
  json += "],\"text\":[";
  for (size_t i = 0; i < page.text.size(); ++i) {
    const PageText& text = page.text[i];
    if (i > 0) json += ',';
    json += "{\"x\":" + ShortNumber(text.x_pt) + ",\"y\":" + ShortNumber(text.y_pt) + ",\"cellWidth\":" + ShortNumber(text.cell_width_pt) +
            ",\"cellHeight\":" + ShortNumber(text.cell_height_pt) + ",\"text\":" + JsonString(text.text) + "}";
  }
  return json + "]}";
}

}  // namespace korvidex
