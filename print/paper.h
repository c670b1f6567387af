#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvidex {

// The sheets PDFs are made on: printouts and exported drawings.
enum class Paper : uint8_t { Letter, A4 };

// "letter" or "a4", without case.
std::optional<Paper> PaperFromName(std::string_view name);
double PaperWidthInches(Paper paper);
double PaperHeightInches(Paper paper);

// How many sheets a page picture `picture_height_px` rows tall (216 an inch) takes: the paper
// from its top edge down to the last printed row, so that a strip that ends on a sheet
// boundary adds no blank sheet. At least one.
int SheetCount(int picture_height_px, Paper paper);

}  // namespace korvidex
