/*
 * Turns a browser's key code string into a PcKey by trying the regular families first and a table
 * second. Letters, digits, keypad digits and F1 to F12 are computed as an offset from the first
 * key of their run, and the other keys are looked up by exact, case-sensitive name. The location
 * matters only for Enter, and a code that matches nothing gives None.
 */
#include "web/web_keys.h"

#include <array>
#include <utility>

namespace korvidex {
namespace {

// Holds just the names that can't be computed from a trailing letter or number; the size is
// deduced, so a new pair needs no count changed.
constexpr std::array kNamedKeys = std::to_array<std::pair<std::string_view, PcKey>>({
    {"Enter", PcKey::Enter}, {"Escape", PcKey::Escape}, {"Backspace", PcKey::Backspace}, {"Tab", PcKey::Tab},
    {"Space", PcKey::Space}, {"Minus", PcKey::Minus}, {"Equal", PcKey::Equals}, {"BracketLeft", PcKey::LeftBracket},
    {"BracketRight", PcKey::RightBracket}, {"Backslash", PcKey::Backslash}, {"IntlBackslash", PcKey::NonUsBackslash},
    {"Semicolon", PcKey::Semicolon}, {"Quote", PcKey::Apostrophe}, {"Backquote", PcKey::Grave},
    {"Comma", PcKey::Comma}, {"Period", PcKey::Period}, {"Slash", PcKey::Slash}, {"CapsLock", PcKey::CapsLock},
    {"NumLock", PcKey::NumLock}, {"ScrollLock", PcKey::ScrollLock}, {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete}, {"Home", PcKey::Home}, {"End", PcKey::End}, {"PageUp", PcKey::PageUp},
    {"PageDown", PcKey::PageDown}, {"ArrowUp", PcKey::Up}, {"ArrowDown", PcKey::Down}, {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right}, {"NumpadEnter", PcKey::KeypadEnter}, {"NumpadDecimal", PcKey::KeypadPeriod},
    {"NumpadAdd", PcKey::KeypadPlus}, {"NumpadSubtract", PcKey::KeypadMinus},
    {"NumpadMultiply", PcKey::KeypadMultiply}, {"NumpadDivide", PcKey::KeypadDivide},
    {"ShiftLeft", PcKey::LeftShift}, {"ShiftRight", PcKey::RightShift}, {"ControlLeft", PcKey::LeftCtrl},
    {"ControlRight", PcKey::RightCtrl}, {"AltLeft", PcKey::LeftAlt}, {"AltRight", PcKey::RightAlt},
    {"MetaLeft", PcKey::LeftMeta}, {"MetaRight", PcKey::RightMeta},
});

// The number after `prefix` in `code` ("F10" -> 10), or -1.
int NumberAfter(std::string_view code, std::string_view prefix) {
  // A bare prefix must fail here, or "Digit" would skip the loop and come back as 0. The
  // two-character limit keeps the result within 99.
  if (!code.starts_with(prefix) || code.size() == prefix.size() || code.size() > prefix.size() + 2) return -1;
  int number = 0;
  for (const char digit : code.substr(prefix.size())) {
    if (digit < '0' || digit > '9') return -1;
    number = number * 10 + (digit - '0');
  }
  return number;
}

// Relies on PcKey numbering each run without gaps and in order: A to Z, Digit0 to Digit9, Keypad0
// to Keypad9 and F1 to F12.
PcKey Shifted(PcKey first, int by) { return static_cast<PcKey>(static_cast<int>(first) + by); }

}  // namespace

PcKey PcKeyOfCode(std::string_view code, unsigned long location) {
  constexpr unsigned long kKeypadLocation = 3;
  // The length test comes first so that code[3] exists; "KeyC" gives A + 2.
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') return Shifted(PcKey::A, code[3] - 'A');
  if (const int digit = NumberAfter(code, "Digit"); digit >= 0 && digit <= 9) return Shifted(PcKey::Digit0, digit);
  // Names such as "NumpadAdd" yield -1 and go on to the table.
  if (const int digit = NumberAfter(code, "Numpad"); digit >= 0 && digit <= 9) return Shifted(PcKey::Keypad0, digit);
  // Counting starts at 1, so "F10" is F1 + 9, while "F13" falls through and ends as None.
  if (const int function = NumberAfter(code, "F"); function >= 1 && function <= 12) return Shifted(PcKey::F1, function - 1);
  for (const auto& [name, place] : kNamedKeys) {
    if (name != code) continue;
    // The keypad's Enter is told from the main block's by its location as well, for
    // browsers that give it the plain code.
    if (place == PcKey::Enter && location == kKeypadLocation) return PcKey::KeypadEnter;
    return place;
  }
  return PcKey::None;
}

}  // namespace korvidex
