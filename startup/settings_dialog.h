#pragma once

#include "editor/editor.h"
#include "platform/machine.h"

namespace korvidex {

// The printer and monitor dialog in the emptied upper box of the title screen: five
// questions, each over its default marker. Returns the settings the answers give; writing
// them is the caller's guarded step.
Settings AskSettings(Machine& machine);

}  // namespace korvidex
