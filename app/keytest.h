#pragma once

#include "platform/machine.h"

namespace korvidex {

// `korvidex --keytest`: shows each key text and the shift-state byte as they arrive, on the
// screen and, with `echo_to_stdout`, as one line per key on standard output. Esc pressed
// twice in a row ends it.
void RunKeyTest(Machine& machine, bool echo_to_stdout);

}  // namespace korvidex
