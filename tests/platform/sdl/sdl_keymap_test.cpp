/*
 * Feeds SDL key-downs and text events through a KeyTranslator into a Keyboard, then reads back the
 * PC keys and shift state a program would see. A table covers single presses on a fresh translator
 * and keyboard; the later tests send several presses to one pair, because arrow mode, lock toggles
 * and pending text carry over from press to press. The last test checks the Unicode to code page
 * 437 mapping by itself.
 */
#include "platform/sdl/sdl_keymap.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvidex {
namespace {

// Pairs a key with the shift state sampled just after it was read; the defaulted comparison lets
// whole vectors be checked with EXPECT_EQ.
struct Read {
  KeyText key;
  // Bits as the cases use them: 1 right Shift, 2 left Shift, 4 Ctrl, 8 Alt, 32 NumLock, 64
  // CapsLock, 128 Insert. They add up, so Ctrl with left Shift is 6.
  uint8_t shift_state;
  friend bool operator==(const Read&, const Read&) = default;
};

// Googletest calls this for failure messages. An extended key gets a leading 0, as in "0 77 shift
// 1", and the int casts make the bytes print as numbers rather than characters.
void PrintTo(const Read& read, std::ostream* out) {
  *out << (read.key.IsExtended() ? "0 " : "") << int(read.key.IsExtended() ? read.key.Scan() : read.key.Char())
       << " shift " << int(read.shift_state);
}

std::vector<Read> Drain(Keyboard& keyboard) {
  std::vector<Read> keys;
  // An empty key marks the end of the queue, so the keyboard holds nothing when this returns.
  for (KeyText key = keyboard.ReadKey(); !key.Empty(); key = keyboard.ReadKey()) {
    keys.push_back(Read{key, keyboard.ShiftState()});
  }
  return keys;
}

// One key press as SDL reports it: the key-down, then the text event if SDL sends one.
struct Press {
  SDL_Keycode sym;
  SDL_Scancode scancode;
  uint16_t mod;
  // Null means SDL sends no text event for the press, which differs from text that arrives and has
  // to be dropped.
  const char* text;
};

// The key-down must go first, since the translator takes text only after a key-down that left it
// waiting. Draining after each press keeps its keys and shift state apart from those of the next
// one.
std::vector<Read> Type(KeyTranslator& translator, Keyboard& keyboard, const Press& press) {
  SdlKeyDown(translator, press.sym, press.scancode, press.mod, keyboard);
  if (press.text != nullptr) translator.TextInput(press.text, keyboard);
  return Drain(keyboard);
}

// Two overloads let the tables use both character literals and plain codes such as 13 or 201.
KeyText Ch(char c) { return KeyText::Character(static_cast<uint8_t>(c)); }
KeyText Ch(int c) { return KeyText::Character(static_cast<uint8_t>(c)); }
KeyText Scan(int s) { return KeyText::Extended(static_cast<uint8_t>(s)); }

struct Case {
  const char* name;
  Press press;
  // An empty list means the press must give the program nothing at all.
  std::vector<Read> expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class KeyTranslation : public testing::TestWithParam<Case> {};

// Translator and keyboard are new for each case, so an Insert or lock state set by one row can't
// reach another.
TEST_P(KeyTranslation, GivesThePcKeyTextAndShiftState) {
  KeyTranslator translator;
  Keyboard keyboard;
  EXPECT_EQ(Type(translator, keyboard, GetParam().press), GetParam().expected);
}

// Keypad keys with NumLock off come as KP_* scan codes; SDL sends text for them only when
// the desktop's NumLock is on, and that text must not be read twice.
const Case kCases[] = {
    {"KeypadRightAlone", {SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_NONE, nullptr}, {{Scan(77), 0}}},
    {"KeypadSixWithRightShift", {SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_RSHIFT, "6"}, {{Ch('6'), 1}}},
    {"KeypadTwoWithLeftShift", {SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_LSHIFT, "2"}, {{Ch('2'), 2}}},
    {"KeypadEightWithBothShifts", {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_SHIFT, nullptr}, {{Ch('8'), 3}}},
    {"KeypadHome", {SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NONE, nullptr}, {{Scan(71), 0}}},
    {"KeypadUp", {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, nullptr}, {{Scan(72), 0}}},
    {"KeypadPgUp", {SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NONE, nullptr}, {{Scan(73), 0}}},
    {"KeypadLeft", {SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NONE, nullptr}, {{Scan(75), 0}}},
    {"KeypadEnd", {SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NONE, nullptr}, {{Scan(79), 0}}},
    {"KeypadDown", {SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_NONE, nullptr}, {{Scan(80), 0}}},
    {"KeypadPgDn", {SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NONE, nullptr}, {{Scan(81), 0}}},
    {"KeypadDel", {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, nullptr}, {{Scan(83), 0}}},
    {"KeypadInsTurnsInsertOn", {SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NONE, nullptr}, {{Scan(82), 128}}},
    {"KeypadFiveAloneGivesNothing", {SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NONE, nullptr}, {}},
    {"DesktopNumLockDoesNotTurnTheKeypadToDigits", {SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_NUM, "6"}, {{Scan(77), 0}}},
    {"Enter", {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, nullptr}, {{Ch(13), 0}}},
    {"CtrlM", {SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL, nullptr}, {{Ch(13), 4}}},
    {"CtrlBWithRightCtrl", {SDLK_b, SDL_SCANCODE_B, KMOD_RCTRL, nullptr}, {{Ch(2), 4}}},
    {"CtrlLeftShiftM", {SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL | KMOD_LSHIFT, nullptr}, {{Ch(13), 6}}},
    {"CtrlWithAPunctuationKeyDropsItsText", {SDLK_PERIOD, SDL_SCANCODE_PERIOD, KMOD_LCTRL, "."}, {}},
    {"Tab", {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, nullptr}, {{Ch(9), 0}}},
    {"ShiftTab", {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, nullptr}, {{Scan(15), 2}}},
    {"Backspace", {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, nullptr}, {{Ch(8), 0}}},
    {"EscWithRightShift", {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_RSHIFT, nullptr}, {{Ch(27), 1}}},
    {"SpaceIsReadOnce", {SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, " "}, {{Ch(' '), 0}}},
    {"AltOneDropsTheTextOne", {SDLK_1, SDL_SCANCODE_1, KMOD_LALT, "1"}, {{Scan(120), 8}}},
    {"AltEightWithRightAlt", {SDLK_8, SDL_SCANCODE_8, KMOD_RALT, "8"}, {{Scan(127), 8}}},
    {"AltZero", {SDLK_0, SDL_SCANCODE_0, KMOD_LALT, "0"}, {{Scan(129), 8}}},
    {"AltTopRowOnALayoutWithoutDigits", {SDLK_AMPERSAND, SDL_SCANCODE_1, KMOD_LALT, "&"}, {{Scan(120), 8}}},
    {"AltQ", {SDLK_q, SDL_SCANCODE_Q, KMOD_LALT, "q"}, {{Scan(16), 8}}},
    {"AltP", {SDLK_p, SDL_SCANCODE_P, KMOD_LALT, "p"}, {{Scan(25), 8}}},
    {"AltA", {SDLK_a, SDL_SCANCODE_A, KMOD_LALT, "a"}, {{Scan(30), 8}}},
    {"AltL", {SDLK_l, SDL_SCANCODE_L, KMOD_LALT, "l"}, {{Scan(38), 8}}},
    {"AltZ", {SDLK_z, SDL_SCANCODE_Z, KMOD_LALT, "z"}, {{Scan(44), 8}}},
    {"AltM", {SDLK_m, SDL_SCANCODE_M, KMOD_LALT, "m"}, {{Scan(50), 8}}},
    {"F1", {SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, nullptr}, {{Scan(59), 0}}},
    {"F9", {SDLK_F9, SDL_SCANCODE_F9, KMOD_NONE, nullptr}, {{Scan(67), 0}}},
    {"F10", {SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, nullptr}, {{Scan(68), 0}}},
    {"AltF9", {SDLK_F9, SDL_SCANCODE_F9, KMOD_LALT, nullptr}, {{Scan(112), 8}}},
    {"ShiftF1", {SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT, nullptr}, {{Scan(84), 2}}},
    {"CtrlF10", {SDLK_F10, SDL_SCANCODE_F10, KMOD_LCTRL, nullptr}, {{Scan(103), 4}}},
    {"GreyRightWithRightShiftStaysAnArrow", {SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_RSHIFT, nullptr}, {{Scan(77), 1}}},
    {"GreyDown", {SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, nullptr}, {{Scan(80), 0}}},
    {"CtrlGreyLeft", {SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL, nullptr}, {{Scan(115), 4}}},
    {"LetterIsTakenFromItsText", {SDLK_a, SDL_SCANCODE_A, KMOD_NONE, "a"}, {{Ch('a'), 0}}},
    {"CapitalWithLeftShift", {SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, "A"}, {{Ch('A'), 2}}},
    {"CapitalWithRightShift", {SDLK_f, SDL_SCANCODE_F, KMOD_RSHIFT, "F"}, {{Ch('F'), 1}}},
    {"TextInCodePage437", {SDLK_e, SDL_SCANCODE_E, KMOD_NONE, "\xC3\xA9"}, {{Ch(130), 0}}},
    {"BoxDrawingText", {SDLK_a, SDL_SCANCODE_A, KMOD_NONE, "\xE2\x95\x94"}, {{Ch(201), 0}}},
    {"TextOutsideCodePage437IsDropped", {SDLK_e, SDL_SCANCODE_E, KMOD_NONE, "\xE2\x82\xAC"}, {}},
    {"MalformedTextIsDropped", {SDLK_a, SDL_SCANCODE_A, KMOD_NONE, "\xC3(\xA9"}, {{Ch('('), 0}}},
    {"ShiftAloneGivesNothing", {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, nullptr}, {}},
};

// Some rows of the table show which input decides. Alt with the top row goes by scan code, so an
// ampersand key at the place of 1 still gives 120. Text is decoded from UTF-8 first: the bytes E2
// 95 94 are U+2554, which is 201 in code page 437. In the malformed row only the bracket between
// the two stray bytes comes through.
INSTANTIATE_TEST_SUITE_P(SdlEvents, KeyTranslation, testing::ValuesIn(kCases),
                         ParamName());

TEST(SdlKeys, ArrowsActAsTheKeypadWithAShiftOnlyWhenSwitchedOn) {
  KeyTranslator translator;
  Keyboard keyboard;
  const Press shifted_right{SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_RSHIFT, nullptr};
  // With the switch at its default, a shifted arrow remains an extended key.
  EXPECT_EQ(Type(translator, keyboard, shifted_right), (std::vector<Read>{{Scan(77), 1}}));

  translator.arrows_as_keypad = true;
  const Press presses[] = {
      shifted_right,
      {SDLK_UP, SDL_SCANCODE_UP, KMOD_RSHIFT, nullptr},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_LSHIFT, nullptr},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, nullptr},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_RSHIFT | KMOD_LCTRL, nullptr},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_RSHIFT, nullptr},
  };
  // Results are collected in press order, so one comparison covers the whole sequence.
  std::vector<Read> read;
  for (const Press& press : presses) {
    for (const Read& r : Type(translator, keyboard, press)) read.push_back(r);
  }
  // Shift turns Right, Up and PageDown into 6, 8 and 3. Right without Shift stays 77, and Ctrl
  // outweighs Shift: 116 with state 1 + 4 = 5. Delete keeps its scan code 83 even with Shift.
  EXPECT_EQ(read, (std::vector<Read>{
                      {Ch('6'), 1}, {Ch('8'), 1}, {Ch('3'), 2}, {Scan(77), 0}, {Scan(116), 5}, {Scan(83), 1}}));
}

TEST(SdlKeys, LockKeysToggleTheEmulatedLocksUntilTheProgramClearsThem) {
  KeyTranslator translator;
  Keyboard keyboard;
  const Press numlock{SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NONE, nullptr};
  // KMOD_NUM is set in the presses from here on, so a change in what the keypad gives can come
  // only from the emulated lock.
  const Press keypad6{SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_NUM, "6"};
  const Press shifted_keypad6{SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_NUM | KMOD_RSHIFT, nullptr};
  EXPECT_TRUE(Type(translator, keyboard, numlock).empty());
  EXPECT_EQ(Type(translator, keyboard, keypad6), (std::vector<Read>{{Ch('6'), 32}}));
  // Shift reverses NumLock for the keypad, so the arrow comes back, with state 32 + 1 = 33.
  EXPECT_EQ(Type(translator, keyboard, shifted_keypad6), (std::vector<Read>{{Scan(77), 33}}));

  const Press caps{SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_NUM, nullptr};
  EXPECT_TRUE(Type(translator, keyboard, caps).empty());
  // Both locks show in the state, 32 + 64 = 96, but F1 keeps its plain code 59.
  EXPECT_EQ(Type(translator, keyboard, {SDLK_F1, SDL_SCANCODE_F1, KMOD_NUM | KMOD_CAPS, nullptr}),
            (std::vector<Read>{{Scan(59), 96}}));

  keyboard.ClearShiftLocks();
  // The desktop's NumLock is still reported as on here, yet the key is an arrow again and no lock
  // bit is left.
  EXPECT_EQ(Type(translator, keyboard, keypad6), (std::vector<Read>{{Scan(77), 0}}));
}

TEST(SdlKeys, LettersFollowTheEmulatedCapsLockNotTheDesktops) {
  KeyTranslator translator;
  Keyboard keyboard;
  // The desktop's CapsLock is on, the PC's is off: letters arrive as typed.
  EXPECT_EQ(Type(translator, keyboard, {SDLK_a, SDL_SCANCODE_A, KMOD_CAPS, "A"}), (std::vector<Read>{{Ch('a'), 0}}));
  // Desktop CapsLock and Shift cancel out to a small a; with the emulated lock off, Shift alone
  // must give the capital.
  EXPECT_EQ(Type(translator, keyboard, {SDLK_a, SDL_SCANCODE_A, KMOD_CAPS | KMOD_LSHIFT, "a"}),
            (std::vector<Read>{{Ch('A'), 2}}));
  // A digit has no case, so the differing locks leave it alone.
  EXPECT_EQ(Type(translator, keyboard, {SDLK_1, SDL_SCANCODE_1, KMOD_CAPS, "1"}), (std::vector<Read>{{Ch('1'), 0}}));
  // Both on: nothing changes.
  keyboard.SetLockState(shift::kCapsLock);
  EXPECT_EQ(Type(translator, keyboard, {SDLK_a, SDL_SCANCODE_A, KMOD_CAPS, "A"}), (std::vector<Read>{{Ch('A'), 64}}));
}

TEST(SdlKeys, TextWithoutItsOwnKeyDownIsDropped) {
  KeyTranslator translator;
  Keyboard keyboard;
  // No key-down came before this text, so it belongs to no press.
  translator.TextInput("x", keyboard);
  EXPECT_TRUE(Drain(keyboard).empty());
  // Alt+1's text arrives after the key-down that already gave Alt-1; a second text event
  // from the same press is not taken either.
  SdlKeyDown(translator, SDLK_x, SDL_SCANCODE_X, KMOD_NONE, keyboard);
  translator.TextInput("x", keyboard);
  translator.TextInput("x", keyboard);
  EXPECT_EQ(Drain(keyboard), (std::vector<Read>{{Ch('x'), 0}}));
}

TEST(SdlKeys, WindowKeysReachNoProgram) {
  KeyTranslator translator;
  Keyboard keyboard;
  struct WindowCase {
    Press press;
    WindowKey expected;
  };
  // F12 has three meanings chosen by its modifiers, and Enter is a window key only with Alt. F10
  // is the contrast: it returns None and goes on to the program.
  const WindowCase cases[] = {
      {{SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, nullptr}, WindowKey::ToggleFullscreen},
      {{SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, nullptr}, WindowKey::ToggleFullscreen},
      {{SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, nullptr}, WindowKey::Screenshot},
      {{SDLK_F12, SDL_SCANCODE_F12, KMOD_LCTRL, nullptr}, WindowKey::ToggleArrowKeypad},
      {{SDLK_F12, SDL_SCANCODE_F12, KMOD_LSHIFT, nullptr}, WindowKey::ExportDrawing},
      {{SDLK_F12, SDL_SCANCODE_F12, KMOD_RSHIFT, nullptr}, WindowKey::ExportDrawing},
      {{SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, nullptr}, WindowKey::None},
  };
  for (const WindowCase& c : cases) {
    EXPECT_EQ(SdlKeyDown(translator, c.press.sym, c.press.scancode, c.press.mod, keyboard), c.expected);
  }
  // The queue is drained once after all the presses, so a key leaked by any window key would show
  // up next to the 68 from F10.
  EXPECT_EQ(Drain(keyboard), (std::vector<Read>{{Scan(68), 0}}));
}

TEST(SdlKeys, GreyInsTogglesInsert) {
  KeyTranslator translator;
  Keyboard keyboard;
  const Press ins{SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, nullptr};
  // Each press queues scan code 82 and also flips the Insert bit, so the state goes to 128 and
  // then back to 0 on the same keyboard.
  EXPECT_EQ(Type(translator, keyboard, ins), (std::vector<Read>{{Scan(82), 128}}));
  EXPECT_EQ(Type(translator, keyboard, ins), (std::vector<Read>{{Scan(82), 0}}));
}

// Zero is the answer for a character with no mapping. The upper half runs from U+00C7 at 128 to
// U+00A0 at 255, so its order isn't that of Unicode.
TEST(Cp437FromUnicode, MapsTheUpperHalfAndRefusesTheRest) {
  EXPECT_EQ(Cp437FromUnicode(U'A'), 'A');
  EXPECT_EQ(Cp437FromUnicode(U'\u00C7'), 128);
  EXPECT_EQ(Cp437FromUnicode(U'\u00B2'), 253);
  EXPECT_EQ(Cp437FromUnicode(U'\u00A0'), 255);
  EXPECT_EQ(Cp437FromUnicode(U'\u2500'), 196);
  EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), 0);
  // Control characters are refused as text; Enter, for one, gets its 13 from the key-down instead.
  EXPECT_EQ(Cp437FromUnicode(U'\n'), 0);
  EXPECT_EQ(Cp437FromUnicode(0x7F), 0);
}

}  // namespace
}  // namespace korvidex
