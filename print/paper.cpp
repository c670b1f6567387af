#include "print/paper.h"

#include <string>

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

}  // namespace korvidex
