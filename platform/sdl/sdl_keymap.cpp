/*
 * Translates SDL's key names into PcKey and KeyModifiers, with no state of its own. A key-down is
 * looked up twice: its scan code gives the place on the keyboard, its key code the meaning under
 * the user's layout, and SdlKeyDown hands both to the KeyTranslator with the modifiers. Both
 * lookups try the consecutive ranges by arithmetic first, then search a table, and answer
 * PcKey::None for a key they do not know.
 */
#include "platform/sdl/sdl_keymap.h"

#include <array>
#include <utility>

namespace korvidex {
namespace {

// The places SDL names one by one; letters, digits and function keys are ranges.
constexpr std::array kScancodePlaces = std::to_array<std::pair<SDL_Scancode, PcKey>>({
    {SDL_SCANCODE_RETURN, PcKey::Enter}, {SDL_SCANCODE_ESCAPE, PcKey::Escape},
    {SDL_SCANCODE_BACKSPACE, PcKey::Backspace}, {SDL_SCANCODE_TAB, PcKey::Tab}, {SDL_SCANCODE_SPACE, PcKey::Space},
    {SDL_SCANCODE_MINUS, PcKey::Minus}, {SDL_SCANCODE_EQUALS, PcKey::Equals},
    {SDL_SCANCODE_LEFTBRACKET, PcKey::LeftBracket}, {SDL_SCANCODE_RIGHTBRACKET, PcKey::RightBracket},
    {SDL_SCANCODE_BACKSLASH, PcKey::Backslash}, {SDL_SCANCODE_NONUSBACKSLASH, PcKey::NonUsBackslash},
    {SDL_SCANCODE_SEMICOLON, PcKey::Semicolon}, {SDL_SCANCODE_APOSTROPHE, PcKey::Apostrophe},
    {SDL_SCANCODE_GRAVE, PcKey::Grave}, {SDL_SCANCODE_COMMA, PcKey::Comma}, {SDL_SCANCODE_PERIOD, PcKey::Period},
    {SDL_SCANCODE_SLASH, PcKey::Slash}, {SDL_SCANCODE_CAPSLOCK, PcKey::CapsLock},
    {SDL_SCANCODE_NUMLOCKCLEAR, PcKey::NumLock}, {SDL_SCANCODE_SCROLLLOCK, PcKey::ScrollLock},
    {SDL_SCANCODE_INSERT, PcKey::Insert}, {SDL_SCANCODE_DELETE, PcKey::Delete}, {SDL_SCANCODE_HOME, PcKey::Home},
    {SDL_SCANCODE_END, PcKey::End}, {SDL_SCANCODE_PAGEUP, PcKey::PageUp}, {SDL_SCANCODE_PAGEDOWN, PcKey::PageDown},
    {SDL_SCANCODE_UP, PcKey::Up}, {SDL_SCANCODE_DOWN, PcKey::Down}, {SDL_SCANCODE_LEFT, PcKey::Left},
    {SDL_SCANCODE_RIGHT, PcKey::Right}, {SDL_SCANCODE_KP_0, PcKey::Keypad0}, {SDL_SCANCODE_KP_1, PcKey::Keypad1},
    {SDL_SCANCODE_KP_2, PcKey::Keypad2}, {SDL_SCANCODE_KP_3, PcKey::Keypad3}, {SDL_SCANCODE_KP_4, PcKey::Keypad4},
    {SDL_SCANCODE_KP_5, PcKey::Keypad5}, {SDL_SCANCODE_KP_6, PcKey::Keypad6}, {SDL_SCANCODE_KP_7, PcKey::Keypad7},
    {SDL_SCANCODE_KP_8, PcKey::Keypad8}, {SDL_SCANCODE_KP_9, PcKey::Keypad9},
    {SDL_SCANCODE_KP_PERIOD, PcKey::KeypadPeriod}, {SDL_SCANCODE_KP_ENTER, PcKey::KeypadEnter},
    {SDL_SCANCODE_KP_PLUS, PcKey::KeypadPlus}, {SDL_SCANCODE_KP_MINUS, PcKey::KeypadMinus},
    {SDL_SCANCODE_KP_MULTIPLY, PcKey::KeypadMultiply}, {SDL_SCANCODE_KP_DIVIDE, PcKey::KeypadDivide},
    {SDL_SCANCODE_LSHIFT, PcKey::LeftShift}, {SDL_SCANCODE_RSHIFT, PcKey::RightShift},
    {SDL_SCANCODE_LCTRL, PcKey::LeftCtrl}, {SDL_SCANCODE_RCTRL, PcKey::RightCtrl}, {SDL_SCANCODE_LALT, PcKey::LeftAlt},
    {SDL_SCANCODE_RALT, PcKey::RightAlt}, {SDL_SCANCODE_LGUI, PcKey::LeftMeta}, {SDL_SCANCODE_RGUI, PcKey::RightMeta},
    {SDL_SCANCODE_MODE, PcKey::AltGr},
});

// The symbols a key code can mean besides letters and digits.
constexpr std::array kKeycodeMeanings = std::to_array<std::pair<SDL_Keycode, PcKey>>({
    {SDLK_MINUS, PcKey::Minus}, {SDLK_EQUALS, PcKey::Equals}, {SDLK_LEFTBRACKET, PcKey::LeftBracket},
    {SDLK_RIGHTBRACKET, PcKey::RightBracket}, {SDLK_BACKSLASH, PcKey::Backslash}, {SDLK_SEMICOLON, PcKey::Semicolon},
    {SDLK_QUOTE, PcKey::Apostrophe}, {SDLK_BACKQUOTE, PcKey::Grave}, {SDLK_COMMA, PcKey::Comma},
    {SDLK_PERIOD, PcKey::Period}, {SDLK_SLASH, PcKey::Slash},
});

// Counts on PcKey keeping A to Z, Digit0 to Digit9 and F1 to F12 consecutive and in order; a value
// put between them would shift the keys after it. Nothing is checked here, so callers test the
// range first: SDL_SCANCODE_C is 2 past SDL_SCANCODE_A and gives PcKey::A + 2.
PcKey Shifted(PcKey first, int by) { return static_cast<PcKey>(static_cast<int>(first) + by); }

}  // namespace

PcKey PcKeyOfScancode(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return Shifted(PcKey::A, scancode - SDL_SCANCODE_A);
  // SDL counts the top row from 1 to 9, then 0.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return Shifted(PcKey::Digit1, scancode - SDL_SCANCODE_1);
  // Needs its own line because PcKey has Digit0 before Digit1, while SDL has 0 after 9: counted on
  // from Digit1 it would be 9 further, one past Digit9.
  if (scancode == SDL_SCANCODE_0) return PcKey::Digit0;
  // SDL's codes for F13 and up do not follow F12, so they end as None.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return Shifted(PcKey::F1, scancode - SDL_SCANCODE_F1);
  for (const auto& [code, place] : kScancodePlaces) {
    if (code == scancode) return place;
  }
  return PcKey::None;
}

// On a French layout the key at the Q place has the key code SDLK_a: this gives A where
// PcKeyOfScancode gives Q. Letter key codes are lower-case whether or not Shift is held. Enter,
// arrows, function keys and the keypad give None here and are known by their place alone.
PcKey PcKeyOfKeycode(SDL_Keycode keycode) {
  if (keycode >= SDLK_a && keycode <= SDLK_z) return Shifted(PcKey::A, keycode - SDLK_a);
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return Shifted(PcKey::Digit0, keycode - SDLK_0);
  for (const auto& [code, meaning] : kKeycodeMeanings) {
    if (code == keycode) return meaning;
  }
  return PcKey::None;
}

// The Shift keys stay apart, while either Ctrl or either Alt sets its one flag. caps_lock is the
// lock's state, not whether its key is held.
KeyModifiers ModifiersOfSdl(uint16_t mod) {
  // AltGr (KMOD_MODE) is a character shift on many layouts, not Alt.
  return KeyModifiers{.left_shift = (mod & KMOD_LSHIFT) != 0,
                      .right_shift = (mod & KMOD_RSHIFT) != 0,
                      .ctrl = (mod & KMOD_CTRL) != 0,
                      .alt = (mod & KMOD_ALT) != 0,
                      .caps_lock = (mod & KMOD_CAPS) != 0};
}

}  // namespace korvidex
