#pragma once

#include <optional>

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

  // The next key or the empty text; never waits. Pumps the host when the buffer is empty.
  // A loop that reads keys only gives the pointer no meaning: a waiting report is dropped.
  KeyText ReadKey() {
    if (!keyboard.HasKey()) {
      (void)host_->TakePointer();
      host_->PumpInput(keyboard);
    }
    return keyboard.ReadKey();
  }
  // The next key or pointer report, in the order they came; never waits. For the loops
  // that give clicks and wheel steps a meaning.
  UserInput ReadInput() {
    if (!keyboard.HasKey()) {
      if (std::optional<PointerEvent> pointer = host_->TakePointer()) return UserInput{KeyText{}, pointer};
      host_->PumpInput(keyboard);
      if (!keyboard.HasKey()) return UserInput{KeyText{}, host_->TakePointer()};
    }
    return UserInput{keyboard.ReadKey(), std::nullopt};
  }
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
  Host* host_;
  IdleWatcher* idle_watcher_ = nullptr;
};

}  // namespace korvidex
