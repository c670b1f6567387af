#pragma once

#include <optional>
#include <string>

#include "core/pointer.h"

namespace korvidex {

class Keyboard;
class Screen;

// Thrown by a host when the run must end at the moment the program waits for a key: the end
// of a key script, or a window that is closed for good. It unwinds to the program driver,
// which ends the run normally. Besides DosError it is the only exception in the program.
struct RunEnded {};

// A file written on the program's behalf, for the status line's note of where it went:
// `where` as a user finds it (a path), and whether it was written.
struct WrittenFile {
  std::string where;
  bool written = true;
};

// What drives the emulated PC: a real window for users, a scripted headless host for tests
// and batch work. The editor never sees which one it runs on.
class Host {
 public:
  virtual ~Host() = default;

  // Moves keys that are ready into the keyboard buffer. Never waits, never allocates.
  virtual void PumpInput(Keyboard& keyboard) = 0;
  // The click or wheel step that came next, if one did; given once. While a report waits,
  // the host pumps no further input, so that keys and clicks keep their order.
  virtual std::optional<PointerEvent> TakePointer() { return std::nullopt; }
  // Shows the screen if it changed since it was last shown (at most once per refresh).
  virtual void Present(const Screen& screen) = 0;
  // Seconds since midnight (single precision is enough; the program rounds to float).
  virtual double SecondsSinceMidnight() = 0;
  // Waits until input arrives or `timeout_s` has passed. May throw RunEnded.
  virtual void Idle(double timeout_s) = 0;
  // Lets `seconds` pass: real time in a window, virtual time headless.
  virtual void Pace(double seconds) = 0;
  virtual void Beep() = 0;
  // Writes the screen to a file for the `screenshot:` script token and `--screenshot`.
  virtual void RequestScreenshot(const std::string& /*path*/) {}
  // Shows a short line of the program's status outside the emulated screen: the window's
  // title, the page beside the canvas. Hosts without such a place ignore it.
  virtual void ShowStatus(const std::string& /*status*/) {}
  // A file the host wrote on its own since it was last asked (the window's screenshot key),
  // given once; nothing when there is none.
  virtual std::optional<WrittenFile> TakeWrittenFile() { return std::nullopt; }
};

}  // namespace korvidex
