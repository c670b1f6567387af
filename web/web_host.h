#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/pointer.h"
#include "core/screen.h"
#include "platform/host.h"
#include "platform/key_translator.h"
#include "platform/picture_scaler.h"

namespace korvidex {

// One key event of the page, as the canvas received it.
struct PageKeyEvent {
  enum class Kind : uint8_t { Down, Up };
  Kind kind = Kind::Down;
  std::string code;      // KeyboardEvent.code
  std::string key;       // KeyboardEvent.key (the character, for character keys)
  unsigned long location = 0;
  bool ctrl = false, alt = false, shift = false;
};

// The emulated PC in a web page. The canvas (#screen) holds one canvas pixel per emulated
// pixel and the page scales it, sharp, to 4:3. Keys come from the canvas's key events,
// which the host queues and the key translation the window uses too turns into the PC's
// keys when the program pumps input; right and left Shift are told apart by `code`, and the
// keypad by `code` and `location`. Clicks (and taps) on the screen's area and wheel steps
// are queued in order with the keys and reported to the program as the window reports its
// own, with the window's letterbox rule. A wait returns to the browser (ASYNCIFY) and is woken by the next
// key or at its timeout, never by a fixed short period. While the program waits, writes to
// the drives are synced to IndexedDB (only what changed; web/pre.js).
//
// Page keys: F11 or Alt+Enter switches fullscreen, F12 downloads a PNG of the screen,
// Ctrl+F12 switches the keyboard-without-keypad setting, as in the window.
class WebHost : public Host {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  void PumpInput(Keyboard& keyboard) override;
  void Present(const Screen& screen) override;
  double SecondsSinceMidnight() override;
  void Idle(double timeout_s) override;
  void Pace(double seconds) override;
  void Beep() override;
  void ShowStatus(const std::string& status) override;

  // Called by the page's key listeners; wakes a waiting program.
  void QueueKey(PageKeyEvent event);
  // A click at (x, y) of the screen's area, `width` x `height` (in any one unit); wakes a
  // waiting program. On the bars beside the 4:3 picture it means nothing.
  void QueueClick(int x, int y, int width, int height);
  // Wheel steps, up for a positive count; wakes a waiting program.
  void QueueWheel(int steps);
  std::optional<PointerEvent> TakePointer() override;
  // Forgets the held keys when the canvas loses focus (their key-up never comes).
  void ReleaseKeys();
  // Reports a close request and wakes the program to answer it.
  void RequestClose();
  // The keyboard-without-keypad setting (a control of the page, and Ctrl+F12).
  void SetArrowsAsKeypad(bool on);

 private:
  void HandleKeyDown(const PageKeyEvent& event, Keyboard& keyboard);
  void HandlePageKey(WindowKey key);

  void Queue(std::variant<PageKeyEvent, PointerEvent> input);

  KeyTranslator translator_;
  // Keys and pointer reports in the order they came.
  std::vector<std::variant<PageKeyEvent, PointerEvent>> queued_;
  // A pointer report not yet taken by the program; the input behind it stays queued.
  std::optional<PointerEvent> pointer_;
  int screen_width_ = kScreenSourceWidth;
  bool left_shift_held_ = false;
  bool right_shift_held_ = false;
  // The canvas's picture, RGBA, row after row, as large as the widest screen's; handed to the
  // page with the part that changed. Its bytes are left as they come: the first picture, and
  // the first after a change of mode, draws all of it.
  std::unique_ptr<uint8_t[]> picture_{new uint8_t[static_cast<size_t>(kScreenSourceWidth) * kScreenHeight * 4]};
  ScreenChanges changes_;
  uint64_t shown_generation_ = 0;
  bool presented_any_ = false;
  // The last wait of no time went back to the program without giving the page its turn.
  bool zero_wait_skipped_ = false;
};

}  // namespace korvidex
