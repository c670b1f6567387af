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

}  // namespace korvidex
