#include "platform/text_input.h"

#include <cstddef>

namespace korvidex {

namespace {

// An answer holds at most this many characters; further keys are ignored, so a held key
// cannot grow the answer without bound.
constexpr size_t kMaxAnswerLength = 255;

// How long a waiting input sleeps when no key came.
constexpr double kInputIdleSeconds = 0.05;

// Takes the last echoed character off the screen: back one text cell (to the end of the
// row above when the echo had wrapped), a blank over it, and back again.
void EraseLastEcho(Screen& screen) {
  int row = screen.TextRow();
  int column = screen.TextColumn() - 1;
  if (column < 1) {
    if (row <= 1) return;
    --row;
    column = screen.TextColumns();
  }
  screen.SetTextPosition(row, column);
  screen.Print(" ", Newline::No);
  screen.SetTextPosition(row, column);
}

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
        EraseLastEcho(screen);
      }
      continue;
    }
    // Other control characters (Esc, Tab, Ctrl with a letter) are not part of an answer.
    if (ch < key::kSpace || answer.size() >= kMaxAnswerLength) continue;
    answer.push_back(static_cast<char>(ch));
    const char echo = static_cast<char>(ch);
    screen.Print(std::string_view(&echo, 1), Newline::No);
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
