/*
 * Turns the compiled-in lead entries into one lookup table per set; the tables belong to
 * function-local statics, so callers borrow the pointer and must not delete it.
 */
#include "assets/glyph_leads.h"

#include <memory>
#include <span>

#include "core/ascii.h"

namespace korvidex {

namespace {

struct LeadEntry {
  int code;
  GlyphLeads leads;
};

#include "assets/glyph_leads.inc"

std::unique_ptr<LeadTable> BuildTable(std::span<const LeadEntry> entries) {
  auto table = std::make_unique<LeadTable>();
  for (const LeadEntry& entry : entries) table->Set(entry.code, entry.leads);
  return table;
}

}  // namespace

const LeadTable* ShippedLeadTable(std::string_view main_set_letter) {
  // Keeps the [0] below in range: an empty answer, or a longer one such as "EG", gets null before
  // either table is built.
  if (main_set_letter.size() != 1) return nullptr;
  // Built once on first use from the compiled entries; constant from then on.
  static const std::unique_ptr<LeadTable> electronics = BuildTable(kElectronicsLeads);
  static const std::unique_ptr<LeadTable> general = BuildTable(kGeneralLeads);
  switch (AsciiUpper(main_set_letter[0])) {
    case 'E': return electronics.get();
    case 'G': return general.get();
    default: return nullptr;
  }
}

}  // namespace korvidex
