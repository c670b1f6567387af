#include "files/exit_sequence.h"

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/ascii.h"
#include "core/dos_error.h"
#include "core/memory_image.h"
#include "editor/cells.h"
#include "editor/close_request.h"
#include "editor/message_box.h"
#include "editor/saved_work.h"
#include "files/drawing_files.h"
#include "platform/memory_image_file.h"

namespace korvidex {

namespace {

constexpr int kQuestionRow = 22;
constexpr int kQuestionColumn = 10;
constexpr int kExitAnswerColumn = 26;
constexpr int kCharsAnswerColumn = 27;
constexpr int kDrawingAnswerColumn = 29;

enum class Answer : uint8_t { Yes, No };

// One yes/no question: y or n (either case) is shown in the answer cell, a later letter
// replacing an earlier one; Enter confirms the letter shown and is ignored before there is
// one. Nothing for Esc; every other key is ignored.
std::optional<Answer> AskYesNo(Editor& editor, std::string_view question, int answer_column) {
  DrawGlyphText(editor, question, kQuestionColumn, kQuestionRow);
  std::optional<Answer> answer;
  for (;;) {
    const KeyText key = editor.machine.WaitKey();
    editor.last_key = key;
    if (key.Is(key::kEsc)) return std::nullopt;
    if (key.Is(key::kEnter)) {
      if (answer) return answer;
      continue;
    }
    const char letter = key.IsCharacter() ? AsciiLower(static_cast<char>(key.Char())) : '\0';
    if (letter == 'y' || letter == 'n') {
      answer = letter == 'y' ? Answer::Yes : Answer::No;
      DrawCell(editor, letter, answer_column, kQuestionRow);
    }
  }
}

// The message has already taken the box away and put the cursor back; the exit is given up
// and the program goes on.
Resume HandleExitFailure(Editor& editor, int code) {
  ShowErrorMessage(editor, code);
  return Resume::LoopTop;
}

// The names a damaged user character file is kept under: KRV-CHRU.BAD, then KRV-CHR1.BAD,
// KRV-CH12.BAD and so on, the number taking the end of the name.
std::string DamagedCopyName(int number) {
  const std::string base = "KRV-CHRU";
  if (number == 0) return base + ".BAD";
  const std::string digits = std::to_string(number);
  return base.substr(0, base.size() - digits.size()) + digits + ".BAD";
}

constexpr int kDamagedCopies = 10000;

// A user character file that failed to load is kept beside itself before the save replaces
// it, under a name no earlier copy has. A missing file has nothing to keep.
void KeepDamagedUserSet(Editor& editor) {
  const Drives& drives = editor.machine.drives;
  const std::string file_name = UserCharacterFileName(editor);
  if (drives.List(SplitDrive(file_name).drive, SplitDrive(file_name).name).empty()) return;
  for (int number = 0; number < kDamagedCopies; ++number) {
    const std::string copy_name = DataFileName(editor, DamagedCopyName(number));
    if (drives.CopyToNewFile(file_name, copy_name)) {
      std::fprintf(stderr, "korvidex: the user character file %s did not load; it is kept as %s\n",
                   drives.Resolve(file_name).string().c_str(), drives.Resolve(copy_name).string().c_str());
      return;
    }
  }
  // Every name is taken: the damaged file is not replaced.
  throw DosError{dos_code::kTooManyFiles};
}

void SaveUserGlyphSet(Editor& editor) {
  if (editor.user_set_load_failed) {
    KeepDamagedUserSet(editor);
    editor.user_set_load_failed = false;
  }
  SaveMemoryImage(editor.machine.drives, UserCharacterFileName(editor), editor.document.UserGlyphSet().Storage(),
                  kMemoryImageMaxBytes);
  MarkUserSetSaved(editor);
}

}  // namespace

std::string UserCharacterFileName(const Editor& editor) {
  return DataFileName(editor, "KRV-CHRU.DA" + editor.user_set_letter);
}

Resume ExitSequence(Editor& editor) {
  const ExitQuestionsShown shown(editor);
  editor.saved_cursor_cell = editor.cursor_cell;
  FrameMessageBox(editor);
  for (;;) {
    const std::optional<Answer> leave = AskYesNo(editor, " exit now (y/n)    ", kExitAnswerColumn);
    if (!leave || *leave == Answer::No) {
      editor.cursor_cell = editor.saved_cursor_cell;
      RestoreUnderMessageBox(editor);
      return Resume::LoopTop;
    }
    if (editor.document.HighestInstalledCode() != kHighestInstalledStart) {
      const std::optional<Answer> save_chars = AskYesNo(editor, "save chars (y/n)   ", kCharsAnswerColumn);
      if (!save_chars) continue;
      if (*save_chars == Answer::Yes) {
        DesignateHandler(editor, &HandleExitFailure, "exit: save user glyphs");
        SaveUserGlyphSet(editor);
      }
    }
    const std::optional<Answer> save_drawing = AskYesNo(editor, "save the dwg (y/n)", kDrawingAnswerColumn);
    if (!save_drawing) continue;
    if (*save_drawing == Answer::No) {
      editor.screen().ClearScreen();
      return Resume::Quit;
    }
    editor.cursor_cell = editor.saved_cursor_cell;
    return SaveDrawing(editor);
  }
}

}  // namespace korvidex
