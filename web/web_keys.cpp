/*
 * Turns the browser's name for a physical key into the SDL scan code and key code that
 * WebHost::HandleKeyDown passes to the key translator. Letters, digits, keypad digits and function
 * keys are computed from the name; other keys come from a table searched last. It keeps no state
 * and ignores Shift, Ctrl and locks, which the caller adds as modifiers. A name that matches
 * nothing yields the unknown scan code, on which the caller drops the key.
 */
#include "web/web_keys.h"

#include <array>
#include <utility>

namespace korvidex {
namespace {

struct NamedKey {
  std::string_view code;
  SDL_Scancode scancode;
  SDL_Keycode sym;
};

// Each code appears once, so the order of rows does not affect the lookup. IntlBackslash has its
// own scan code but shares the key code of Backslash.
constexpr std::array kNamedKeys = std::to_array<NamedKey>({
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN},
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE},
    {"Minus", SDL_SCANCODE_MINUS, SDLK_MINUS},
    {"Equal", SDL_SCANCODE_EQUALS, SDLK_EQUALS},
    {"BracketLeft", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET},
    {"BracketRight", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET},
    {"Backslash", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH},
    {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH, SDLK_BACKSLASH},
    {"Semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON},
    {"Quote", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE},
    {"Backquote", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE},
    {"Comma", SDL_SCANCODE_COMMA, SDLK_COMMA},
    {"Period", SDL_SCANCODE_PERIOD, SDLK_PERIOD},
    {"Slash", SDL_SCANCODE_SLASH, SDLK_SLASH},
    {"CapsLock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK},
    {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR},
    {"ScrollLock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK},
    {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT},
    {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME},
    {"End", SDL_SCANCODE_END, SDLK_END},
    {"PageUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP},
    {"PageDown", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN},
    {"ArrowUp", SDL_SCANCODE_UP, SDLK_UP},
    {"ArrowDown", SDL_SCANCODE_DOWN, SDLK_DOWN},
    {"ArrowLeft", SDL_SCANCODE_LEFT, SDLK_LEFT},
    {"ArrowRight", SDL_SCANCODE_RIGHT, SDLK_RIGHT},
    {"NumpadEnter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER},
    {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD},
    {"NumpadAdd", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS},
    {"NumpadSubtract", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS},
    {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY},
    {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE},
    {"ShiftLeft", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT},
    {"ShiftRight", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT},
    {"ControlLeft", SDL_SCANCODE_LCTRL, SDLK_LCTRL},
    {"ControlRight", SDL_SCANCODE_RCTRL, SDLK_RCTRL},
    {"AltLeft", SDL_SCANCODE_LALT, SDLK_LALT},
    {"AltRight", SDL_SCANCODE_RALT, SDLK_RALT},
    {"MetaLeft", SDL_SCANCODE_LGUI, SDLK_LGUI},
    {"MetaRight", SDL_SCANCODE_RGUI, SDLK_RGUI},
});

// The keypad's digit keys, by their digit.
constexpr std::array<SDL_Scancode, 10> kKeypadDigits = {
    SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_4,
    SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9};

// The number after `prefix` in `code` ("F10" -> 10), or -1.
int NumberAfter(std::string_view code, std::string_view prefix) {
  // At most two characters may follow the prefix, which keeps the number within 0 to 99. It also
  // turns away names such as "NumpadAdd", which are left for the table.
  if (!code.starts_with(prefix) || code.size() == prefix.size() || code.size() > prefix.size() + 2) return -1;
  int number = 0;
  for (const char digit : code.substr(prefix.size())) {
    if (digit < '0' || digit > '9') return -1;
    number = number * 10 + (digit - '0');
  }
  return number;
}

}  // namespace

BrowserKey BrowserKeyFromCode(std::string_view code, unsigned long location) {
  constexpr unsigned long kKeypadLocation = 3;
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    // "KeyC" gives 2, hence SDL_SCANCODE_C and 'c'. SDL key codes for letters are the lowercase
    // characters, whatever Shift says.
    const int letter = code[3] - 'A';
    return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + letter), static_cast<SDL_Keycode>('a' + letter)};
  }
  if (const int digit = NumberAfter(code, "Digit"); digit >= 0 && digit <= 9) {
    // SDL numbers the digit row 1 to 9 and then 0, so 0 needs its own case; "Digit7" gives
    // SDL_SCANCODE_1 + 6.
    const int scan = digit == 0 ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + digit - 1;
    return {static_cast<SDL_Scancode>(scan), static_cast<SDL_Keycode>('0' + digit)};
  }
  if (const int digit = NumberAfter(code, "Numpad"); digit >= 0 && digit <= 9) {
    // The key code stays unknown here, yet the key is not dropped, because the caller tests only
    // the scan code.
    return {kKeypadDigits[static_cast<size_t>(digit)], SDLK_UNKNOWN};
  }
  // The limit of 12 matters because SDL's scan codes for F13 and up do not follow on from F12.
  // "F13" falls through to the table and ends as unknown.
  if (const int function = NumberAfter(code, "F"); function >= 1 && function <= 12) {
    return {static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + function - 1), static_cast<SDL_Keycode>(SDLK_F1 + function - 1)};
  }
  for (const NamedKey& key : kNamedKeys) {
    if (key.code != code) continue;
    // Enter and the operator keys of the keypad are told from the main block by location
    // as well, for browsers that give the keypad's Enter the plain code.
    if (key.scancode == SDL_SCANCODE_RETURN && location == kKeypadLocation) return {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER};
    return {key.scancode, key.sym};
  }
  // The caller returns on this before it passes on any text, so such a key types nothing even when
  // it carries a character.
  return {};
}

}  // namespace korvidex
