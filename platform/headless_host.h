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
//
// The steps are taken in order. A `clock:` step sets the clock when the script reaches it; a
// `screenshot:` step writes the last presented screen the next time the program idles, and
// no key after it is handed over before that.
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
  // With a key ready this returns at once; during a wait the clock moves on by
  // min(timeout, rest of the wait); with the script used up it throws RunEnded.
  void Idle(double timeout_s) override;
  void Pace(double seconds) override;
  void Beep() override { ++beeps_; }
  // Writes the last presented screen now.
  void RequestScreenshot(const std::string& path) override;

  void SetClock(double seconds) { clock_s_ = seconds; }
  int beeps() const { return beeps_; }
  bool ScriptFinished() const { return next_ >= steps_.size(); }
  // Screenshots written by `screenshot:` tokens go through the same writer as --screenshot.
  const Screen* last_presented() const { return last_presented_; }
  // Screenshots that could not be written: how many, and the reason of the last one (the
  // run goes on; the command line turns this into its fault status).
  int screenshot_failures() const { return screenshot_failures_; }
  const std::string& screenshot_error() const { return screenshot_error_; }

 private:
  void AdvanceClock(double seconds);
  void TakePendingScreenshots();

  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  size_t typed_ = 0;  // characters of the current Text step handed over already
  double clock_s_ = 12 * 3600.0;
  double wait_remaining_s_ = 0.0;  // a wait in progress holds keys while this is above 0
  int beeps_ = 0;
  int screenshot_failures_ = 0;
  std::string screenshot_error_;
  const Screen* last_presented_ = nullptr;
};

}  // namespace korvidex
