#pragma once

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

// Told each time the program is about to wait, so that it can show what changed outside the
// emulated screen (its status line) before it sleeps.
class IdleWatcher {
 public:
  virtual ~IdleWatcher() = default;
  virtual void BeforeIdle() = 0;
};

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
  explicit Machine(Host& host) : host_(&host) {}

  Screen screen;
  Keyboard keyboard;
  Drives drives;
  Printer printer;

  Host& host() { return *host_; }

  // The next key or the empty text; never waits. Pumps the host when the buffer is empty,
  // and answers what the host reported with it: each close request goes to the close
  // handler (which may put keys into the buffer or end the run); without one, a close ends
  // the run. A lost display ends the run. A loop that reads keys only gives the pointer no
  // meaning: a waiting pointer report is dropped.
  KeyText ReadKey() {
    if (!keyboard.HasKey()) {
      (void)host_->TakePointer();
      host_->PumpInput(keyboard);
      AnswerHostReports();
    }
    return keyboard.ReadKey();
  }
  // The next key or pointer report, in the order they came; never waits. For the loops
  // that give clicks and wheel steps a meaning.
  UserInput ReadInput() {
    if (!keyboard.HasKey()) {
      if (std::optional<PointerEvent> pointer = host_->TakePointer()) return UserInput{KeyText{}, pointer};
      host_->PumpInput(keyboard);
      AnswerHostReports();
      if (!keyboard.HasKey()) return UserInput{KeyText{}, host_->TakePointer()};
    }
    return UserInput{keyboard.ReadKey(), std::nullopt};
  }
  // What a close request means to the program running on this machine; empty: the run ends.
  void SetCloseHandler(std::function<void()> handler) { close_handler_ = std::move(handler); }
  // The shift state captured with the key read last.
  uint8_t ShiftState() const { return keyboard.ShiftState(); }
  float SecondsSinceMidnight() { return static_cast<float>(host_->SecondsSinceMidnight()); }
  // Called by a waiting loop whose poll found no key: shows the screen and sleeps until
  // input or `max_wait_s`, whichever is first. Never spins.
  void Idle(double max_wait_s) {
    if (idle_watcher_ != nullptr) idle_watcher_->BeforeIdle();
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
  // At most one watcher; nullptr removes it.
  void SetIdleWatcher(IdleWatcher* watcher) { idle_watcher_ = watcher; }

 private:
  void AnswerHostReports() {
    if (host_->DisplayLost()) throw RunEnded{};
    for (int requests = host_->TakeCloseRequests(); requests > 0; --requests) {
      if (!close_handler_) throw RunEnded{};
      close_handler_();
    }
  }

  Host* host_;
  IdleWatcher* idle_watcher_ = nullptr;
  std::function<void()> close_handler_;
};

}  // namespace korvidex
