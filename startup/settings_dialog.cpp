/*
 * Asks the five printer and monitor questions and turns the answers into Settings. Ask shows one
 * question and puts the default in place of an empty answer, then CodeAt cuts the numbers out of
 * the answers by character position, not by comma. No field is filled before the last question is
 * answered, and nothing is written to disk here.
 */
#include "startup/settings_dialog.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "platform/text_input.h"
#include "startup/number_text.h"

namespace korvidex {

namespace {

// One dialog question: the default marker, then the prompt that ends just before it.
struct Question {
  // The marker column is the prompt column plus the prompt's length: the port prompt has 27
  // characters from column 3, so its marker stands at column 30.
  int marker_row;
  int marker_column;
  std::string_view marker;
  int prompt_row;
  int prompt_column;
  std::string_view prompt;
  std::string_view empty_answer;
};

std::string Ask(Machine& machine, const Question& question) {
  machine.screen.PrintAt(question.marker_row, question.marker_column, question.marker, Newline::Yes);
  // Printing the marker moves the text position, so it is set back to where the prompt begins.
  machine.screen.SetTextPosition(question.prompt_row, question.prompt_column);
  std::string answer = InputLine(machine, question.prompt);
  return answer.empty() ? std::string(question.empty_answer) : answer;
}

// The number in characters first..first + count - 1 of a code answer: the answers keep the
// shape of their examples, so each code sits at a fixed place.
int16_t CodeAt(std::string_view answer, size_t first, size_t count) {
  // A piece beyond the end of the answer is empty and reads as 0: "74" instead of "74,24" gives 74
  // and 0.
  return ReadNumber(FixedPiece(answer, first, count));
}

// Changes only a to z, whatever the locale.
std::string UpperCase(std::string text) {
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return text;
}

}  // namespace

Settings AskSettings(Machine& machine) {
  Screen& screen = machine.screen;
  // The viewport keeps the clearing inside the upper box, so its frame and the lower box stay;
  // afterwards the whole screen is open again.
  screen.SetViewport(6, 3, 632, 99);
  screen.ClearScreen();
  screen.SetViewport(0, 0, 639, 199);

  const std::string port =
      Ask(machine, {2, 30, "????]", 2, 3, "Enter printer port (LPT1)-[", "LPT1"});
  const std::string feed24 =
      Ask(machine, {4, 44, "??,??]", 4, 3, "Enter 24/216 in. line feed code (74,24)-[", "74,24"});
  const std::string feed_fine = Ask(
      machine, {6, 54, "??,??,??]", 6, 3, "Enter 11/216, 5/216 in. line feed code (74,11,05)-[", "74,11,05"});
  const std::string graphics =
      Ask(machine, {8, 40, "??,???,??]", 8, 3, "Enter 960 Dots/Line code (76,192,3)-[", "76,192,3"});
  const std::string monitor =
      Ask(machine, {10, 36, "M]", 10, 3, "Enter monochrome or color (M/C)-[", "M"});

  Settings settings;
  settings.printer_port = port;
  settings.feed24_command = CodeAt(feed24, 1, 2);
  settings.feed24_amount = CodeAt(feed24, 4, 2);
  // Earlier numbers must fill their two places: for "74,5,11" the piece from character 7 holds
  // just the last 1.
  settings.feed_fine_command = CodeAt(feed_fine, 1, 2);
  settings.feed11_amount = CodeAt(feed_fine, 4, 2);
  settings.feed5_amount = CodeAt(feed_fine, 7, 2);
  settings.graphics_command = CodeAt(graphics, 1, 2);
  // In the default the low part is 192 and the high part 3: 192 + 3 * 256 = 960, the dots per line
  // in the prompt.
  settings.graphics_count_low = CodeAt(graphics, 4, 3);
  settings.graphics_count_high = CodeAt(graphics, 8, 1);
  settings.monitor_type = UpperCase(monitor);
  return settings;
}

}  // namespace korvidex
