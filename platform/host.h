#pragma once

#include <string>

namespace korvidex {

class Keyboard;
class Screen;

// How often a window's input is looked at while the program works without waiting (a print
// job testing for Esc): each look costs system calls on the display connection.
inline constexpr double kWindowBusyInputIntervalS = 0.002;

// Thrown by a host when the run must end at the moment the program waits for a key: the end
// of a key script, or a window that is closed for good. It unwinds to the program driver,
// which ends the run normally. Besides DosError it is the only exception in the program.
struct RunEnded {};

// What drives the emulated PC: a real window for users, a scripted headless host for tests
// and batch work. The editor never sees which one it runs on.
class Host {
 public:
  virtual ~Host() = default;

  // Moves keys that are ready into the keyboard buffer. Never waits, never allocates.
  virtual void PumpInput(Keyboard& keyboard) = 0;
  // The shortest time between two PumpInput calls while the program works without waiting
  // (Machine::ReadKeyWhileBusy). 0 for input that costs nothing to look at, such as a key
  // script, which then delivers its keys at every read as it always does.
  virtual double BusyInputIntervalS() const { return 0.0; }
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
};

}  // namespace korvidex
