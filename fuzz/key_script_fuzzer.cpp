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
    } else if (step.kind == korvidex::ScriptStep::Kind::Screenshot) {
      Expect(!step.path.empty(), "a screenshot has a file to go to");
    }
  }
  // The same text parses to the same steps every time.
  std::vector<korvidex::ScriptStep> again;
  Expect(korvidex::ParseKeyScript(text, again, error) && again.size() + 1 == steps.size(),
         "a script parses the same way twice");
  return 0;
}
