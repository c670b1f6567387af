#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "platform/image_output.h"

namespace korvidex {

// A drawing as a picture for the world outside the editor (PNG, SVG, PDF): the cells of one
// rectangle of the drawing at 8 x 8 pixels a cell, each pixel a colour number, with the
// drawing's text beside it so that the files made from it can carry the text as text.

// Which cells: the smallest rectangle that holds every cell with ink plus one blank cell
// around it, or every row 1..80 and column 1..ColumnLimit.
enum class PictureExtent : uint8_t { Crop, Whole };
// Black ink on white paper, or the colours the editor's screen shows.
enum class PictureColours : uint8_t { Print, Screen };

// Drawing rows first_row.. and columns first_column.., counted as the drawing counts them.
struct CellArea {
  int first_row = 1;
  int first_column = 1;
  int rows = 0;
  int columns = 0;
  friend bool operator==(const CellArea&, const CellArea&) = default;
};

// A run of text cells in one drawing row: its first cell and its characters.
struct TextRun {
  int row = 0;
  int column = 0;
  std::string text;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct PictureLook {
  PictureExtent extent = PictureExtent::Whole;
  PictureColours colours = PictureColours::Screen;
  // The monitor type of the settings file ("C" a colour monitor): the screen's colours.
  std::string monitor_type = "M";
};

struct DrawingPicture {
  CellArea area;
  int width_px = 0;
  int height_px = 0;
  std::vector<Rgb> colours;     // colours[0] is the paper, or the screen's background
  std::vector<uint8_t> pixels;  // a colour number a pixel, row after row
  std::vector<TextRun> text;    // the text runs inside the area, top to bottom, left to right
};

// Rows 1..80 and columns 1..column_limit: all that the printout covers.
CellArea WholeArea(int column_limit);
// The smallest rectangle holding every cell that draws ink, widened by one cell on each side
// where the drawing goes on. The name stamp a save writes into row 77 does not count on its
// own, so that a drawing and its stamp do not make the whole sheet. A drawing without ink
// gives the whole area.
CellArea CropArea(const CellGrid& drawing, const GlyphLookup& sets, int column_limit);

// Text cells are the codes 33 to 126; a run goes on over single blank cells (0 or 32), which
// it holds as spaces, and ends at two blanks, any other code or the end of the area.
std::vector<TextRun> TextRuns(const CellGrid& drawing, const CellArea& area);

DrawingPicture DrawDrawingPicture(const CellGrid& drawing, const GlyphLookup& sets, int column_limit,
                                  const PictureLook& look);

// "KRV-ART.FLT - ACTIVE LOW-PASS FILTER - SET E": the file's name and the drawing's first
// text, in printable ASCII (anything else in the name becomes "?").
std::string DrawingTitle(std::string_view file_name, const std::vector<TextRun>& text);

// A rectangle of pixels of one colour.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};
// The pixels of colour `colour` as few rectangles: runs along each row, a run joined to the
// one above it when it spans the same columns. Together they cover those pixels exactly once.
std::vector<PixelRect> ColourRectangles(const DrawingPicture& picture, uint8_t colour);

// The ASCII code 33..126 of a cell that holds text, or 0.
inline char TextCharacter(int code) { return code >= 33 && code <= 126 ? static_cast<char>(code) : '\0'; }

}  // namespace korvidex
