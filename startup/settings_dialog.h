#pragma once

#include "editor/settings.h"

namespace korvidex {

class Machine;

// The printer and monitor dialog in the emptied upper box of the title screen: five
// questions, each over its default marker. Returns the settings the answers give; writing
// them is the caller's guarded step.
Settings AskSettings(Machine& machine);

}  // namespace korvidex
