#pragma once

#include <functional>

#include "editor/resume.h"

namespace korvidex {

struct Editor;

// What the step loop runs and watches. `step` carries out one place and returns where
// control goes next; it is given every place the run reaches (the program's driver knows them
// all, a test fixture only those it serves).
struct StepLoop {
  std::function<Resume(Editor& editor, Resume where)> step;
  // Told the code of each failure before its handler runs.
  std::function<void(int code)> on_failure;
  // Told each place control goes to next; the run stops before a place it answers false for.
  std::function<bool(Resume next)> go_on;
};

// The program's one driver loop: runs `loop.step` from `start` until a step returns
// Resume::Quit or `loop.go_on` stops it, and returns that place. A DosError from a step goes
// to the handler in force; with none in force it is reported in the message box like any
// other and editing goes on at the top of the command loop. A RunEnded from the host passes
// through to the caller.
Resume RunSteps(Editor& editor, Resume start, const StepLoop& loop);

}  // namespace korvidex
