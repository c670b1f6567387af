/*
 * Builds an SVG document as one string in painting order: a full-size rectangle in colour 0, a
 * path for each further colour that has pixels, then the text runs at zero opacity.
 * ColourRectangles reduces a colour to rectangles and AppendPath writes them. All coordinates are
 * whole picture pixels. The pixel aspect enters only the height attribute, and the viewer
 * stretches the view box to it.
 */
#include "tools/drawing_svg.h"

#include <cstdio>

namespace korvidex {

namespace {

constexpr int kCellPx = 8;

// The rectangles as one path, each a subpath moved to from the start of the one before
// ("m" relative, after "z" the pen is back at the start), so that the numbers stay short.
void AppendPath(std::string& svg, const std::vector<PixelRect>& rectangles) {
  // The rectangles (8,0) 3 x 1 and (2,5) 4 x 2 give "M8 0h3v1h-3zm-6 5h4v2h-4z".
  int x = 0, y = 0;
  bool first = true;
  for (const PixelRect& rect : rectangles) {
    svg += first ? 'M' : 'm';
    svg += std::to_string(first ? rect.x : rect.x - x);
    svg += ' ';
    svg += std::to_string(first ? rect.y : rect.y - y);
    svg += 'h' + std::to_string(rect.width) + 'v' + std::to_string(rect.height) + 'h' + std::to_string(-rect.width) + 'z';
    x = rect.x;
    y = rect.y;
    first = false;
  }
}

}  // namespace

std::string HexColour(Rgb colour) {
  // Seven characters and the terminator fill this exactly, as long as each component fits two hex
  // digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
  return text;
}

std::string ShortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  // The three decimals guarantee a point in the string, so the trimming below stops there at the
  // latest and leaves the zeros of 240 alone.
  std::string number = text;
  while (number.back() == '0') number.pop_back();
  if (number.back() == '.') number.pop_back();
  // A small negative such as -0.0004 prints as "-0.000" and trims to "-0".
  return number == "-0" ? "0" : number;
}

std::string XmlEscaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char ch : text) {
    switch (ch) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += ch;
    }
  }
  return escaped;
}

std::string DrawingSvg(const DrawingPicture& picture, PixelShape shape, std::string_view title) {
  const double aspect = shape == PixelShape::Screen ? kScreenPixelAspect : 1.0;
  const std::string width = std::to_string(picture.width_px);
  const std::string height = std::to_string(picture.height_px);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" +
         ShortNumber(picture.height_px * aspect) + "\" viewBox=\"0 0 " + width + " " + height +
         "\" preserveAspectRatio=\"none\" shape-rendering=\"crispEdges\">\n";
  svg += "<title>" + XmlEscaped(title) + "</title>\n";
  // The picture must have at least one colour, since front() of an empty list is undefined.
  svg += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"" + HexColour(picture.colours.front()) + "\"/>\n";
  for (size_t colour = 1; colour < picture.colours.size(); ++colour) {
    const std::vector<PixelRect> rectangles = ColourRectangles(picture, static_cast<uint8_t>(colour));
    if (rectangles.empty()) continue;
    svg += "<path fill=\"" + HexColour(picture.colours[colour]) + "\" d=\"";
    AppendPath(svg, rectangles);
    svg += "\"/>\n";
  }
  // Each run lies over its cells, one character a cell, the baseline a pixel above the cell's foot.
  for (const TextRun& run : picture.text) {
    // In an area starting at row 3, column 10, a run at row 5, column 12 gets x 16 and baseline
    // 23.
    const int x = (run.column - picture.area.first_column) * kCellPx;
    const int baseline = (run.row - picture.area.first_row + 1) * kCellPx - 1;
    // textLength ties five characters to 40 units whatever font the viewer picks.
    svg += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(baseline) + "\" textLength=\"" +
           std::to_string(static_cast<int>(run.text.size()) * kCellPx) +
           "\" lengthAdjust=\"spacingAndGlyphs\" font-family=\"monospace\" font-size=\"8\" fill-opacity=\"0\" "
           "xml:space=\"preserve\">" +
           XmlEscaped(run.text) + "</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace korvidex
