// The page's keys: KeyboardEvent codes and locations reach the window's key translation as
// the keys of the same places, so the page gives the PC keys the window gives.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/keyboard.h"
#include "platform/sdl/sdl_keymap.h"
#include "support/test_support.h"
#include "web/web_keys.h"

namespace korvidex {
namespace {

constexpr unsigned long kStandard = 0, kRight = 2, kKeypad = 3;

struct PageKeyCase {
  const char* code;
  unsigned long location;
  uint16_t mod;
  KeyText expected;  // empty: the key gives nothing
  uint8_t held;      // the held-key bits that come with it
};

void PrintTo(const PageKeyCase& c, std::ostream* os) {
  *os << (*c.code == '\0' ? "no code" : c.code);
  for (const auto& [bit, name] : {std::pair{KMOD_LSHIFT, " LShift"}, std::pair{KMOD_RSHIFT, " RShift"},
                                  std::pair{KMOD_LCTRL, " Ctrl"}, std::pair{KMOD_LALT, " Alt"}}) {
    if ((c.mod & bit) != 0) *os << name;
  }
}

class PageKeys : public ::testing::TestWithParam<PageKeyCase> {};

TEST_P(PageKeys, GiveThePcKeyOfTheSamePlace) {
  const PageKeyCase& c = GetParam();
  Keyboard keyboard;
  SdlKeyTranslator translator;
  const BrowserKey key = BrowserKeyFromCode(c.code, c.location);
  translator.KeyDown(key.sym, key.scancode, c.mod, keyboard);
  if (c.expected.Empty()) {
    EXPECT_FALSE(keyboard.HasKey()) << c.code;
    return;
  }
  ASSERT_TRUE(keyboard.HasKey()) << c.code;
  const KeyText read = keyboard.ReadKey();
  EXPECT_EQ(read.length, c.expected.length) << c.code;
  EXPECT_EQ(read.bytes, c.expected.bytes) << c.code;
  EXPECT_EQ(keyboard.ShiftState() & 0x0F, c.held) << c.code;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageKeys,
    ::testing::Values(
        // Right Shift with the keypad gives its digits (NumLock off), the keypad alone its arrows.
        PageKeyCase{"Numpad6", kKeypad, KMOD_RSHIFT, KeyText::Character('6'), shift::kRightShift},
        PageKeyCase{"Numpad6", kKeypad, 0, KeyText::Extended(77), 0},
        PageKeyCase{"Numpad2", kKeypad, KMOD_LSHIFT, KeyText::Character('2'), shift::kLeftShift},
        PageKeyCase{"Numpad0", kKeypad, 0, KeyText::Extended(82), 0},
        PageKeyCase{"ArrowRight", kStandard, KMOD_RSHIFT, KeyText::Extended(77), shift::kRightShift},
        // Enter on the keypad, told by its location where a browser gives the plain code.
        PageKeyCase{"Enter", kKeypad, KMOD_LCTRL, KeyText::Character(10), shift::kCtrl},
        // Alt and Ctrl combinations reach the program.
        PageKeyCase{"KeyB", kStandard, KMOD_LCTRL, KeyText::Character(2), shift::kCtrl},
        PageKeyCase{"KeyP", kStandard, KMOD_LALT, KeyText::Extended(25), shift::kAlt},
        PageKeyCase{"Digit2", kStandard, KMOD_LALT, KeyText::Extended(121), shift::kAlt},
        PageKeyCase{"Digit0", kStandard, KMOD_LALT, KeyText::Extended(129), shift::kAlt},
        PageKeyCase{"F9", kStandard, KMOD_LALT, KeyText::Extended(112), shift::kAlt},
        PageKeyCase{"F10", kStandard, 0, KeyText::Extended(68), 0},
        PageKeyCase{"Escape", kStandard, 0, KeyText::Character(27), 0},
        // Modifiers alone, keys the PC had no place for, and made-up codes give nothing.
        PageKeyCase{"ShiftRight", kRight, KMOD_RSHIFT, KeyText{}, 0},
        PageKeyCase{"F13", kStandard, 0, KeyText{}, 0},
        PageKeyCase{"Numpad12", kKeypad, 0, KeyText{}, 0},
        PageKeyCase{"KeyAB", kStandard, KMOD_LCTRL, KeyText{}, 0},
        PageKeyCase{"", kStandard, 0, KeyText{}, 0}),
    ParamName());

}  // namespace
}  // namespace korvidex
