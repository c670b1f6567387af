// The page's keys: KeyboardEvent codes and locations reach the key translation the window
// uses too as the keys of the same places, so the page gives the PC keys the window gives.

#include <gtest/gtest.h>

#include <string>

#include "core/keyboard.h"
#include "platform/key_translator.h"
#include "support/test_support.h"
#include "web/web_keys.h"

namespace korvidex {
namespace {

constexpr unsigned long kStandard = 0, kRight = 2, kKeypad = 3;

constexpr KeyModifiers kNone{}, kRightShift{.right_shift = true}, kLeftShift{.left_shift = true}, kCtrl{.ctrl = true},
    kAlt{.alt = true};

struct PageKeyCase {
  const char* code;
  unsigned long location;
  KeyModifiers modifiers;
  KeyText expected;  // empty: the key gives nothing
  uint8_t held;      // the held-key bits that come with it
};

void PrintTo(const PageKeyCase& c, std::ostream* os) {
  *os << (*c.code == '\0' ? "no code" : c.code);
  if (c.modifiers.left_shift) *os << " LShift";
  if (c.modifiers.right_shift) *os << " RShift";
  if (c.modifiers.ctrl) *os << " Ctrl";
  if (c.modifiers.alt) *os << " Alt";
}

class PageKeys : public ::testing::TestWithParam<PageKeyCase> {};

TEST_P(PageKeys, GiveThePcKeyOfTheSamePlace) {
  const PageKeyCase& c = GetParam();
  Keyboard keyboard;
  KeyTranslator translator;
  const PcKey place = PcKeyOfCode(c.code, c.location);
  translator.KeyDown(place, place, c.modifiers, keyboard);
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
        PageKeyCase{"Numpad6", kKeypad, kRightShift, KeyText::Character('6'), shift::kRightShift},
        PageKeyCase{"Numpad6", kKeypad, kNone, KeyText::Extended(77), 0},
        PageKeyCase{"Numpad2", kKeypad, kLeftShift, KeyText::Character('2'), shift::kLeftShift},
        PageKeyCase{"Numpad0", kKeypad, kNone, KeyText::Extended(82), 0},
        PageKeyCase{"ArrowRight", kStandard, kRightShift, KeyText::Extended(77), shift::kRightShift},
        // Enter on the keypad, told by its location where a browser gives the plain code.
        PageKeyCase{"Enter", kKeypad, kCtrl, KeyText::Character(10), shift::kCtrl},
        // Alt and Ctrl combinations reach the program.
        PageKeyCase{"KeyB", kStandard, kCtrl, KeyText::Character(2), shift::kCtrl},
        PageKeyCase{"KeyP", kStandard, kAlt, KeyText::Extended(25), shift::kAlt},
        PageKeyCase{"Digit2", kStandard, kAlt, KeyText::Extended(121), shift::kAlt},
        PageKeyCase{"Digit0", kStandard, kAlt, KeyText::Extended(129), shift::kAlt},
        PageKeyCase{"F9", kStandard, kAlt, KeyText::Extended(112), shift::kAlt},
        PageKeyCase{"F10", kStandard, kNone, KeyText::Extended(68), 0},
        PageKeyCase{"Escape", kStandard, kNone, KeyText::Character(27), 0},
        // Modifiers alone, keys the PC had no place for, and made-up codes give nothing.
        PageKeyCase{"ShiftRight", kRight, kRightShift, KeyText{}, 0},
        PageKeyCase{"F13", kStandard, kNone, KeyText{}, 0},
        PageKeyCase{"Numpad12", kKeypad, kNone, KeyText{}, 0},
        PageKeyCase{"KeyAB", kStandard, kCtrl, KeyText{}, 0},
        PageKeyCase{"", kStandard, kNone, KeyText{}, 0}),
    ParamName());

}  // namespace
}  // namespace korvidex
