#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "core/keyboard.h"
#include "core/pointer.h"
#include "core/screen.h"
#include "platform/drives.h"
#include "platform/host.h"
#include "platform/printer.h"

namespace korvidex {

// The next thing the user did: a key, or a pointer report (a click or a wheel step).
struct UserInput {
  KeyText key;
  std::optional<PointerEvent> pointer;
  bool Empty() const { return key.Empty() && !pointer; }
};

// The emulated PC the editor runs on: screen, keyboard, clock, drives and printer ports,
// fed and shown by a host.
class Machine {
 public:
  // A print job that waits for its target keeps the host's input moving and answers what
  // the host reports, so that a window can still be closed and keys are not lost.
  explicit Machine(Host& host) : host_(&host), busy_input_interval_(ToDuration(host.BusyInputIntervalS())) {
    printer.SetInputPump([this] { PumpHost(); });
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Screen screen;
  Keyboard keyboard;
  Drives drives;
  Printer printer;

  Host& host() { return *host_; }

  // Work done whenever the program waits (keeping the recovery copy, noticing a request to
  // end). Every waiting loop passes through Idle, so this is the one place for it. May throw
  // RunEnded.
  std::function<void()> idle_work;
  // Work done whenever the host's input is looked at, which the program does however busy it
  // is (a key script that never lets it wait, a print job waiting for its printer): noticing
  // a request to end. It must cost next to nothing. May throw RunEnded.
  std::function<void()> poll_work;

  // The next key or the empty text; never waits. Pumps the host when the buffer is empty,
  // and answers what the host reported with it: each close request goes to the close
  // handler (which may put keys into the buffer or end the run); without one, a close ends
  // the run. A lost display ends the run.
  KeyText ReadKey() {
    if (!keyboard.HasKey()) PumpHost();
    return keyboard.ReadKey();
  }
  // ReadKey for work that reads the keyboard very often without waiting (a printout tests
  // for Esc once per cell): the host is looked at no more often than it asks for, by the
  // clock; keys already in the buffer are read at once.
  KeyText ReadKeyWhileBusy() {
    if (!keyboard.HasKey()) {
      if (busy_input_interval_.count() == 0) {
        PumpHost();
      } else if (++busy_reads_ % kBusyReadsPerClockLook == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_busy_pump_ >= busy_input_interval_) {
          last_busy_pump_ = now;
          PumpHost();
        }
      }
    }
    return keyboard.ReadKey();
  }
  // The next key or pointer report, in the order they came; never waits. For the loops
  // that give clicks and wheel steps a meaning.
  UserInput ReadInput() {
    if (!keyboard.HasKey()) {
      if (poll_work) poll_work();
      if (std::optional<PointerEvent> pointer = host_->TakePointer()) return UserInput{KeyText{}, pointer};
      host_->PumpInput(keyboard);
      AnswerHostReports();
      if (!keyboard.HasKey()) return UserInput{KeyText{}, host_->TakePointer()};
    }
    return UserInput{keyboard.ReadKey(), std::nullopt};
  }
  // What a close request means to the program running on this machine; empty: the run ends.
  void SetCloseHandler(std::function<void()> handler) { close_handler_ = std::move(handler); }
  // What an export request does; empty: nothing.
  void SetExportHandler(std::function<void()> handler) { export_handler_ = std::move(handler); }
  // The shift state captured with the key read last.
  uint8_t ShiftState() const { return keyboard.ShiftState(); }
  float SecondsSinceMidnight() { return static_cast<float>(host_->SecondsSinceMidnight()); }
  // Called by a waiting loop whose poll found no key: shows the screen and sleeps until
  // input or `max_wait_s`, whichever is first. Never spins.
  void Idle(double max_wait_s) {
    if (idle_work) idle_work();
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

  // A loop that reads keys only gives the pointer no meaning: a waiting pointer report is
  // dropped before the host is pumped again.
  void PumpHost() {
    if (poll_work) poll_work();
    (void)host_->TakePointer();
    host_->PumpInput(keyboard);
    AnswerHostReports();
  }

  void AnswerHostReports() {
    if (host_->DisplayLost()) throw RunEnded{};
    for (int requests = host_->TakeCloseRequests(); requests > 0; --requests) {
      if (!close_handler_) throw RunEnded{};
      close_handler_();
    }
    // Several requests before one look make one export: they would write the same files.
    if (host_->TakeExportRequests() > 0 && export_handler_) export_handler_();
  }

  Host* host_;
  std::function<void()> close_handler_;
  std::function<void()> export_handler_;
  std::chrono::steady_clock::duration busy_input_interval_;
  std::chrono::steady_clock::time_point last_busy_pump_{};
  unsigned busy_reads_ = 0;
};

}  // namespace korvidex
