#pragma once

#include <cstdint>

#include "core/keyboard.h"

namespace korvidex {

// The keys of a desktop keyboard by their place, as every host names them to the key
// translation: the window from SDL's scan codes, the page from KeyboardEvent.code. Places
// the PC had no key for are None.
enum class PcKey : uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Enter, Escape, Backspace, Tab, Space,
  Minus, Equals, LeftBracket, RightBracket, Backslash, NonUsBackslash, Semicolon, Apostrophe, Grave, Comma, Period, Slash,
  CapsLock, NumLock, ScrollLock,
  Insert, Delete, Home, End, PageUp, PageDown, Up, Down, Left, Right,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPeriod, KeypadEnter, KeypadPlus, KeypadMinus, KeypadMultiply, KeypadDivide,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt, LeftMeta, RightMeta, AltGr,
};

// The modifier keys held with a key, and the desktop's CapsLock light.
struct KeyModifiers {
  bool left_shift = false;
  bool right_shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
};

// Keys that the window or the page keeps for itself instead of handing them to the PC: F11
// and Alt+Enter, F12 (a picture of the screen), Ctrl+F12, Shift+F12 (the active drawing as
// PDF and SVG files).
enum class WindowKey : uint8_t { None, ToggleFullscreen, Screenshot, ToggleArrowKeypad, ExportDrawing };

// Turns a host's key and text events into the PC's key texts and shift-state byte and pushes
// them into the keyboard: one table for every host, fed with the places of its keys.
//
// - The held-key bits come from each event's own modifiers (a host's live state runs ahead
//   of its event queue). Right Shift is bit 0, left Shift bit 1, Ctrl bit 2, Alt bit 3.
// - The lock bits are the emulated PC's own, kept in the keyboard: NumLock, CapsLock,
//   ScrollLock and Insert toggle when their keys are pressed, and the program's
//   ClearShiftLocks turns them all off whatever the desktop's lock lights say. Letters typed
//   while the desktop's CapsLock differs from the emulated one are case-swapped to match it.
// - Keys are decoded at key-down. A character key gives nothing there; its character comes
//   with the text event that follows, with the shift state of that key-down. A key-down that
//   gave a key itself, or had Ctrl or Alt held, drops the text that follows (Alt+1 gives the
//   Alt-1 code, never a "1" as well).
// - The keypad is read by place: with NumLock off it gives the arrow, Home, End, PgUp, PgDn,
//   Ins and Del codes, and its digits while a Shift is held (NumLock on inverts this).
// - With `arrows_as_keypad` on, the separate arrow and paging keys act as the keypad's while
//   a Shift is held (right Shift + Right gives "6"), for keyboards without a numeric keypad.
//   Without a Shift, or with the setting off, they give their own codes.
class KeyTranslator {
 public:
  bool arrows_as_keypad = false;

  // `place` is where the key is; `meaning` is the key the desktop's layout makes of it
  // (letters, digits and symbols: a French layout's A key is at Q's place), or the place
  // itself where the host does not know.
  WindowKey KeyDown(PcKey place, PcKey meaning, KeyModifiers modifiers, Keyboard& keyboard);
  // UTF-8 text of one text event.
  void TextInput(const char* utf8, Keyboard& keyboard);

 private:
  bool text_allowed_ = false;
  bool caps_mismatch_ = false;
  uint8_t text_shift_ = 0;
};

// The held-key bits (0..3) of the shift-state byte for a key's modifiers.
uint8_t HeldShiftBits(KeyModifiers modifiers);

// The code page 437 character for a Unicode code point, or 0 when it has none.
uint8_t Cp437FromUnicode(char32_t code_point);

}  // namespace korvidex
