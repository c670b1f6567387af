#include "platform/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/keyboard.h"
#include "platform/image_output.h"

namespace korvidex {
namespace {

constexpr double kSecondsPerDay = 24 * 3600.0;
// A poll loop that idles for no time at all still has to get through a wait; it moves on
// by one tick of the PC clock.
constexpr double kShortestIdleS = 1.0 / 18.2;

}  // namespace

HeadlessHost::HeadlessHost() = default;

bool HeadlessHost::LoadScript(std::string_view text, KeyScriptError& error) {
  std::vector<ScriptStep> steps;
  if (!ParseKeyScriptKeepingText(text, steps, error)) return false;
  steps_ = std::move(steps);
  next_ = 0;
  typed_ = 0;
  wait_remaining_s_ = 0.0;
  return true;
}

void HeadlessHost::AddScript(std::string_view text) {
  KeyScriptError error;
  if (!ParseKeyScriptKeepingText(text, steps_, error)) {
    std::fprintf(stderr, "bad key script in a test, line %d column %d: %s\n", error.line, error.column,
                 error.message.c_str());
    std::abort();
  }
}

void HeadlessHost::AddKey(KeyText key, uint8_t shift_state) {
  ScriptStep step;
  step.key = key;
  step.shift_state = shift_state;
  steps_.push_back(step);
}

void HeadlessHost::PumpInput(Keyboard& keyboard) {
  if (keyboard.HasKey() || wait_remaining_s_ > 0.0) return;
  while (next_ < steps_.size()) {
    const ScriptStep& step = steps_[next_];
    switch (step.kind) {
      case ScriptStep::Kind::Clock:
        clock_s_ = step.seconds;
        ++next_;
        break;
      case ScriptStep::Kind::Wait:
        ++next_;
        if (step.seconds > 0.0) {
          wait_remaining_s_ = step.seconds;
          return;
        }
        break;
      case ScriptStep::Kind::Screenshot:
        // Held until the program idles, so that the picture shows what the keys before it did.
        return;
      case ScriptStep::Kind::Text: {
        // One character of the text per poll, as a person types.
        const char ch = step.path[typed_];
        keyboard.Push(KeyText::Character(static_cast<uint8_t>(ch)),
                      static_cast<uint8_t>(TypedShiftState(ch) | keyboard.LockState()));
        if (++typed_ == step.path.size()) {
          typed_ = 0;
          ++next_;
        }
        return;
      }
      case ScriptStep::Kind::Key:
        // An empty key (keypad 5 alone) is refused by the buffer: pressed, nothing arrives.
        keyboard.Push(step.key, static_cast<uint8_t>(step.shift_state | keyboard.LockState()));
        ++next_;
        return;
    }
  }
}

void HeadlessHost::Present(const Screen& screen) { last_presented_ = &screen; }

void HeadlessHost::Idle(double timeout_s) {
  if (wait_remaining_s_ > 0.0) {
    AdvanceClock(std::min(wait_remaining_s_, timeout_s > 0.0 ? timeout_s : kShortestIdleS));
    return;
  }
  TakePendingScreenshots();
  if (next_ < steps_.size()) return;
  throw RunEnded{};
}

void HeadlessHost::Pace(double seconds) {
  if (seconds > 0.0) AdvanceClock(seconds);
}

void HeadlessHost::RequestScreenshot(const std::string& path) {
  std::string error;
  if (last_presented_ == nullptr) {
    error = "nothing has been shown yet";
  } else if (WriteScreenshot(*last_presented_, path, error)) {
    return;
  }
  ++screenshot_failures_;
  screenshot_error_ = path + ": " + error;
  std::fprintf(stderr, "korvidex: screenshot %s\n", screenshot_error_.c_str());
}

void HeadlessHost::AdvanceClock(double seconds) {
  if (seconds >= wait_remaining_s_) {
    wait_remaining_s_ = 0.0;
  } else {
    wait_remaining_s_ -= seconds;
  }
  clock_s_ += seconds;
  // The clock restarts at midnight.
  while (clock_s_ >= kSecondsPerDay) clock_s_ -= kSecondsPerDay;
}

void HeadlessHost::TakePendingScreenshots() {
  while (next_ < steps_.size() && steps_[next_].kind == ScriptStep::Kind::Screenshot) {
    RequestScreenshot(steps_[next_].path);
    ++next_;
  }
}

}  // namespace korvidex
