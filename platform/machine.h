#pragma once

#include <chrono>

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
  // A print job that waits for its target keeps the host's input moving, so that a window
  // can still be closed and keys are not lost.
  explicit Machine(Host& host) : host_(&host), busy_input_interval_(ToDuration(host.BusyInputIntervalS())) {
    printer.SetInputPump([this] { host_->PumpInput(keyboard); });
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Screen screen;
  Keyboard keyboard;
  Drives drives;
  Printer printer;

  Host& host() { return *host_; }

  // The next key or the empty text; never waits. Pumps the host when the buffer is empty.
  KeyText ReadKey() {
    if (!keyboard.HasKey()) host_->PumpInput(keyboard);
    return keyboard.ReadKey();
  }
  // ReadKey for work that reads the keyboard very often without waiting (a printout tests
  // for Esc once per cell): the host is looked at no more often than it asks for, by the
  // clock; keys already in the buffer are read at once.
  KeyText ReadKeyWhileBusy() {
    if (!keyboard.HasKey()) {
      if (busy_input_interval_.count() == 0) {
        host_->PumpInput(keyboard);
      } else if (++busy_reads_ % kBusyReadsPerClockLook == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_busy_pump_ >= busy_input_interval_) {
          last_busy_pump_ = now;
          host_->PumpInput(keyboard);
        }
      }
    }
    return keyboard.ReadKey();
  }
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
  // The clock is looked at every few reads only: reading it costs more than a buffer read.
  static constexpr unsigned kBusyReadsPerClockLook = 16;
  static std::chrono::steady_clock::duration ToDuration(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  }

  Host* host_;
  std::chrono::steady_clock::duration busy_input_interval_;
  std::chrono::steady_clock::time_point last_busy_pump_{};
  unsigned busy_reads_ = 0;
};

}  // namespace korvidex
