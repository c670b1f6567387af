#include "web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/image_output.h"
#include "web/web_keys.h"

namespace korvidex {
namespace {

// Keys typed faster than the program reads them wait here; past this many the oldest are
// kept and the newest dropped, as a full PC key buffer would.
constexpr size_t kMaxQueuedKeys = 256;

// Waits until the page wakes the program (a key) or `ms` have passed. The page's
// korvidexWake resolves the wait; only one wait is ever in flight. korvidexIdle tells the
// page (and its tests) that the program has read every key and waits for the next.
EM_ASYNC_JS(void, WaitForPage, (int ms), {
  Module.korvidexIdle = true;
  await new Promise((resolve) => {
    const timer = setTimeout(() => { Module.korvidexWake = null; resolve(); }, ms);
    Module.korvidexWake = () => { clearTimeout(timer); Module.korvidexWake = null; resolve(); };
  });
  Module.korvidexIdle = false;
});

EM_JS(void, WakeProgram, (), {
  Module.korvidexIdle = false;
  if (Module.korvidexWake) Module.korvidexWake();
});

// Hands the picture to the page with the rectangle that changed in it; the page draws it at
// once after a key, otherwise at most once a display refresh.
EM_JS(void, ShowPicture, (const uint8_t* rgba, int width, int height, int x, int y, int changed_width, int changed_height), {
  Module.korvidexPage.showPicture(Module, rgba, width, height, { x, y, width: changed_width, height: changed_height });
});

EM_JS(void, SyncDrivesIfChanged, (), { Module.korvidexSyncDrives(); });

EM_JS(double, LocalSecondsSinceMidnight, (), {
  const now = new Date();
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000;
});

EM_JS(void, SoundBeep, (), { Module.korvidexPage.beep(); });

EM_JS(void, ShowPageStatus, (const char* text), { Module.korvidexPage.showStatus(UTF8ToString(text)); });

EM_JS(void, PageAction, (int action), { Module.korvidexPage.windowKey(action); });

EM_JS(void, ShowArrowsAsKeypad, (int on), { Module.korvidexPage.showArrowsAsKeypad(on); });

WebHost* g_host = nullptr;  // the one host the page's key listeners feed

EM_BOOL OnKey(int event_type, const EmscriptenKeyboardEvent* event, void* /*user_data*/) {
  if (g_host == nullptr) return EM_FALSE;
  PageKeyEvent key;
  key.kind = event_type == EMSCRIPTEN_EVENT_KEYUP ? PageKeyEvent::Kind::Up : PageKeyEvent::Kind::Down;
  key.code = event->code;
  // Of the key-ups only the Shifts' matter: the held Shifts are told apart by them.
  if (key.kind == PageKeyEvent::Kind::Up && key.code != "ShiftLeft" && key.code != "ShiftRight") return EM_TRUE;
  key.key = event->key;
  key.location = event->location;
  key.ctrl = event->ctrlKey != 0;
  key.alt = event->altKey != 0;
  key.shift = event->shiftKey != 0;
  g_host->QueueKey(std::move(key));
  // Every key on the focused canvas is the program's, Alt and Ctrl combinations included.
  return EM_TRUE;
}

EM_BOOL OnBlur(int /*event_type*/, const EmscriptenFocusEvent* /*event*/, void* /*user_data*/) {
  if (g_host != nullptr) g_host->ReleaseKeys();
  return EM_FALSE;
}

bool IsSingleCharacter(const std::string& utf8) {
  if (utf8.empty()) return false;
  const auto lead = static_cast<unsigned char>(utf8[0]);
  const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  return utf8.size() == length;
}

}  // namespace

WebHost::WebHost() {
  g_host = this;
  constexpr const char* kCanvas = "#screen";
  emscripten_set_keydown_callback(kCanvas, nullptr, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(kCanvas, nullptr, EM_TRUE, OnKey);
  emscripten_set_blur_callback(kCanvas, nullptr, EM_TRUE, OnBlur);
}

WebHost::~WebHost() {
  emscripten_html5_remove_all_event_listeners();
  g_host = nullptr;
}

void WebHost::Queue(std::variant<PageKeyEvent, PointerEvent> input) {
  if (queued_.size() < kMaxQueuedKeys) queued_.push_back(std::move(input));
  WakeProgram();
}

void WebHost::QueueKey(PageKeyEvent event) { Queue(std::move(event)); }

void WebHost::QueueClick(int x, int y, int width, int height) {
  if (const std::optional<PointerEvent> click = ClickOnPicture(x, y, LetterboxRect(width, height), screen_width_)) Queue(*click);
}

void WebHost::QueueWheel(int steps) {
  const PointerAction action = steps > 0 ? PointerAction::WheelUp : PointerAction::WheelDown;
  for (int step = 0; step < std::abs(steps); ++step) Queue(PointerEvent{action, 0, 0});
}

std::optional<PointerEvent> WebHost::TakePointer() { return std::exchange(pointer_, std::nullopt); }

void WebHost::RequestClose() {
  ReportCloseRequest();
  WakeProgram();
}

void WebHost::ReleaseKeys() {
  left_shift_held_ = false;
  right_shift_held_ = false;
}

void WebHost::SetArrowsAsKeypad(bool on) {
  translator_.arrows_as_keypad = on;
  ShowArrowsAsKeypad(on ? 1 : 0);
}

void WebHost::PumpInput(Keyboard& keyboard) {
  size_t used = 0;
  // A key takes at most one slot; the rest stay queued until the program reads on. A
  // pointer report ends the pump: what came after it waits until the program took it.
  while (!pointer_ && used < queued_.size() && keyboard.FreeSlots() > 0) {
    if (const auto* pointer = std::get_if<PointerEvent>(&queued_[used])) {
      pointer_ = *pointer;
      ++used;
      break;
    }
    const PageKeyEvent& event = std::get<PageKeyEvent>(queued_[used++]);
    const bool left = event.code == "ShiftLeft";
    const bool right = event.code == "ShiftRight";
    if (event.kind == PageKeyEvent::Kind::Up) {
      if (left) left_shift_held_ = false;
      if (right) right_shift_held_ = false;
      continue;
    }
    if (left) left_shift_held_ = true;
    if (right) right_shift_held_ = true;
    HandleKeyDown(event, keyboard);
  }
  queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(used));
}

void WebHost::HandleKeyDown(const PageKeyEvent& event, Keyboard& keyboard) {
  if (!event.shift) {
    // A Shift released while the page had no focus sent its key-up elsewhere.
    left_shift_held_ = false;
    right_shift_held_ = false;
  }
  const PcKey place = PcKeyOfCode(event.code, event.location);
  if (place == PcKey::None) return;
  KeyModifiers modifiers{.left_shift = left_shift_held_ || (event.shift && !right_shift_held_),
                         .right_shift = right_shift_held_,
                         .ctrl = event.ctrl,
                         .alt = event.alt};
  // The page is not told the desktop's CapsLock; a letter's case against its Shift shows it.
  const bool emulated_caps = (keyboard.LockState() & shift::kCapsLock) != 0;
  if (event.key.size() == 1) {
    const char letter = event.key[0];
    const bool upper = letter >= 'A' && letter <= 'Z';
    const bool lower = letter >= 'a' && letter <= 'z';
    modifiers.caps_lock = (upper && !event.shift) || (lower && event.shift) || (!upper && !lower && emulated_caps);
  } else {
    modifiers.caps_lock = emulated_caps;
  }
  // The page knows where a key is, not what the desktop's layout makes of it.
  HandlePageKey(translator_.KeyDown(place, place, modifiers, keyboard));
  // A character key's character is the event's `key`; the translation drops it when the key
  // gave a code of its own or had Ctrl or Alt held.
  if (IsSingleCharacter(event.key)) translator_.TextInput(event.key.c_str(), keyboard);
}

void WebHost::HandlePageKey(WindowKey key) {
  switch (key) {
    case WindowKey::None:
    case WindowKey::ExportDrawing:  // the page offers its own downloads of every drawing
      return;
    case WindowKey::ToggleArrowKeypad:
      SetArrowsAsKeypad(!translator_.arrows_as_keypad);
      return;
    case WindowKey::ToggleFullscreen:
    case WindowKey::Screenshot:
      PageAction(static_cast<int>(key));
      return;
  }
}

void WebHost::Present(const Screen& screen) {
  screen_width_ = screen.Width();
  if (presented_any_ && screen.Generation() == shown_generation_) return;
  shown_generation_ = screen.Generation();
  presented_any_ = true;
  // Only the bytes that changed are converted again, and the page is handed the rectangle
  // around them; the rest of the picture still holds what the page shows. A screen redrawn
  // unchanged (the blink puts the same cell again and again) shows nothing.
  if (!changes_.Take(screen)) return;
  const int width = screen.Width();
  const int bits = screen.BitsPerPixel();
  const int pixels_per_byte = 8 / bits;
  const int mask = (1 << bits) - 1;
  std::array<Rgb, 4> colours{};
  for (int attribute = 0; attribute < 4; ++attribute) colours[attribute] = DisplayColour(screen.PaletteColour(attribute));
  int first_row = kScreenHeight, end_row = 0, first_byte = kBytesPerRow, end_byte = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    const ByteSpan& span = changes_.Row(y);
    if (span.Empty()) continue;
    // Each byte of video memory holds its pixels from the left, the first in the top bits.
    const uint8_t* in = screen.Video().data() + y * kBytesPerRow + span.first;
    uint8_t* out = picture_.get() + (static_cast<size_t>(y) * width + static_cast<size_t>(span.first * pixels_per_byte)) * 4;
    for (int byte = span.first; byte < span.end; ++byte, ++in) {
      for (int shift = 8 - bits; shift >= 0; shift -= bits) {
        const Rgb colour = colours[static_cast<size_t>((*in >> shift) & mask)];
        *out++ = colour.r;
        *out++ = colour.g;
        *out++ = colour.b;
        *out++ = 255;
      }
    }
    first_row = std::min(first_row, y);
    end_row = y + 1;
    first_byte = std::min(first_byte, span.first);
    end_byte = std::max(end_byte, span.end);
  }
  ShowPicture(picture_.get(), width, kScreenHeight, first_byte * pixels_per_byte, first_row,
              (end_byte - first_byte) * pixels_per_byte, end_row - first_row);
}

double WebHost::SecondsSinceMidnight() { return std::min(LocalSecondsSinceMidnight(), 86399.999); }

void WebHost::Idle(double timeout_s) {
  if (!queued_.empty() || pointer_) return;
  // A wait of no time is a loop going round again at once (the blink starting its next
  // cycle). Handing the page its turn for it would cost a whole wake of the page; it is
  // skipped once, so that a loop that keeps asking for no wait still yields every other time.
  if (timeout_s <= 0.0 && !zero_wait_skipped_) {
    zero_wait_skipped_ = true;
    return;
  }
  zero_wait_skipped_ = false;
  SyncDrivesIfChanged();
  WaitForPage(static_cast<int>(std::ceil(std::max(0.0, timeout_s) * 1000.0)));
}

void WebHost::Pace(double seconds) {
  // Paced work lets its time pass whatever is typed meanwhile; the keys stay queued.
  emscripten_sleep(static_cast<unsigned int>(std::ceil(std::max(0.0, seconds) * 1000.0)));
}

void WebHost::Beep() { SoundBeep(); }

void WebHost::ShowStatus(const std::string& status) { ShowPageStatus(status.c_str()); }

}  // namespace korvidex
