// A drawing file of any cells drawn for the world outside: whatever codes the cells hold
// (negative, past the user set, text anywhere), the picture covers its area, the rectangles of
// each colour cover exactly its pixels, the text is printable, the SVG's text is escaped and
// the PDF page's shapes stay on the sheet. The set choice weighs the same cells.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "assets/shipped_disk.h"
#include "core/memory_image.h"
#include "fuzz_support.h"
#include "tools/drawing_glyphs.h"
#include "tools/drawing_page.h"
#include "tools/drawing_picture.h"
#include "tools/drawing_svg.h"

namespace {

using korvidex::fuzz::Expect;

// Both sets are loaded on the first call and kept for the life of the process, so later inputs
// reuse them and only their own cells differ.
const korvidex::GlyphSets& ShippedSets() {
  static const auto sets = [] {
    auto loaded = std::make_unique<korvidex::GlyphSets>();
    loaded->LoadSet(korvidex::GlyphSetId::Main, [](std::span<uint16_t> set) {
      (void)korvidex::ParseMemoryImage(korvidex::FindShippedFile("KRV-CHR.DAE")->bytes, set);
    });
    loaded->LoadSet(korvidex::GlyphSetId::User, [](std::span<uint16_t> set) {
      (void)korvidex::ParseMemoryImage(korvidex::FindShippedFile("KRV-CHRU.DAE")->bytes, set);
    });
    return loaded;
  }();
  return *sets;
}

}  // namespace

// Parses the input as a drawing file, draws it once, then checks the picture, its rectangles, its
// text, the SVG and the page. The order matters: the rectangle walk indexes the pixels with the
// width and size checked before it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static korvidex::CellGrid drawing;
  // The grid is static and outlives the call, so it is cleared first; otherwise cells of an
  // earlier input could remain and a failure would not repeat from its own input alone.
  drawing = korvidex::CellGrid{};
  // The parser writes 16-bit words, so this view lets it fill the grid's cells directly.
  const std::span<uint16_t> cells(reinterpret_cast<uint16_t*>(drawing.cells.data()), drawing.cells.size());
  if (korvidex::ParseMemoryImage(std::span<const uint8_t>(data, size), cells) != korvidex::MemoryImageResult::Done) return 0;
  // The input's first byte past the header picks the size and the look.
  const uint8_t choice = size > 7 ? data[7] : 0;
  // Only the low four bits of the choice count. A byte of 5, binary 0101, gives the small limit, a
  // cropped extent, screen colours and "M".
  const int column_limit = (choice & 1) != 0 ? korvidex::kSmallColumnLimit : korvidex::kLargeColumnLimit;
  const korvidex::PictureLook look{(choice & 2) != 0 ? korvidex::PictureExtent::Whole : korvidex::PictureExtent::Crop,
                                   (choice & 4) != 0 ? korvidex::PictureColours::Screen : korvidex::PictureColours::Print,
                                   (choice & 8) != 0 ? "C" : "M"};
  const korvidex::DrawingPicture picture = korvidex::DrawDrawingPicture(drawing, ShippedSets(), column_limit, look);

  const korvidex::CellArea& area = picture.area;
  // Rows and columns count from 1 here, and the last one is first + count - 1: five rows from row
  // 3 end at row 7. Even a drawing with no glyphs must yield an area of at least one cell.
  Expect(area.first_row >= 1 && area.rows >= 1 && area.first_row + area.rows - 1 <= korvidex::kLastRow, "rows in the drawing");
  Expect(area.first_column >= 1 && area.columns >= 1 && area.first_column + area.columns - 1 <= column_limit,
         "columns up to the drawing's limit");
  // A cell is 8 by 8 pixels, so 10 columns by 5 rows make 80 by 40, or 3200 pixels.
  Expect(picture.pixels.size() == static_cast<size_t>(picture.width_px) * static_cast<size_t>(picture.height_px) &&
             picture.width_px == 8 * area.columns && picture.height_px == 8 * area.rows,
         "a pixel for every pixel of the area");
  // A pixel is an index into the colours. One past the end would never be visited by the loop over
  // colours below.
  for (const uint8_t pixel : picture.pixels) Expect(pixel < picture.colours.size(), "every pixel has a colour");

  // One counter per pixel, raised when a rectangle claims it. The walk refuses a wrong colour or a
  // second claim, and the loop after it finds pixels left unclaimed, so together they prove an
  // exact tiling.
  std::vector<uint8_t> covered(picture.pixels.size(), 0);
  for (size_t colour = 0; colour < picture.colours.size(); ++colour) {
    for (const korvidex::PixelRect& rect : korvidex::ColourRectangles(picture, static_cast<uint8_t>(colour))) {
      for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
          // Pixels lie row by row: with a width of 80, x 3 and y 2 give 163.
          const size_t at = static_cast<size_t>(y) * static_cast<size_t>(picture.width_px) + static_cast<size_t>(x);
          Expect(picture.pixels[at] == colour && covered[at]++ == 0, "each pixel in one rectangle of its colour");
        }
      }
    }
  }
  for (const uint8_t count : covered) Expect(count == 1, "every pixel covered");

  for (const korvidex::TextRun& run : picture.text) {
    Expect(!run.text.empty() && run.text.front() != ' ' && run.text.back() != ' ', "runs start and end with text");
    // A byte above 127 fails either way: it is negative where char is signed and over 126 where it
    // is not.
    for (const char ch : run.text) Expect(ch >= 32 && ch <= 126, "runs are printable");
    // Each character takes one column, so three characters from column 5 end at column 7.
    Expect(run.column + static_cast<int>(run.text.size()) - 1 <= area.first_column + area.columns - 1, "runs stay in the area");
  }
  const std::string title = korvidex::DrawingTitle("KRV-ART.FUZ", picture.text);
  const std::string svg = korvidex::DrawingSvg(picture, korvidex::PixelShape::Screen, title);
  for (const korvidex::TextRun& run : picture.text) {
    // Searching from the end of the opening tag to the closing one requires the whole run as the
    // element's content. Two equal runs may be matched by the same element.
    Expect(svg.find(">" + korvidex::XmlEscaped(run.text) + "</text>") != std::string::npos, "each run in the SVG, escaped");
  }
  const korvidex::DrawingPage page = korvidex::LayOutDrawingPage(picture, korvidex::PixelShape::Screen, korvidex::Paper::A4, title);
  for (const korvidex::PageFill& fill : page.fills) {
    for (const korvidex::PageRect& rect : fill.rects) {
      // The right and bottom edges are sums of floating-point numbers, so they get a millionth of
      // a point for rounding; the left and top edges get none.
      Expect(rect.x_pt >= 0 && rect.y_pt >= 0 && rect.x_pt + rect.width_pt <= page.width_pt + 1e-6 &&
                 rect.y_pt + rect.height_pt <= page.height_pt + 1e-6,
             "the page's shapes on the sheet");
    }
  }
  (void)korvidex::GlyphFitCost(drawing, ShippedSets().MainSet());
  return 0;
}
