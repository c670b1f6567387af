/*
 * A ring buffer in which head_ and count_ alone tell the oldest key from the free slots.
 */
#include "core/keyboard.h"

namespace korvidex {

bool Keyboard::Push(KeyText key, uint8_t shift_state) {
  if (key.Empty() || count_ == kCapacity) return false;
  entries_[(head_ + count_) % kCapacity] = Entry{key, shift_state};
  ++count_;
  return true;
}

KeyText Keyboard::ReadKey() {
  if (count_ == 0) return KeyText{};
  const Entry entry = entries_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  // An empty read returns earlier and keeps the previous key's state.
  shift_state_ = entry.shift_state;
  return entry.key;
}

void Keyboard::ClearShiftLocks() {
  lock_state_ = 0;
  shift_state_ = 0;
}

}  // namespace korvidex
