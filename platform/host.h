#pragma once

#include <optional>
#include <string>

#include "core/pointer.h"

namespace korvidex {

class Keyboard;
class Screen;

// How often a window's input is looked at while the program works without waiting (a print
// job testing for Esc): each look costs system calls on the display connection.
inline constexpr double kWindowBusyInputIntervalS = 0.002;

// Thrown when the run must end at the moment the program waits for a key: the end of a key
// script, a close request that the program answers by quitting, a display that is gone. It
// unwinds to the program driver, which ends the run normally. Besides DosError it is the
// only exception in the program.
struct RunEnded {};

// A file written on the program's behalf, for the status line's note of where it went:
// `where` as a user finds it (a path), and whether it was written.
struct WrittenFile {
  std::string where;
  bool written = true;
};

// What drives the emulated PC: a real window for users, a scripted headless host for tests
// and batch work. The editor never sees which one it runs on. Besides keys, a host only
// reports what happened to it: a request to close, a display that is gone. What a close
// means is the program's decision (the Machine hands each request on to it).
class Host {
 public:
  virtual ~Host() = default;

  // The user asked to close the program (the window's close button, the desktop's logout).
  void ReportCloseRequest() { ++close_requests_; }
  // The display went away (the connection to it was lost, the window destroyed): nothing
  // can be shown or typed any more, and the run ends at the next key poll.
  void ReportDisplayLost() { display_lost_ = true; }
  // The close requests reported since the last call.
  int TakeCloseRequests() {
    const int requests = close_requests_;
    close_requests_ = 0;
    return requests;
  }
  // The user asked for the active drawing as files (the window's Shift+F12): what is written
  // and where is the program's business.
  void ReportExportRequest() { ++export_requests_; }
  int TakeExportRequests() {
    const int requests = export_requests_;
    export_requests_ = 0;
    return requests;
  }
  bool DisplayLost() const { return display_lost_; }

  // Moves keys that are ready into the keyboard buffer. Never waits, never allocates.
  virtual void PumpInput(Keyboard& keyboard) = 0;
  // The click or wheel step that came next, if one did; given once. While a report waits,
  // the host pumps no further input, so that keys and clicks keep their order.
  virtual std::optional<PointerEvent> TakePointer() { return std::nullopt; }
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
  // A file the host wrote on its own since it was last asked (the window's screenshot key),
  // given once; nothing when there is none.
  virtual std::optional<WrittenFile> TakeWrittenFile() { return std::nullopt; }

 private:
  int close_requests_ = 0;
  int export_requests_ = 0;
  bool display_lost_ = false;
};

}  // namespace korvidex
