/*
 * Finds a glyph's name by binary search in one of two tables, picked by the set letter in either
 * case.
 */
#include "assets/glyph_names.h"

#include <algorithm>
#include <span>

#include "core/ascii.h"

namespace korvidex {

namespace {

struct GlyphNameEntry {
  int code;
  const char* name;
};

#include "assets/glyph_names.inc"

}  // namespace

std::string_view MainGlyphName(std::string_view main_set_letter, int code) {
  if (main_set_letter.size() != 1) return {};
  std::span<const GlyphNameEntry> table;
  switch (AsciiUpper(main_set_letter[0])) {
    case 'E': table = kElectronicsGlyphNames; break;
    case 'G': table = kGeneralGlyphNames; break;
    default: return {};
  }
  // The search needs the table in ascending order of code. It stops at the first code not below
  // the wanted one: with codes 5 and 9, asking for 7 stops at 9, which the next check rejects.
  const auto found = std::lower_bound(table.begin(), table.end(), code,
                                      [](const GlyphNameEntry& entry, int wanted) { return entry.code < wanted; });
  if (found == table.end() || found->code != code) return {};
  return found->name;
}

}  // namespace korvidex
