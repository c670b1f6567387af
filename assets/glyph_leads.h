#pragma once

#include <string_view>

#include "nets/glyph_leads.h"

namespace korvidex {

// The lead data that the glyph sources give the main set of the start-up answer
// `main_set_letter`: "E" the electronics set, "G" the general one; null for any other set.
const LeadTable* ShippedLeadTable(std::string_view main_set_letter);

}  // namespace korvidex
