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

bool Keyboard::TakeKey(KeyText key) {
  for (int index = 0; index < count_; ++index) {
    if (entries_[(head_ + index) % kCapacity].key != key) continue;
    // The keys behind it move up one place; the keys before it stay where they are.
    for (int later = index; later + 1 < count_; ++later) {
      entries_[(head_ + later) % kCapacity] = entries_[(head_ + later + 1) % kCapacity];
    }
    --count_;
    return true;
  }
  return false;
}

void Keyboard::ClearShiftLocks() {
  lock_state_ = 0;
  shift_state_ = 0;
}

}  // namespace korvidex
