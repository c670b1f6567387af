/*
 * Draws a three-row framed box over the drawing window for prompts and error texts, and takes it
 * away by redrawing the cells from the document, so no copy of the screen is kept.
 * ShowErrorMessage runs the whole round of beep, text, pause and restore, but prints only the
 * text; the frame comes from FrameMessageBox. The restore moves the cursor to saved_cursor_cell,
 * so that must be set before a command opens the box.
 */
#include "editor/message_box.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/dos_error.h"
#include "editor/cells.h"

namespace korvidex {

namespace {

constexpr int kBoxFirstColumn = 8, kBoxLastColumn = 30;
constexpr int kBoxFirstRow = 21, kBoxLastRow = 23;
// Columns 9 to 29, between the frame bars at 8 and 30.
constexpr int kInteriorWidth = 21;
// A text may run one cell over the right frame bar (a three-digit code); anything longer is
// cut there, so that it never reaches a cell the restore does not redraw.
constexpr size_t kLongestShownText = kInteriorWidth + 1;

// One frame row in code page 437: a left piece, 21 fillers and a right piece.
constexpr std::array<char, kInteriorWidth + 2> FrameRow(char left, char fill, char right) {
  std::array<char, kInteriorWidth + 2> row{};
  row.front() = left;
  for (int i = 1; i <= kInteriorWidth; ++i) row[static_cast<size_t>(i)] = fill;
  row.back() = right;
  return row;
}

constexpr auto kTopRow = FrameRow('\xDA', '\xC4', '\xBF');
constexpr auto kMiddleRow = FrameRow('\xB3', ' ', '\xB3');
constexpr auto kBottomRow = FrameRow('\xC0', '\xC4', '\xD9');

std::string_view View(const std::array<char, kInteriorWidth + 2>& row) { return {row.data(), row.size()}; }

struct ErrorTextEntry {
  int code;
  std::string_view text;
};

// Each text fills all 21 interior cells, blanks included, so it wipes whatever prompt stood there.
constexpr std::array<ErrorTextEntry, 8> kErrorTexts{{
    {dos_code::kDiskNotReady, "   disk not ready    "},
    {dos_code::kDiskFull, "    disk full        "},
    {dos_code::kFileNotFound, "   file not found    "},
    {dos_code::kDeviceFault, "  printer not ready  "},
    {dos_code::kBadFileName, "    bad file name    "},
    {dos_code::kInputPastEnd, "   incomplete file   "},
    {dos_code::kWriteProtected, "disk write protected "},
    {dos_code::kInvalidRequest, "    no file name     "},
}};

}  // namespace

void FrameMessageBox(Editor& editor) {
  Screen& screen = editor.screen();
  // PrintAt counts from 1 and the box constants from 0, so cell row 21, column 8 goes in as 22, 9.
  screen.PrintAt(kBoxFirstRow + 1, kBoxFirstColumn + 1, View(kTopRow), Newline::No);
  screen.PrintAt(kBoxFirstRow + 2, kBoxFirstColumn + 1, View(kMiddleRow), Newline::No);
  screen.PrintAt(kBoxFirstRow + 3, kBoxFirstColumn + 1, View(kBottomRow), Newline::No);
}

std::string ErrorText(int code) {
  const auto known = std::find_if(kErrorTexts.begin(), kErrorTexts.end(),
                                  [code](const ErrorTextEntry& entry) { return entry.code == code; });
  if (known != kErrorTexts.end()) return std::string(known->text);
  // A number is written with a leading blank, or its minus sign, as the screen prints it.
  std::string text = " error is #";
  if (code >= 0) text += ' ';
  text += std::to_string(code);
  // The trailing blanks wipe the rest of the row: code 57 gives 11 + 3 + 7 = 21 characters, code
  // 200 gives 22.
  text += "       ";
  return text;
}

std::string ErrorWords(int code) {
  const std::string text = ErrorText(code);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // For the disk full text, first is 4 and the last non-blank is 12, giving 9 characters.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void ShowErrorMessage(Editor& editor, int code) {
  editor.machine.Beep();
  const std::string text = ErrorText(code);
  const std::string_view shown = std::string_view(text).substr(0, kLongestShownText);
  editor.screen().PrintAt(kBoxFirstRow + 2, kBoxFirstColumn + 2, shown, Newline::No);
  editor.machine.Pace(kMessagePauseSeconds);
  RestoreUnderMessageBox(editor);
}

void RestoreUnderMessageBox(Editor& editor) {
  const CellGrid& drawing = editor.document.Drawing(editor.active_drawing);
  const ViewOrigin origin = editor.view_origin;
  for (int column = kBoxFirstColumn; column <= kBoxLastColumn; ++column) {
    for (int row = kBoxFirstRow; row <= kBoxLastRow; ++row) {
      // Adding the view origin turns a window cell into its drawing cell: with origin row 20, box
      // row 21 shows drawing row 41.
      DrawCell(editor, drawing.At(origin.row + row, origin.column + column), column, row);
    }
  }
  editor.last_key = KeyText{};
  editor.cursor_cell = editor.saved_cursor_cell;
}

}  // namespace korvidex
