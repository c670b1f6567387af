#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/glyph_sets.h"

namespace korvidex {

// A fault in a text source: the line it was found on (counted from 1) and what is wrong.
struct SourceError {
  int line = 0;
  std::string message;
};

// Which of the two glyph sets a source describes; the codes it may define follow from it.
enum class GlyphSetKind : uint8_t { Main, User };

struct CompiledGlyphSet {
  GlyphSetKind kind = GlyphSetKind::Main;
  GlyphSetStorage storage{};
  std::array<bool, kGlyphsPerSet> defined{};  // by index within the set
  std::map<int, std::string> names;           // by code, as the "glyph CODE NAME" lines give them
};

// The longest glyph name a source may give.
inline constexpr size_t kLongestGlyphName = 64;

// Compiles a glyph source. The text holds, after an optional "set main" or "set user" line,
// one block per glyph:
//
//   glyph 216 wire-horizontal
//   00000000        eight rows of eight pixel digits 0..3 (attributes), top row first,
//   ...             leftmost pixel first
//
// or "glyph 65 A" followed by the single word "font", which takes the screen font's shape
// of that character in attribute 3. "#" starts a comment. Returns false with the line of
// the first fault.
bool CompileGlyphSource(std::string_view text, CompiledGlyphSet& result, SourceError& error);

}  // namespace korvidex
