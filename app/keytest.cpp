/*
 * Shows keys as the program receives them, in a loop that reads a key, stores it with the shift
 * state in a ring, redraws the list from that ring and optionally echoes a line to standard
 * output. Two Esc keys in a row end the loop.
 */
#include "app/keytest.h"

#include <array>
#include <cstdio>

namespace korvidex {
namespace {

constexpr int kFirstListRow = 4;
// Rows count from 1, so the list fills rows 4 to 25: 22 keys.
constexpr int kListRows = 25 - kFirstListRow + 1;
constexpr int kColumns = 80;

struct SeenKey {
  KeyText key;
  uint8_t shift_state = 0;
};

using Line = std::array<char, kColumns + 1>;

// Writes `text` at the start of a screen row and blanks the rest of it.
void PrintRow(Screen& screen, int row, const char* text) {
  Line line;
  // Pads or cuts to exactly 80 characters, so whatever the row showed before is overwritten.
  std::snprintf(line.data(), line.size(), "%-80.80s", text);
  screen.PrintAt(row, 1, std::string_view(line.data(), kColumns), Newline::No);
}

// The character "6" with the right Shift held gives "54", "'6'", "00000001", 1 and "RShift". Codes
// below 32 are shown as ^ and the character 64 higher, so 27 becomes "^[".
void FormatKey(const SeenKey& seen, Line& line) {
  char bytes[16];
  char shown[8] = "";
  if (seen.key.IsExtended()) {
    std::snprintf(bytes, sizeof bytes, "0 %d", seen.key.Scan());
  } else {
    const int ch = seen.key.Char();
    std::snprintf(bytes, sizeof bytes, "%d", ch);
    if (ch < 32) {
      std::snprintf(shown, sizeof shown, "^%c", ch + 64);
    } else {
      std::snprintf(shown, sizeof shown, "'%c'", static_cast<char>(ch));
    }
  }
  char binary[9];
  for (int bit = 0; bit < 8; ++bit) binary[bit] = (seen.shift_state >> (7 - bit)) & 1 ? '1' : '0';
  binary[8] = '\0';
  static constexpr std::array<const char*, 8> kBitNames = {"RShift", "LShift", "Ctrl", "Alt",
                                                           "Scroll", "Num",    "Caps", "Ins"};
  // All eight names with their spaces take 43 characters, which fits both this buffer and the 44
  // that the line below allows.
  char names[64] = "";
  int used = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if ((seen.shift_state >> bit) & 1) {
      used += std::snprintf(names + used, sizeof names - static_cast<size_t>(used), "%s ", kBitNames[bit]);
    }
  }
  std::snprintf(line.data(), line.size(), " %-9.9s %-6.6s  %.8s %4d   %.44s", bytes, shown, binary, seen.shift_state, names);
}

// The keys seen, kept in a ring: `next` is where the next one goes.
struct SeenKeys {
  std::array<SeenKey, kListRows> ring{};
  int next = 0;
  int filled = 0;

  void Add(SeenKey key) {
    ring[next] = key;
    next = (next + 1) % kListRows;
    if (filled < kListRows) ++filled;
  }
  // age 0 is the newest key
  const SeenKey& Aged(int age) const { return ring[(next - 1 - age + 2 * kListRows) % kListRows]; }
};

void DrawList(Screen& screen, const SeenKeys& seen) {
  for (int i = 0; i < kListRows; ++i) {
    Line line{};
    // The newest key sits on the bottom row; older ones move up.
    const int age = kListRows - 1 - i;
    // Rows without a key yet keep the zeroed line, which PrintRow turns into blanks. After three
    // keys, rows 23 to 25 are in use.
    if (age < seen.filled) FormatKey(seen.Aged(age), line);
    PrintRow(screen, kFirstListRow + i, line.data());
  }
}

}  // namespace

void RunKeyTest(Machine& machine, bool echo_to_stdout) {
  Screen& screen = machine.screen;
  screen.SetScreenMode(ScreenMode::Graphics640);
  screen.ClearScreen();
  machine.keyboard.ClearShiftLocks();
  PrintRow(screen, 1, " KORVIDEX key test: press keys to see what the program reads. Esc twice ends.");
  PrintRow(screen, 3, " bytes     char    shift state  (bits: 0 RShift 1 LShift 2 Ctrl 3 Alt 4-7 locks)");

  SeenKeys seen;
  bool esc_before = false;
  for (;;) {
    const KeyText key = machine.ReadKey();
    if (key.Empty()) {
      machine.Idle(1.0);
      continue;
    }
    const uint8_t shift_state = machine.ShiftState();
    seen.Add(SeenKey{key, shift_state});
    DrawList(screen, seen);
    if (echo_to_stdout) {
      if (key.IsExtended()) {
        std::printf("key 0 %d shift %d\n", key.Scan(), shift_state);
      } else {
        std::printf("key %d shift %d\n", key.Char(), shift_state);
      }
      std::fflush(stdout);
    }
    // Tested after drawing and echoing, so the Esc that ends the test is still reported. Any other
    // key in between resets the count.
    if (key.Is(key::kEsc)) {
      if (esc_before) return;
      esc_before = true;
    } else {
      esc_before = false;
    }
  }
}

}  // namespace korvidex
