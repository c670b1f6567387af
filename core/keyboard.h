#pragma once

#include <array>
#include <cstdint>

namespace korvidex {

// One key as the program reads it: empty, one character, or a zero byte followed by a scan
// code for keys without a character. Fixed size, so that a poll never allocates.
struct KeyText {
  uint8_t length = 0;
  std::array<uint8_t, 2> bytes{};

  static KeyText Character(uint8_t ch) { return KeyText{1, {ch, 0}}; }
  static KeyText Extended(uint8_t scan) { return KeyText{2, {0, scan}}; }

  bool Empty() const { return length == 0; }
  bool IsCharacter() const { return length == 1; }
  bool IsExtended() const { return length == 2; }
  bool Is(uint8_t ch) const { return length == 1 && bytes[0] == ch; }
  bool IsScan(uint8_t scan) const { return length == 2 && bytes[1] == scan; }
  uint8_t Char() const { return length == 1 ? bytes[0] : 0; }
  uint8_t Scan() const { return length == 2 ? bytes[1] : 0; }
  friend bool operator==(const KeyText&, const KeyText&) = default;
};

// Character codes and scan codes that the program tests.
namespace key {
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kSpace = 32;
inline constexpr uint8_t CtrlLetter(char upper) { return static_cast<uint8_t>(upper - 'A' + 1); }

inline constexpr uint8_t kAltW = 17, kAltE = 18, kAltR = 19, kAltT = 20, kAltP = 25;
inline constexpr uint8_t kAltF = 33, kAltG = 34, kAltX = 45, kAltC = 46;
inline constexpr uint8_t kF1 = 59, kF10 = 68;
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
inline constexpr uint8_t kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr uint8_t kAltF9 = 112;
inline constexpr uint8_t kAlt1 = 120, kAlt8 = 127;
inline constexpr uint8_t FunctionKey(int n) { return static_cast<uint8_t>(kF1 + n - 1); }
}  // namespace key

// Bits of the shift-state byte.
namespace shift {
inline constexpr uint8_t kRightShift = 1;
inline constexpr uint8_t kLeftShift = 2;
inline constexpr uint8_t kCtrl = 4;
inline constexpr uint8_t kAlt = 8;
inline constexpr uint8_t kScrollLock = 16;
inline constexpr uint8_t kNumLock = 32;
inline constexpr uint8_t kCapsLock = 64;
inline constexpr uint8_t kInsert = 128;
inline constexpr uint8_t kLocks = kScrollLock | kNumLock | kCapsLock | kInsert;
}  // namespace shift

// The key buffer of the emulated PC. Hosts push keys with the shift state captured when each
// key was pressed; `ShiftState` reports the state that came with the key read last, so that
// a caller reading it right after `ReadKey` sees the keys held for that key, however late the
// program gets round to it.
class Keyboard {
 public:
  static constexpr int kCapacity = 16;

  // Appends a key; a full buffer drops it (and the host may beep), as a PC's does.
  bool Push(KeyText key, uint8_t shift_state);
  // The next key, or the empty text. Never waits.
  KeyText ReadKey();
  // Takes the first `key` out of the buffer, wherever it waits, and leaves the others in
  // their order; false when it is not there. For work that listens for one key only while
  // the keys typed meanwhile wait for later (Esc during a print job's wait).
  bool TakeKey(KeyText key);
  bool HasKey() const { return count_ > 0; }
  int FreeSlots() const { return kCapacity - count_; }
  uint8_t ShiftState() const { return shift_state_; }
  // Lock bits the host keeps (NumLock, CapsLock, ...); the held-key bits come with each key.
  uint8_t LockState() const { return lock_state_; }
  void SetLockState(uint8_t locks) { lock_state_ = static_cast<uint8_t>(locks & shift::kLocks); }
  // Turns every lock off and forgets the held keys.
  void ClearShiftLocks();
  void Clear() { head_ = count_ = 0; }

 private:
  struct Entry {
    KeyText key;
    uint8_t shift_state;
  };
  std::array<Entry, kCapacity> entries_{};
  int head_ = 0;
  int count_ = 0;
  uint8_t shift_state_ = 0;
  uint8_t lock_state_ = 0;
};

}  // namespace korvidex
