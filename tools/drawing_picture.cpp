/*
 * Turns a drawing's cell codes into a picture with one colour index a pixel, together with its
 * palette and its readable text. The area is settled first, because the pixel size, the cell
 * offsets and the text runs all depend on it. The palette and the pixel values follow the same
 * look and must agree: two entries in print, four on screen. The finished picture can then be
 * split into rectangles of one colour for writers that draw shapes.
 */
#include "tools/drawing_picture.h"

#include <algorithm>

#include "core/screen.h"
#include "editor/cells.h"

namespace korvidex {

namespace {

constexpr int kCellPx = 8;
// The name stamp: a save writes the drawing's three-letter name here.
constexpr int kStampRow = 77;
// The stamp takes three columns from here: 96 to 98 in a small drawing, 127 to 129 in a large one.
int StampFirstColumn(int column_limit) { return column_limit == kSmallColumnLimit ? 96 : 127; }

bool IsBlank(int code) { return code == 0 || code == 32; }

// Whether the cell shows anything: blank codes, codes without a glyph and empty glyphs do not.
bool HasInk(const GlyphLookup& sets, int code) {
  // The glyph test comes first, so the set is asked only for codes that have a glyph.
  if (IsBlank(code) || !GlyphLookup::HasGlyph(code)) return false;
  const GlyphImage image = sets.Image(code);
  return std::any_of(image.begin(), image.end(), [](uint16_t word) { return word != 0; });
}

// The three cells count as a stamp only when all of them hold text. If one does not, the others
// are ordinary ink and can widen the crop.
bool IsStampCell(const CellGrid& drawing, int row, int column, int column_limit) {
  const int first = StampFirstColumn(column_limit);
  if (row != kStampRow || column < first || column > first + 2) return false;
  for (int stamp_column = first; stamp_column <= first + 2; ++stamp_column) {
    if (TextCharacter(drawing.At(kStampRow, stamp_column)) == '\0') return false;
  }
  return true;
}

// The position in the list is the pixel value that DrawDrawingPicture writes, with the background
// first.
std::vector<Rgb> Colours(const PictureLook& look) {
  if (look.colours == PictureColours::Print) return {Rgb{255, 255, 255}, Rgb{0, 0, 0}};
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics320);
  ApplyMonitorColours(screen, look.monitor_type, ScreenMode::Graphics320);
  std::vector<Rgb> colours;
  for (int attribute = 0; attribute < 4; ++attribute) colours.push_back(DisplayColour(screen.PaletteColour(attribute)));
  return colours;
}

}  // namespace

CellArea WholeArea(int column_limit) { return CellArea{1, 1, kLastRow, column_limit}; }

CellArea CropArea(const CellGrid& drawing, const GlyphLookup& sets, int column_limit) {
  // The bounds start inside out, so the first inked cell sets all four; a bottom still at 0 means
  // that none was found.
  int top = kLastRow + 1, bottom = 0, left = column_limit + 1, right = 0;
  for (int column = 1; column <= column_limit; ++column) {
    for (int row = 1; row <= kLastRow; ++row) {
      if (!HasInk(sets, drawing.At(row, column)) || IsStampCell(drawing, row, column, column_limit)) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, column);
      right = std::max(right, column);
    }
  }
  if (bottom == 0) return WholeArea(column_limit);
  // One cell of border is added, held within the drawing: ink in rows 1 to 5 and columns 10 to 12
  // gives rows 1 to 6 and columns 9 to 13, an area of 6 by 5 cells.
  top = std::max(1, top - 1);
  left = std::max(1, left - 1);
  bottom = std::min(kLastRow, bottom + 1);
  right = std::min(column_limit, right + 1);
  return CellArea{top, left, bottom - top + 1, right - left + 1};
}

std::vector<TextRun> TextRuns(const CellGrid& drawing, const CellArea& area) {
  std::vector<TextRun> runs;
  const int last_column = area.first_column + area.columns - 1;
  for (int row = area.first_row; row < area.first_row + area.rows; ++row) {
    TextRun run;
    const auto finish = [&] {
      if (!run.text.empty()) runs.push_back(std::move(run));
      // The run has been moved from, so it is set anew before the next text is added.
      run = TextRun{};
    };
    for (int column = area.first_column; column <= last_column; ++column) {
      const int code = drawing.At(row, column);
      if (const char ch = TextCharacter(code); ch != '\0') {
        if (run.text.empty()) {
          run.row = row;
          run.column = column;
        }
        run.text += ch;
        continue;
      }
      // A single blank between two text cells is a space in the run.
      const bool space = !run.text.empty() && IsBlank(code) && column < last_column &&
                         TextCharacter(drawing.At(row, column + 1)) != '\0';
      if (space) {
        run.text += ' ';
      } else {
        finish();
      }
    }
    // A run still open at the end of the row is closed here, so none carries over to the next row.
    finish();
  }
  return runs;
}

DrawingPicture DrawDrawingPicture(const CellGrid& drawing, const GlyphLookup& sets, int column_limit,
                                  const PictureLook& look) {
  DrawingPicture picture;
  picture.area = look.extent == PictureExtent::Crop ? CropArea(drawing, sets, column_limit) : WholeArea(column_limit);
  picture.width_px = picture.area.columns * kCellPx;
  picture.height_px = picture.area.rows * kCellPx;
  picture.colours = Colours(look);
  // Cells skipped below keep 0, the background.
  picture.pixels.assign(static_cast<size_t>(picture.width_px) * static_cast<size_t>(picture.height_px), 0);
  const bool print = look.colours == PictureColours::Print;
  for (int cell_row = 0; cell_row < picture.area.rows; ++cell_row) {
    for (int cell_column = 0; cell_column < picture.area.columns; ++cell_column) {
      const int code = drawing.At(picture.area.first_row + cell_row, picture.area.first_column + cell_column);
      // Blank codes are drawn without looking at the set, as the editor draws them.
      if (IsBlank(code) || !GlyphLookup::HasGlyph(code)) continue;
      const uint16_t* rows = sets.CellPicture(code);
      for (int y = 0; y < kCellPx; ++y) {
        uint8_t* out = &picture.pixels[static_cast<size_t>(cell_row * kCellPx + y) * static_cast<size_t>(picture.width_px) +
                                       static_cast<size_t>(cell_column * kCellPx)];
        for (int x = 0; x < kCellPx; ++x) {
          const int attribute = GlyphPixel(rows[y], x);
          // The print palette has only two entries, so all inked attributes become 1.
          out[x] = static_cast<uint8_t>(print ? (attribute != 0 ? 1 : 0) : attribute);
        }
      }
    }
  }
  // Taken from the same area as the pixels. A name stamp that falls inside a cropped area is
  // therefore drawn and read like other text; it only has no say in the bounds.
  picture.text = TextRuns(drawing, picture.area);
  return picture;
}

std::string DrawingTitle(std::string_view file_name, const std::vector<TextRun>& text) {
  std::string title;
  for (const char ch : file_name) title += ch >= 32 && ch <= 126 ? ch : '?';
  // Runs come row by row from the left, so the first is the topmost text, as in "KRV-ART.FLT -
  // AMPLIFIER".
  if (!text.empty()) title += " - " + text.front().text;
  return title;
}

// Covers the pixels of one colour with rectangles that do not overlap. Columns 2 to 5 in rows 0
// and 1, then 2 to 6 in row 2, give one rectangle 4 wide and 2 high and another 5 wide and 1 high.
std::vector<PixelRect> ColourRectangles(const DrawingPicture& picture, uint8_t colour) {
  std::vector<PixelRect> done;
  // The rectangles that the row above ended with, by first column.
  std::vector<PixelRect> open, next;
  for (int y = 0; y < picture.height_px; ++y) {
    const uint8_t* row = &picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width_px)];
    next.clear();
    // Runs are found from left to right, so `open` is in column order and one index moving forward
    // is enough to match the two rows.
    size_t above = 0;
    for (int x = 0; x < picture.width_px;) {
      if (row[x] != colour) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < picture.width_px && row[x] == colour) ++x;
      const int width = x - start;
      // Rectangles above that end before this run are closed; one that spans the same
      // columns grows down.
      while (above < open.size() && open[above].x < start) done.push_back(open[above++]);
      if (above < open.size() && open[above].x == start && open[above].width == width) {
        PixelRect grown = open[above++];
        ++grown.height;
        next.push_back(grown);
      } else {
        // A run with the same start but another width begins a new rectangle; the one above stays
        // at `above` until a later run or the end of the row closes it.
        next.push_back(PixelRect{start, y, width, 1});
      }
    }
    while (above < open.size()) done.push_back(open[above++]);
    std::swap(open, next);
  }
  // Rectangles that reach the bottom row have no row below to close them.
  done.insert(done.end(), open.begin(), open.end());
  return done;
}

}  // namespace korvidex
