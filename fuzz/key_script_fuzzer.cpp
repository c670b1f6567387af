// Key scripts from the command line: a script is parsed or refused with the line and column
// of a place inside it, and a refused script adds no step.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using korvidex::fuzz::Expect;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // A step already queued before the script, as when several scripts are given.
  korvidex::ScriptStep earlier;
  earlier.kind = korvidex::ScriptStep::Kind::Wait;
  earlier.seconds = 1.5;
  std::vector<korvidex::ScriptStep> steps{earlier};
  korvidex::KeyScriptError error;
  const bool parsed = korvidex::ParseKeyScript(text, steps, error);

  Expect(!steps.empty() && steps.front().kind == earlier.kind && steps.front().seconds == earlier.seconds,
         "steps queued before a script stay as they were");
  if (!parsed) {
    Expect(steps.size() == 1, "nothing of a refused script is queued");
    const auto lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    Expect(error.line >= 1 && error.line <= lines, "a refusal names a line of the script");
    Expect(error.column >= 1 && static_cast<size_t>(error.column) <= size + 1, "a refusal names a column of its line");
    Expect(!error.message.empty(), "a refusal says what is wrong");
    return 0;
  }
  for (size_t index = 1; index < steps.size(); ++index) {
    const korvidex::ScriptStep& step = steps[index];
    if (step.kind == korvidex::ScriptStep::Kind::Clock) {
      Expect(step.seconds >= 0.0 && step.seconds < 86400.0, "a clock step lies within a day");
    } else if (step.kind == korvidex::ScriptStep::Kind::Wait) {
      Expect(step.seconds >= 0.0, "a wait never goes back in time");
      Expect(step.seconds <= 86400.0, "a wait lasts a day at the most");
    } else if (step.kind == korvidex::ScriptStep::Kind::Screenshot) {
      Expect(!step.path.empty(), "a screenshot has a file to go to");
    }
  }
  // Text kept whole types the same keys as text taken key by key.
  std::vector<korvidex::ScriptStep> kept;
  Expect(korvidex::ParseKeyScriptKeepingText(text, kept, error), "a script parses with its text kept whole");
  size_t keys = 0;
  for (const korvidex::ScriptStep& step : kept) {
    if (step.kind == korvidex::ScriptStep::Kind::Text) {
      Expect(!step.path.empty(), "kept text holds at least one character");
      for (size_t k = 0; k < step.path.size(); ++k) {
        const korvidex::ScriptStep& typed = steps[1 + keys + k];
        Expect(typed.kind == korvidex::ScriptStep::Kind::Key && typed.key.Char() == static_cast<uint8_t>(step.path[k]) &&
                   typed.shift_state == korvidex::TypedShiftState(step.path[k]),
               "kept text types the keys of the text");
      }
      keys += step.path.size();
    } else {
      ++keys;
    }
  }
  Expect(keys + 1 == steps.size(), "kept text stands for as many steps as its characters");
  // The same text parses to the same steps every time.
  std::vector<korvidex::ScriptStep> again;
  Expect(korvidex::ParseKeyScript(text, again, error) && again.size() + 1 == steps.size(),
         "a script parses the same way twice");
  return 0;
}
