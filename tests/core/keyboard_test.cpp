/*
 * Checks a key buffer that works as a ring of kCapacity slots: Push adds a key together with the
 * shift state given for it, ReadKey takes the oldest key, and TakeKey removes a chosen key from
 * wherever it waits. ShiftState answers for the key read last, so a test has to read a key before
 * it asks for that key's state. Lock bits are held apart from the buffered keys. The tests build
 * their own Keyboard and share nothing.
 */
#include "core/keyboard.h"

#include <gtest/gtest.h>

namespace korvidex {
namespace {

TEST(Keyboard, KeysComeOutInOrderEachWithTheShiftStateItWasPressedWith) {
  Keyboard keyboard;
  EXPECT_TRUE(keyboard.ReadKey().Empty());
  ASSERT_TRUE(keyboard.Push(KeyText::Character('6'), shift::kRightShift));
  ASSERT_TRUE(keyboard.Push(KeyText::Extended(key::kRight), 0));
  ASSERT_TRUE(keyboard.Push(KeyText::Character(13), shift::kCtrl));
  // The shift state stays with the key read last, however late it is asked for.
  EXPECT_EQ(keyboard.ReadKey(), KeyText::Character('6'));
  EXPECT_EQ(keyboard.ShiftState(), shift::kRightShift);
  EXPECT_EQ(keyboard.ReadKey(), KeyText::Extended(key::kRight));
  EXPECT_EQ(keyboard.ShiftState(), 0);
  EXPECT_EQ(keyboard.ReadKey(), KeyText::Character(13));
  EXPECT_EQ(keyboard.ShiftState(), shift::kCtrl);
  EXPECT_FALSE(keyboard.HasKey());
  EXPECT_TRUE(keyboard.ReadKey().Empty());
  // Reading from the empty buffer leaves the state of the last real key in place.
  EXPECT_EQ(keyboard.ShiftState(), shift::kCtrl);
}

TEST(Keyboard, AFullBufferDropsFurtherKeysAndKeepsTheFirstOnesAcrossTheWrap) {
  Keyboard keyboard;
  // Move the start of the ring so that the full buffer wraps round its end.
  ASSERT_TRUE(keyboard.Push(KeyText::Character('x'), 0));
  EXPECT_EQ(keyboard.ReadKey(), KeyText::Character('x'));
  for (int i = 0; i < Keyboard::kCapacity; ++i) {
    EXPECT_TRUE(keyboard.Push(KeyText::Character(static_cast<uint8_t>('a' + i)), 0)) << i;
  }
  // The refusal must leave the stored keys alone: the loop below still reads 'a' first and finds
  // nothing after the last letter.
  EXPECT_FALSE(keyboard.Push(KeyText::Character('!'), 0));
  for (int i = 0; i < Keyboard::kCapacity; ++i) {
    EXPECT_EQ(keyboard.ReadKey(), KeyText::Character(static_cast<uint8_t>('a' + i))) << i;
  }
  EXPECT_TRUE(keyboard.ReadKey().Empty());
}

TEST(Keyboard, TakingOneKeyLeavesTheOthersInTheirOrderWithTheirShiftStates) {
  Keyboard keyboard;
  // Across the ring's end, as in the full buffer above.
  for (int i = 0; i < Keyboard::kCapacity - 2; ++i) {
    ASSERT_TRUE(keyboard.Push(KeyText::Character('x'), 0));
    EXPECT_EQ(keyboard.ReadKey(), KeyText::Character('x'));
  }
  const KeyText esc = KeyText::Character(key::kEsc);
  ASSERT_TRUE(keyboard.Push(KeyText::Character('a'), shift::kLeftShift));
  ASSERT_TRUE(keyboard.Push(esc, 0));
  ASSERT_TRUE(keyboard.Push(KeyText::Character('b'), shift::kCtrl));
  ASSERT_TRUE(keyboard.Push(esc, 0));
  ASSERT_TRUE(keyboard.Push(KeyText::Extended(key::kF10), 0));
  // One call removes one matching key, so the two Esc keys need two calls and a third finds none.
  // Three of the five keys remain, and closing the gaps must move their shift states along with
  // them.
  EXPECT_TRUE(keyboard.TakeKey(esc));
  EXPECT_TRUE(keyboard.TakeKey(esc));
  EXPECT_FALSE(keyboard.TakeKey(esc));
  EXPECT_EQ(keyboard.FreeSlots(), Keyboard::kCapacity - 3);
  EXPECT_EQ(keyboard.ReadKey(), KeyText::Character('a'));
  EXPECT_EQ(keyboard.ShiftState(), shift::kLeftShift);
  EXPECT_EQ(keyboard.ReadKey(), KeyText::Character('b'));
  EXPECT_EQ(keyboard.ShiftState(), shift::kCtrl);
  EXPECT_EQ(keyboard.ReadKey(), KeyText::Extended(key::kF10));
  EXPECT_FALSE(keyboard.HasKey());
}

TEST(Keyboard, EmptyKeyIsNotBuffered) {
  Keyboard keyboard;
  // An empty KeyText is what ReadKey returns when nothing waits, so a buffered one could not be
  // told from an empty buffer.
  EXPECT_FALSE(keyboard.Push(KeyText{}, 0));
  EXPECT_FALSE(keyboard.HasKey());
}

TEST(Keyboard, LockStateKeepsOnlyLockBitsAndClearingTurnsEverythingOff) {
  Keyboard keyboard;
  keyboard.SetLockState(shift::kNumLock | shift::kCapsLock | shift::kLeftShift);
  EXPECT_EQ(keyboard.LockState(), shift::kNumLock | shift::kCapsLock);
  ASSERT_TRUE(keyboard.Push(KeyText::Character('A'), shift::kLeftShift | shift::kNumLock));
  EXPECT_EQ(keyboard.ReadKey(), KeyText::Character('A'));
  // ShiftState still holds the bits that came with 'A' here; the call has to wipe those as well as
  // the lock bits.
  keyboard.ClearShiftLocks();
  EXPECT_EQ(keyboard.LockState(), 0);
  EXPECT_EQ(keyboard.ShiftState(), 0);
}

TEST(Keyboard, ClearEmptiesTheBuffer) {
  Keyboard keyboard;
  ASSERT_TRUE(keyboard.Push(KeyText::Character('a'), 0));
  ASSERT_TRUE(keyboard.Push(KeyText::Character('b'), 0));
  keyboard.Clear();
  EXPECT_FALSE(keyboard.HasKey());
  EXPECT_TRUE(keyboard.ReadKey().Empty());
  // Clearing must also leave the ring usable, with the next key coming out first.
  ASSERT_TRUE(keyboard.Push(KeyText::Character('c'), 0));
  EXPECT_EQ(keyboard.ReadKey(), KeyText::Character('c'));
}

}  // namespace
}  // namespace korvidex
