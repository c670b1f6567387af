#pragma once

#include "platform/machine.h"

namespace korvidex {

// `korvidex --keytest`: shows each key text and the shift-state byte as they arrive, on the
// 640 x 200 screen (the last keys, newest at the bottom) and, with `echo_to_stdout`, as one
// line per key on standard output, flushed at once:
//
//   key <byte> [<byte>] shift <shift-state>
//
// all numbers decimal: "key 0 77 shift 0" (a zero byte and scan code 77, nothing held) or
// "key 54 shift 1" (the character "6" with the right Shift held). The lock states are turned
// off at the start, as the editor does. Esc pressed twice in a row ends it.
void RunKeyTest(Machine& machine, bool echo_to_stdout);

}  // namespace korvidex
