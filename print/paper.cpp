/*
 * Turns a paper name into a sheet size in inches and works out how many such sheets a picture of
 * the printout takes.
 */
#include "print/paper.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "print/page_render.h"

namespace korvidex {

std::optional<Paper> PaperFromName(std::string_view name) {
  std::string lower(name);
  for (char& ch : lower) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  if (lower == "letter") return Paper::Letter;
  if (lower == "a4") return Paper::A4;
  return std::nullopt;
}

double PaperWidthInches(Paper paper) { return paper == Paper::A4 ? 210.0 / 25.4 : 8.5; }
double PaperHeightInches(Paper paper) { return paper == Paper::A4 ? 297.0 / 25.4 : 11.0; }

int SheetCount(int picture_height_px, Paper paper) {
  // The bottom margin of the picture is no paper that was printed on.
  const int strip_rows = std::max(0, picture_height_px - kPictureMarginPx);
  const double sheet_rows = PaperHeightInches(paper) * kUnitsPerInchDown;
  // The 1e-9 keeps rounding in the division from adding a sheet at an exact boundary: on Letter,
  // 2430 picture rows leave 2376, just one sheet, while 2431 make two.
  const int sheets = static_cast<int>(std::ceil(strip_rows / sheet_rows - 1e-9));
  return std::max(1, sheets);
}

}  // namespace korvidex
