#include "platform/text_input.h"

#include <array>
#include <cstddef>

namespace korvidex {

namespace {

// An answer holds at most this many characters; further keys are ignored, so a held key
// cannot grow the answer without bound.
constexpr size_t kMaxAnswerLength = 255;

// How long a waiting input sleeps when no key came; a key ends the sleep at once. Nothing on
// the screen changes meanwhile: the waking is only for the machine's idle work (keeping a
// copy of unsaved work, which looks four times a second).
constexpr double kInputIdleSeconds = 0.25;

// Where each echoed character of an answer stands, so that Backspace can take it off again.
// The text position alone cannot tell: after a character in the last column the position
// stays there until the next character wraps.
class EchoCells {
 public:
  void Echo(Screen& screen, char ch) {
    const int row_before = screen.TextRow();
    const int column_before = screen.TextColumn();
    screen.Print(std::string_view(&ch, 1), Newline::No);
    const int row_after = screen.TextRow();
    const int column_after = screen.TextColumn();
    EchoCell cell{row_after, column_after - 1};
    if (row_after == row_before && column_after == column_before) {
      // Written in the last column; the wrap waits for the next character.
      cell = EchoCell{row_before, column_before};
    } else if (row_after == row_before && column_after != column_before + 1) {
      // Wrapped on the bottom row: the screen scrolled, and every earlier echo moved up.
      for (size_t k = 0; k < count_; ++k) --cells_[k].row;
    }
    cells_[count_++] = cell;
  }

  // Blanks the last echoed character and leaves the text position on its cell.
  void EraseLast(Screen& screen) {
    const EchoCell cell = cells_[--count_];
    if (cell.row < 1) return;  // scrolled off the top
    screen.SetTextPosition(cell.row, cell.column);
    screen.Print(" ", Newline::No);
    screen.SetTextPosition(cell.row, cell.column);
  }

 private:
  struct EchoCell {
    int row;
    int column;
  };
  std::array<EchoCell, kMaxAnswerLength> cells_{};
  size_t count_ = 0;
};

bool HasCommaOutsideQuotes(const std::string& answer) {
  bool quoted = false;
  for (const char ch : answer) {
    if (ch == '"') quoted = !quoted;
    if (ch == ',' && !quoted) return true;
  }
  return false;
}

std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string InputLine(Machine& machine, std::string_view prompt) {
  Screen& screen = machine.screen;
  screen.Print(prompt, Newline::No);
  std::string answer;
  EchoCells echoes;
  for (;;) {
    const KeyText key = machine.ReadKey();
    if (key.Empty()) {
      machine.Idle(kInputIdleSeconds);
      continue;
    }
    // Keys without a character (arrows, function keys) have no place in a typed answer.
    if (!key.IsCharacter()) continue;
    const uint8_t ch = key.Char();
    if (ch == key::kEnter) break;
    if (ch == key::kBackspace) {
      if (!answer.empty()) {
        answer.pop_back();
        echoes.EraseLast(screen);
      }
      continue;
    }
    // Other control characters (Esc, Tab, Ctrl with a letter) are not part of an answer.
    if (ch < key::kSpace || answer.size() >= kMaxAnswerLength) continue;
    answer.push_back(static_cast<char>(ch));
    echoes.Echo(screen, static_cast<char>(ch));
  }
  screen.Print("", Newline::Yes);
  return answer;
}

std::string InputItem(Machine& machine, std::string_view prompt) {
  for (;;) {
    std::string answer = TrimBlanks(InputLine(machine, prompt));
    if (!HasCommaOutsideQuotes(answer)) return answer;
    // InputLine has left the text position at the start of a fresh row.
    machine.screen.Print("Redo from start", Newline::Yes);
  }
}

}  // namespace korvidex
