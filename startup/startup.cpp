#include "startup/startup.h"

#include <span>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "editor/message_box.h"
#include "editor/saved_work.h"
#include "platform/list_files.h"
#include "platform/memory_image_file.h"
#include "platform/text_input.h"
#include "startup/initial_state.h"
#include "startup/settings_dialog.h"
#include "startup/settings_file.h"
#include "startup/title_screen.h"

namespace korvidex {

namespace {

// A question of the lower box: the default marker first, then the prompt that ends just
// before it, so that the answer is typed over the marker and an empty answer leaves it.
struct Question {
  int row;
  int marker_column;
  std::string_view marker;
  Newline marker_newline;
  std::string_view prompt;
};

constexpr int kPromptColumn = 34;

void ShowQuestion(Screen& screen, const Question& question) {
  screen.PrintAt(question.row, question.marker_column, question.marker, question.marker_newline);
  screen.SetTextPosition(question.row, kPromptColumn);
}

std::string AskLine(Editor& editor, const Question& question) {
  ShowQuestion(editor.screen(), question);
  return InputLine(editor.machine, question.prompt);
}

std::string AskItem(Editor& editor, const Question& question) {
  ShowQuestion(editor.screen(), question);
  return InputItem(editor.machine, question.prompt);
}

// Shows a failure of the settings file or the main glyph set over the title screen.
Resume ReportAndAskAgain(Editor& editor, int code) {
  FrameMessageBox(editor);
  ShowErrorMessage(editor, code);
  return Resume::StartupQuestions;
}

// The start-up questions are over and the sets are loaded (or the user set has failed):
// what is in memory now counts as saved, and the program's surroundings get their turn.
Resume FinishStartup(Editor& editor) {
  editor.screen().ClearScreen();
  MarkAllSaved(editor);
  if (editor.after_startup) editor.after_startup(editor);
  return Resume::Redraw;
}

}  // namespace

Resume H1(Editor& editor, int code) { return ReportAndAskAgain(editor, code); }

Resume H2(Editor& editor, int code) { return ReportAndAskAgain(editor, code); }

Resume H3(Editor& editor, int /*code*/) {
  editor.user_set_load_failed = true;
  return FinishStartup(editor);
}

Resume RunStartup(Editor& editor) {
  Screen& screen = editor.screen();
  screen.ClearScreen();
  screen.SetScreenMode(ScreenMode::Graphics640);
  editor.machine.keyboard.ClearShiftLocks();
  SetInitialState(editor);
  DrawTitleScreen(screen);
  ShowMemoryReport(screen, FreeMemory());
  return StartupQuestions(editor);
}

Resume StartupQuestions(Editor& editor) {
  const std::string drive =
      AskLine(editor, {15, 54, "A]  ", Newline::Yes, "DISK DRIVE (A - D)-["});
  editor.drive_letter = drive.empty() ? "A" : drive;

  const std::string configure =
      AskLine(editor, {17, 69, "N]  ", Newline::Yes, "CONFIGURE PRINTER & MONITOR (N/Y)-["});
  if (configure == "Y" || configure == "y") {
    const Settings answers = AskSettings(editor.machine);
    DesignateHandler(editor, H1, "H1");
    WriteSettingsFile(editor.machine.drives, SettingsFileName(editor), answers);
  }

  const std::string size = AskItem(editor, {19, 61, "L]", Newline::No, "LARGE/SMALL DRAWING (L/S)-["});
  editor.column_limit = (size == "S" || size == "s") ? kSmallColumnLimit : kLargeColumnLimit;

  const std::string main_set =
      AskItem(editor, {21, 72, "E]", Newline::Yes, "ELECTRONICS/GENERAL CHARACTERS (E/G)-["});
  editor.main_set_letter = (main_set == "G" || main_set == "g") ? "G" : "E";

  const std::string user_set =
      AskItem(editor, {23, 77, "E]", Newline::Yes, "ELECTRONICS/GENERAL USER CHARACTERS (E/G)-["});
  // An answer that sorts before "!" is an empty one (InputItem has dropped the blanks).
  editor.user_set_letter = user_set < "!" ? "E" : user_set;

  DesignateHandler(editor, H2, "H2");
  editor.settings = ReadSettingsFile(editor.machine.drives, SettingsFileName(editor));
  editor.main_glyphs.LoadSet([&](std::span<uint16_t> set) {
    LoadMemoryImage(editor.machine.drives, DataFileName(editor, "KRV-CHR.DA" + editor.main_set_letter), set);
  });

  DesignateHandler(editor, H3, "H3");
  editor.document.LoadUserGlyphSet([&](std::span<uint16_t> set) {
    LoadMemoryImage(editor.machine.drives, DataFileName(editor, "KRV-CHRU.DA" + editor.user_set_letter), set);
  });
  editor.user_set_load_failed = false;
  return FinishStartup(editor);
}

}  // namespace korvidex
