#include "support/pointer_host.h"

namespace korvidex {

PointerHost& PointerHost::Then(std::string_view keys) {
  steps_.push_back(Step{std::string(keys), std::nullopt});
  LoadKeys();
  return *this;
}

PointerHost& PointerHost::Then(PointerEvent event) {
  steps_.push_back(Step{{}, event});
  return *this;
}

void PointerHost::LoadKeys() {
  // Keys are loaded only up to the next report, so none of them overtakes it.
  while (!steps_.empty() && !steps_.front().pointer) {
    AddScript(steps_.front().keys);
    steps_.pop_front();
  }
}

std::optional<PointerEvent> PointerHost::TakePointer() {
  if (!ScriptFinished() || steps_.empty() || !steps_.front().pointer) return std::nullopt;
  const PointerEvent event = *steps_.front().pointer;
  steps_.pop_front();
  LoadKeys();
  return event;
}

void PointerHost::Idle(double timeout_s) {
  if (ScriptFinished() && !steps_.empty()) return;
  HeadlessHost::Idle(timeout_s);
}

}  // namespace korvidex
