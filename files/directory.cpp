/*
 * Shows the directory screen in the 640 mode, runs the four-file set menu on it, and returns to
 * the 320 mode with a full redraw. The set file is the link between the menu's two loading paths:
 * newly typed names are written to it first, and LoadSet then reads them back just as it does for
 * a set chosen earlier. A DosError on the way skips the remaining steps and goes to the handler in
 * force.
 */
#include "files/directory.h"

#include <algorithm>
#include <vector>

#include "core/ascii.h"
#include "core/dos_error.h"
#include "editor/cells.h"
#include "editor/error_handlers.h"
#include "editor/saved_work.h"
#include "files/drawing_files.h"
#include "platform/list_files.h"
#include "platform/text_input.h"
#include "platform/text_items.h"

namespace korvidex {

namespace {

constexpr char kDoubleLine = '\xCD';
constexpr int kScreenColumns = 80;
constexpr int kLowerLineRow = 21;
constexpr int kAnswerRow = 22;
constexpr int kAnswerColumn = 35;
constexpr int kMenuRow = 25;
constexpr std::string_view kDefaultNames = "DIC,TMP,SCL,LYO";
// The set file is one short line; nothing beyond this is ever looked at.
constexpr size_t kMaxSetFileBytes = 4096;

std::string SetFileName(const Editor& editor) { return DataFileName(editor, "KRV-ART4.FLS"); }

// The set's names become the names of drawings 0 to 3.
void SetDrawingNames(Editor& editor, const SetNames& names) {
  for (int drawing = 0; drawing < kSetNames; ++drawing) editor.document.SetName(drawing, names[static_cast<size_t>(drawing)]);
}

// The file is parsed before any name changes, so a set file with too few items leaves the names
// alone. After that all four names are set at once but the drawings load one by one; if one
// throws, those before it stay loaded and marked.
void LoadSet(Editor& editor) {
  const std::vector<uint8_t> bytes = editor.machine.drives.ReadFile(SetFileName(editor), kMaxSetFileBytes);
  const SetNames names = ParseSetFile(bytes);
  SetDrawingNames(editor, names);
  for (int drawing = 0; drawing < kSetNames; ++drawing) {
    LoadDrawingFile(editor, drawing, DrawingFileName(editor, editor.document.Name(drawing)));
    MarkDrawingSaved(editor, drawing);
  }
}

// Only a single character counts, in either case: "L" matches 'l', "lo" does not. `letter` must be
// lower case.
bool IsAnswer(const std::string& answer, char letter) {
  return answer.size() == 1 && AsciiLower(answer[0]) == letter;
}

}  // namespace

// Names are cut by position, not at commas: "AB,CDE" gives "ab," and "de", because the second name
// starts at index 4.
SetNames SplitSetNames(std::string_view typed) {
  SetNames names;
  for (size_t i = 0; i < names.size(); ++i) {
    const size_t first = 4 * i;
    // Names past the end of the text stay empty; the check also keeps substr from throwing on a
    // start beyond the end.
    if (first >= typed.size()) break;
    const std::string_view name = typed.substr(first, 3);
    names[i].resize(name.size());
    std::transform(name.begin(), name.end(), names[i].begin(), AsciiLower);
  }
  return names;
}

std::string FormatSetLine(const SetNames& names) {
  std::string line;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) line += ',';
    line += '"' + names[i] + '"';
  }
  line += "\r\n";
  return line;
}

// Items after the fourth are ignored.
SetNames ParseSetFile(std::span<const uint8_t> bytes) {
  TextItemReader reader(bytes);
  SetNames names;
  for (std::string& name : names) {
    if (!reader.Next(name)) throw DosError{dos_code::kInputPastEnd};
  }
  return names;
}

void DrawingSetMenu(Editor& editor) {
  Machine& machine = editor.machine;
  Screen& screen = editor.screen();
  screen.PrintAt(kAnswerRow, 50, std::string(30, ' '), Newline::No);
  screen.PrintAt(kMenuRow, 1, "(E)nter 4 new file names", Newline::No);
  screen.PrintAt(kMenuRow, 31, "(L)oad 4 selected files", Newline::No);
  screen.PrintAt(kMenuRow, 62, "(R)eturn to drawing", Newline::No);
  screen.SetTextPosition(kAnswerRow, kAnswerColumn);
  const std::string answer = InputLine(machine, "");
  if (IsAnswer(answer, 'r')) return;

  // Every answer other than R or L, an empty one included, leads to entering new names.
  if (!IsAnswer(answer, 'l')) {
    // The blank form goes up first and the prompt is then written up to it: its 30 characters from
    // column 35 end in the "[" at column 64, where the form begins.
    screen.PrintAt(kAnswerRow, 64, "[___,___,___,___]", Newline::Yes);
    screen.SetTextPosition(kAnswerRow, kAnswerColumn);
    std::string typed = InputLine(machine, "ENTER NAMES (DIC,TMP,SCL,LYO)[");
    if (typed.empty()) typed = kDefaultNames;
    const SetNames names = SplitSetNames(typed);
    SetDrawingNames(editor, names);
    // Must precede LoadSet, which takes the names from this file and not from the ones just typed.
    machine.drives.WriteTextFile(SetFileName(editor), FormatSetLine(names));
  }
  LoadSet(editor);
}

Resume ShowDirectory(Editor& editor) {
  // The function-key routing has designated this handler already; doing it here as well
  // keeps the screen guarded wherever it is entered from.
  DesignateDirectoryHandler(editor);
  Screen& screen = editor.screen();
  const std::string double_line(kScreenColumns, kDoubleLine);
  screen.ClearScreen();
  screen.SetScreenMode(ScreenMode::Graphics640);
  ApplyMonitorColours(editor, ScreenMode::Graphics640);
  screen.PrintAt(1, 1, double_line, Newline::Yes);
  ListFiles(editor.machine, DataFileName(editor, "KRV-ART.*"));
  screen.PrintAt(kLowerLineRow, 1, double_line, Newline::No);
  DrawingSetMenu(editor);
  screen.SetScreenMode(ScreenMode::Graphics320);
  screen.ClearScreen();
  return Resume::Redraw;
}

}  // namespace korvidex
