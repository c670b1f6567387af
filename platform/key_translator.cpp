/*
 * Turns a host's key-down and text events into the KeyText values and shift-state byte that go
 * into the Keyboard. KeyDown sorts a key by its place into locks, modifiers, window keys,
 * navigation keys, function keys and the rest, pushes what it can decode at once, and leaves plain
 * characters to TextInput. The two are linked by text_allowed_, text_shift_ and caps_mismatch_,
 * which each key-down that reaches those steps sets for the text event after it, so TextInput must
 * follow its own KeyDown. TextInput decodes UTF-8, maps it to code page 437 and pushes the result.
 * Lock state lives in the Keyboard, not here.
 */
#include "platform/key_translator.h"

#include <array>
#include <cstddef>

namespace korvidex {
namespace {

// PC scan codes of the letter keys, a to z, as Alt+letter delivers them.
constexpr std::array<uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Unicode code points of code page 437 characters 128..255.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// A navigation key: its plain code, its codes with Ctrl and with Alt (0: none), and the
// character it gives as a keypad key with the digits on.
struct NavigationKey {
  // Only scan and alt_scan are tested for 0 in NavigationText; ctrl_scan is used as it stands, so
  // every row needs a nonzero one.
  uint8_t scan, ctrl_scan, alt_scan;
  char digit;
};

// These values are row numbers of kNavigation, so the two lists must keep the same order.
enum Nav : uint8_t { kNavHome, kNavUp, kNavPgUp, kNavLeft, kNavCentre, kNavRight, kNavEnd, kNavDown, kNavPgDn, kNavIns, kNavDel };

constexpr std::array<NavigationKey, 11> kNavigation = {{
    {71, 119, 151, '7'},  // Home
    {72, 141, 152, '8'},  // Up
    {73, 132, 153, '9'},  // PgUp
    {75, 115, 155, '4'},  // Left
    {0, 143, 0, '5'},     // keypad 5: nothing without the digits
    {77, 116, 157, '6'},  // Right
    {79, 117, 159, '1'},  // End
    {80, 145, 160, '2'},  // Down
    {81, 118, 161, '3'},  // PgDn
    {82, 146, 162, '0'},  // Ins
    {83, 147, 163, '.'},  // Del
}};

// Gives the kNavigation row of a keypad key, or -1, which KeyDown takes as a sign to try the next
// group.
int KeypadIndex(PcKey key) {
  switch (key) {
    case PcKey::Keypad7: return kNavHome;
    case PcKey::Keypad8: return kNavUp;
    case PcKey::Keypad9: return kNavPgUp;
    case PcKey::Keypad4: return kNavLeft;
    case PcKey::Keypad5: return kNavCentre;
    case PcKey::Keypad6: return kNavRight;
    case PcKey::Keypad1: return kNavEnd;
    case PcKey::Keypad2: return kNavDown;
    case PcKey::Keypad3: return kNavPgDn;
    case PcKey::Keypad0: return kNavIns;
    case PcKey::KeypadPeriod: return kNavDel;
    default: return -1;
  }
}

// There is no case for kNavCentre, as only the keypad has a centre key.
int GreyKeyIndex(PcKey key) {
  switch (key) {
    case PcKey::Home: return kNavHome;
    case PcKey::Up: return kNavUp;
    case PcKey::PageUp: return kNavPgUp;
    case PcKey::Left: return kNavLeft;
    case PcKey::Right: return kNavRight;
    case PcKey::End: return kNavEnd;
    case PcKey::Down: return kNavDown;
    case PcKey::PageDown: return kNavPgDn;
    case PcKey::Insert: return kNavIns;
    case PcKey::Delete: return kNavDel;
    default: return -1;
  }
}

// Both ends are included. The test relies on the order of the PcKey enumerators, so letters,
// digits, F keys and modifiers must each stay contiguous there.
bool IsBetween(PcKey key, PcKey first, PcKey last) { return key >= first && key <= last; }
int Offset(PcKey key, PcKey first) { return static_cast<int>(key) - static_cast<int>(first); }

// Alt wins over Ctrl, and Ctrl over the digits. An empty result means the key gives nothing, as
// for keypad 5 without digits.
KeyText NavigationText(const NavigationKey& nav, bool digits, bool ctrl, bool alt) {
  if (alt) return nav.alt_scan ? KeyText::Extended(nav.alt_scan) : KeyText{};
  if (ctrl) return KeyText::Extended(nav.ctrl_scan);
  if (digits) return KeyText::Character(static_cast<uint8_t>(nav.digit));
  return nav.scan ? KeyText::Extended(nav.scan) : KeyText{};
}

// Keys with Ctrl held that give a control character besides the letters.
KeyText CtrlSymbol(PcKey meaning) {
  switch (meaning) {
    case PcKey::LeftBracket: return KeyText::Character(27);
    case PcKey::Backslash: return KeyText::Character(28);
    case PcKey::RightBracket: return KeyText::Character(29);
    case PcKey::Digit6: return KeyText::Character(30);
    case PcKey::Minus: return KeyText::Character(31);
    case PcKey::Digit2: return KeyText::Extended(3);  // the NUL character
    default: return KeyText{};
  }
}

// Alt with a key of the top row: 1..9, 0, minus and equals.
uint8_t AltTopRowScan(PcKey meaning, PcKey place) {
  // Digit1 gives 120 and Digit9 gives 128. The layout's meaning is tried before the place.
  if (IsBetween(meaning, PcKey::Digit1, PcKey::Digit9)) return static_cast<uint8_t>(120 + Offset(meaning, PcKey::Digit1));
  if (meaning == PcKey::Digit0) return 129;
  // Layouts whose top row has no digits unshifted still have the keys in the same place.
  if (IsBetween(place, PcKey::Digit1, PcKey::Digit9)) return static_cast<uint8_t>(120 + Offset(place, PcKey::Digit1));
  if (place == PcKey::Digit0) return 129;
  // Tested after the digit places, so a layout with minus at the place of Digit6 gives 125 here,
  // not 130.
  if (meaning == PcKey::Minus || place == PcKey::Minus) return 130;
  if (meaning == PcKey::Equals || place == PcKey::Equals) return 131;
  return 0;
}

bool IsModifier(PcKey key) { return IsBetween(key, PcKey::LeftShift, PcKey::AltGr); }

}  // namespace

uint8_t HeldShiftBits(KeyModifiers modifiers) {
  uint8_t bits = 0;
  if (modifiers.right_shift) bits |= shift::kRightShift;
  if (modifiers.left_shift) bits |= shift::kLeftShift;
  if (modifiers.ctrl) bits |= shift::kCtrl;
  if (modifiers.alt) bits |= shift::kAlt;
  return bits;
}

uint8_t Cp437FromUnicode(char32_t code_point) {
  // Control codes and 127 fall through to the table search and end as 0, the mark for no
  // character.
  if (code_point >= 32 && code_point < 127) return static_cast<uint8_t>(code_point);
  for (size_t i = 0; i < kCp437High.size(); ++i) {
    // The table starts at character 128: 0x00E9 is at index 2 and so becomes 130.
    if (kCp437High[i] == code_point) return static_cast<uint8_t>(128 + i);
  }
  return 0;
}

WindowKey KeyTranslator::KeyDown(PcKey place, PcKey meaning, KeyModifiers modifiers, Keyboard& keyboard) {
  // Cleared first, so that each early return below also drops any text that follows the key.
  text_allowed_ = false;
  caps_mismatch_ = modifiers.caps_lock != ((keyboard.LockState() & shift::kCapsLock) != 0);

  // Lock keys change the emulated locks and give no key.
  const auto toggle = [&](uint8_t bit) { keyboard.SetLockState(static_cast<uint8_t>(keyboard.LockState() ^ bit)); };
  switch (place) {
    case PcKey::NumLock: toggle(shift::kNumLock); return WindowKey::None;
    case PcKey::CapsLock: toggle(shift::kCapsLock); return WindowKey::None;
    case PcKey::ScrollLock: toggle(shift::kScrollLock); return WindowKey::None;
    default: break;
  }
  if (IsModifier(place)) return WindowKey::None;

  const uint8_t held = HeldShiftBits(modifiers);
  const bool shifted = (held & (shift::kRightShift | shift::kLeftShift)) != 0;
  const bool ctrl = (held & shift::kCtrl) != 0;
  const bool alt = (held & shift::kAlt) != 0;

  const bool enter = place == PcKey::Enter || place == PcKey::KeypadEnter;
  if (enter && alt) return WindowKey::ToggleFullscreen;
  if (place == PcKey::F11) return WindowKey::ToggleFullscreen;
  if (place == PcKey::F12) {
    // Ctrl is tested before Shift, so Ctrl+Shift+F12 switches the keypad setting. The caller must
    // act on the returned value; arrows_as_keypad is not changed here.
    if (ctrl) return WindowKey::ToggleArrowKeypad;
    return shifted ? WindowKey::ExportDrawing : WindowKey::Screenshot;
  }

  KeyText key;
  bool character_key = false;  // its character comes with the text event
  if (const int pad = KeypadIndex(place); pad >= 0) {
    // Alt with the keypad composes character codes on a PC; that is not offered here.
    if (!alt) {
      const bool numlock = (keyboard.LockState() & shift::kNumLock) != 0;
      // Shift inverts NumLock: with just one of them on, keypad 8 gives the character 8; with both
      // or neither it gives code 72.
      key = NavigationText(kNavigation[pad], numlock != shifted, ctrl, false);
    }
  } else if (const int grey = GreyKeyIndex(place); grey >= 0) {
    // Ins and Del are left out, so with Shift they keep their own codes instead of becoming 0 and
    // a period.
    const bool as_keypad = arrows_as_keypad && shifted && grey != kNavIns && grey != kNavDel;
    key = NavigationText(kNavigation[grey], as_keypad, ctrl, alt);
  } else if (IsBetween(place, PcKey::F1, PcKey::F10)) {
    const int n = Offset(place, PcKey::F1);
    // Alt comes before Ctrl and Ctrl before Shift. Shift+F3 gives 84 + 2 = 86.
    const int base = alt ? 104 : ctrl ? 94 : shifted ? 84 : 59;
    key = KeyText::Extended(static_cast<uint8_t>(base + n));
  } else if (enter) {
    key = KeyText::Character(ctrl ? 10 : key::kEnter);
  } else if (place == PcKey::Tab) {
    if (!ctrl && !alt) key = shifted ? KeyText::Extended(15) : KeyText::Character(key::kTab);
  } else if (place == PcKey::Backspace) {
    if (!alt) key = KeyText::Character(ctrl ? 127 : key::kBackspace);
  } else if (place == PcKey::Escape) {
    key = KeyText::Character(key::kEsc);
  } else if (place == PcKey::Space) {
    key = KeyText::Character(key::kSpace);
  } else if (place == PcKey::KeypadPlus || place == PcKey::KeypadMinus || place == PcKey::KeypadMultiply ||
             place == PcKey::KeypadDivide) {
    if (!ctrl && !alt) {
      const char symbol = place == PcKey::KeypadPlus    ? '+'
                          : place == PcKey::KeypadMinus ? '-'
                          : place == PcKey::KeypadMultiply ? '*'
                                                           : '/';
      // The symbol is pushed at key-down, and text_allowed_ stays false, so the text event for the
      // same key does not enter it twice.
      key = KeyText::Character(static_cast<uint8_t>(symbol));
    }
  } else if (alt) {
    if (IsBetween(meaning, PcKey::A, PcKey::Z)) {
      // Letters go by meaning, so Alt+A gives code 30 wherever the layout puts A.
      key = KeyText::Extended(kLetterScan[static_cast<size_t>(Offset(meaning, PcKey::A))]);
    } else if (const uint8_t scan = AltTopRowScan(meaning, place); scan != 0) {
      key = KeyText::Extended(scan);
    }
  } else if (ctrl) {
    // Letters become 1 to 26, so Ctrl+C gives 3.
    key = IsBetween(meaning, PcKey::A, PcKey::Z) ? KeyText::Character(static_cast<uint8_t>(Offset(meaning, PcKey::A) + 1))
                                                 : CtrlSymbol(meaning);
  } else {
    character_key = true;
  }

  // The toggle must come before LockState is read below, so that the pushed key already carries
  // the new Insert bit.
  if (key.IsScan(key::kIns)) toggle(shift::kInsert);
  const uint8_t shift_state = static_cast<uint8_t>(held | keyboard.LockState());
  if (!key.Empty()) keyboard.Push(key, shift_state);
  // Kept for TextInput, which has no modifiers of its own.
  text_allowed_ = character_key;
  text_shift_ = shift_state;
  return WindowKey::None;
}

void KeyTranslator::TextInput(const char* utf8, Keyboard& keyboard) {
  if (!text_allowed_) return;
  // One key-down admits one text event; a second one without a new key-down is ignored.
  text_allowed_ = false;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    // Decode one UTF-8 sequence; a malformed one is skipped byte by byte.
    char32_t code_point = *p;
    int extra = 0;
    // The lead byte tells how many bytes follow and which of its bits count. The bytes C3 A9 give
    // 3, then 3 * 64 + 41 = 0xE9.
    if (*p >= 0xF0) {
      code_point = *p & 0x07u, extra = 3;
    } else if (*p >= 0xE0) {
      code_point = *p & 0x0Fu, extra = 2;
    } else if (*p >= 0xC0) {
      code_point = *p & 0x1Fu, extra = 1;
    } else if (*p >= 0x80) {
      ++p;
      continue;
    }
    ++p;
    bool valid = true;
    for (int i = 0; i < extra; ++i, ++p) {
      // The terminating zero fails this test too, so a sequence cut short never reads past the end
      // of the string. The failing byte is not consumed and is decoded afresh as a possible start.
      if ((*p & 0xC0u) != 0x80u) {
        valid = false;
        break;
      }
      code_point = (code_point << 6) | (*p & 0x3Fu);
    }
    if (!valid) continue;
    uint8_t ch = Cp437FromUnicode(code_point);
    if (ch == 0) continue;
    // Bit 0x20 separates the cases in ASCII: 97 becomes 65. Accented letters are left as typed.
    if (caps_mismatch_ && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) ch ^= 0x20;
    keyboard.Push(KeyText::Character(ch), text_shift_);
  }
}

}  // namespace korvidex
