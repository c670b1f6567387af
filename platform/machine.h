#pragma once

#include <functional>
#include <utility>

#include "core/keyboard.h"
#include "core/screen.h"
#include "platform/drives.h"
#include "platform/host.h"
#include "platform/printer.h"

namespace korvidex {

// The emulated PC the editor runs on: screen, keyboard, clock, drives and printer ports,
// fed and shown by a host.
class Machine {
 public:
  explicit Machine(Host& host) : host_(&host) {}

  Screen screen;
  Keyboard keyboard;
  Drives drives;
  Printer printer;

  Host& host() { return *host_; }

  // The next key or the empty text; never waits. Pumps the host when the buffer is empty,
  // and answers what the host reported with it: each close request goes to the close
  // handler (which may put keys into the buffer or end the run); without one, a close ends
  // the run. A lost display ends the run.
  KeyText ReadKey() {
    if (!keyboard.HasKey()) {
      host_->PumpInput(keyboard);
      AnswerHostReports();
    }
    return keyboard.ReadKey();
  }
  // What a close request means to the program running on this machine; empty: the run ends.
  void SetCloseHandler(std::function<void()> handler) { close_handler_ = std::move(handler); }
  // The shift state captured with the key read last.
  uint8_t ShiftState() const { return keyboard.ShiftState(); }
  float SecondsSinceMidnight() { return static_cast<float>(host_->SecondsSinceMidnight()); }
  // Called by a waiting loop whose poll found no key: shows the screen and sleeps until
  // input or `max_wait_s`, whichever is first. Never spins.
  void Idle(double max_wait_s) {
    host_->Present(screen);
    host_->Idle(max_wait_s);
  }
  // Waits for a key without any per-pass work.
  KeyText WaitKey() {
    for (;;) {
      const KeyText key = ReadKey();
      if (!key.Empty()) return key;
      Idle(1.0);
    }
  }
  // Work the PC paced by its own slowness (circle steps, the message pause).
  void Pace(double seconds) {
    host_->Present(screen);
    host_->Pace(seconds);
  }
  void Beep() { host_->Beep(); }

 private:
  void AnswerHostReports() {
    if (host_->DisplayLost()) throw RunEnded{};
    for (int requests = host_->TakeCloseRequests(); requests > 0; --requests) {
      if (!close_handler_) throw RunEnded{};
      close_handler_();
    }
  }

  Host* host_;
  std::function<void()> close_handler_;
};

}  // namespace korvidex
