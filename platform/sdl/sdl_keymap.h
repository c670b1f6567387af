#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>

#include "core/keyboard.h"

namespace korvidex {

// Keys that the window keeps for itself instead of handing them to the emulated PC: F11 and
// Alt+Enter, F12 (a picture of the window), Ctrl+F12, Shift+F12 (the active drawing as PDF and SVG).
enum class WindowKey : uint8_t { None, ToggleFullscreen, Screenshot, ToggleArrowKeypad, ExportDrawing };

// Turns SDL key and text events into the PC's key texts and shift-state byte and pushes them
// into the keyboard. It calls no SDL function, so it can be fed made-up events.
//
// - The held-key bits come from each event's own modifier state (the live state runs ahead of
//   the event queue). Right Shift is bit 0, left Shift bit 1, Ctrl bit 2, Alt bit 3.
// - The lock bits are the emulated PC's own, kept in the keyboard: NumLock, CapsLock,
//   ScrollLock and Insert toggle when their keys are pressed, and the program's
//   ClearShiftLocks turns them all off whatever the desktop's lock lights say. Letters typed
//   while the desktop's CapsLock differs from the emulated one are case-swapped to match it.
// - Keys are decoded at key-down. A character key gives nothing there; its character comes
//   with the text event that follows, with the shift state of that key-down. A key-down that
//   gave a key itself, or had Ctrl or Alt held, drops the text that follows (Alt+1 gives the
//   Alt-1 code, never a "1" as well).
// - The keypad is read by scan code: with NumLock off it gives the arrow, Home, End, PgUp,
//   PgDn, Ins and Del codes, and its digits while a Shift is held (NumLock on inverts this).
// - With `arrows_as_keypad` on, the separate arrow and paging keys act as the keypad's while
//   a Shift is held (right Shift + Right gives "6"), for keyboards without a numeric keypad.
//   Without a Shift, or with the setting off, they give their own codes.
class SdlKeyTranslator {
 public:
  bool arrows_as_keypad = false;

  WindowKey KeyDown(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod, Keyboard& keyboard);
  // UTF-8 text of one text event.
  void TextInput(const char* utf8, Keyboard& keyboard);

 private:
  bool text_allowed_ = false;
  bool caps_mismatch_ = false;
  uint8_t text_shift_ = 0;
};

// The held-key bits (0..3) of the shift-state byte for an SDL modifier state.
uint8_t HeldShiftBits(uint16_t mod);

// The code page 437 character for a Unicode code point, or 0 when it has none.
uint8_t Cp437FromUnicode(char32_t code_point);

}  // namespace korvidex
