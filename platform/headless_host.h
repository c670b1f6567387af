#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/key_script.h"

namespace korvidex {

// A host without a window: keys come from a key script, time is virtual. The clock starts
// at 12:00:00 and advances only while the program idles or paces. Keys are handed over one
// at a time, when the program polls an empty buffer, as a person types; `wait:S` holds the
// next key back until S seconds of virtual time have passed. At the end of the script the
// run ends (RunEnded) at the next moment the program waits for a key.
class HeadlessHost : public Host {
 public:
  HeadlessHost();

  // Replaces the script. Returns false (and fills `error`) for a malformed script.
  bool LoadScript(std::string_view text, KeyScriptError& error);
  // For tests: appends parsed steps; aborts the test run on a malformed script.
  void AddScript(std::string_view text);
  void AddKey(KeyText key, uint8_t shift_state = 0);

  void PumpInput(Keyboard& keyboard) override;
  void Present(const Screen& screen) override;
  double SecondsSinceMidnight() override { return clock_s_; }
  void Idle(double timeout_s) override;
  void Pace(double seconds) override;
  void Beep() override { ++beeps_; }

  void SetClock(double seconds) { clock_s_ = seconds; }
  int beeps() const { return beeps_; }
  bool ScriptFinished() const { return next_ >= steps_.size(); }
  // Screenshots written by `screenshot:` tokens go through the same writer as --screenshot.
  const Screen* last_presented() const { return last_presented_; }

 private:
  void AdvanceClock(double seconds);
  void TakePendingScreenshots();

  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  double clock_s_ = 12 * 3600.0;
  double wait_until_s_ = -1.0;  // a wait in progress holds keys until this time
  int beeps_ = 0;
  const Screen* last_presented_ = nullptr;
};

}  // namespace korvidex
