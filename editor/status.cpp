/*
 * Composes the status line from the editor's state and passes it to the host only when the text
 * has changed. PublishStatus drives this: it turns new drive writes, printer failures and host
 * files into notices, drops a notice whose time is up, and then calls StatusText. There is room
 * for one notice at a time, so a later PostNotice overwrites an earlier one, while run notes
 * accumulate in front of it. Notice times are seconds since midnight and are compared across the
 * day change.
 */
#include "editor/status.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "assets/glyph_names.h"
#include "editor/message_box.h"
#include "platform/terminal_text.h"

namespace korvidex {

namespace {

constexpr float kSecondsPerDay = 86400.0F;

// The mode's word; in the bitmap mode the submodes' labels say which one runs.
std::string_view ModeName(const Editor& editor) {
  // The submode is recognised by the exact text of prompt_line, so a label reworded elsewhere
  // would show here as plain "bitmap".
  switch (editor.status.mode) {
    case StatusMode::None: return {};
    case StatusMode::Character: return "character";
    case StatusMode::Edit: return "bitmap edit";
    case StatusMode::Bitmap:
      if (editor.prompt_line == "line") return "bitmap line";
      if (editor.prompt_line == "circ") return "bitmap circle";
      if (editor.prompt_line == "rect") return "bitmap rectangle";
      return "bitmap";
  }
  return {};
}

// The window cell the cursor stands on. In the bitmap modes the cross is the cursor; the
// submodes park CursorCell on their label, so it is read from the cross, rounded as the
// submodes round it when they hand the cursor back.
Cell CursorWindowCell(const Editor& editor) {
  if (editor.status.mode == StatusMode::Character) return editor.cursor_cell;
  const PixelPoint cross = editor.bitmap.pixel_cursor;
  // Adding half a cell before dividing picks the nearest cell: x = 19 gives 23 / 8 = 2, x = 20
  // gives 24 / 8 = 3.
  return Cell{static_cast<int16_t>((cross.x + 4) / 8), static_cast<int16_t>((cross.y + 4) / 8)};
}

// Seconds from `since_s` to `now_s` on a clock that starts again at midnight.
float SecondsSince(float since_s, float now_s) {
  // A negative difference means midnight has passed: from 86399 to 1 is -86398, and adding a day
  // gives 2 seconds. Whole days in between cannot be seen.
  const float elapsed = now_s - since_s;
  return elapsed < 0.0F ? elapsed + kSecondsPerDay : elapsed;
}

// The notice for a written file: "Saved WHERE", or "Not saved: WHERE" for a failure.
std::string WrittenFileNotice(const WrittenFile& file) {
  return (file.written ? "Saved " : "Not saved: ") + file.where;
}

// Code 0 means the file was written, whatever became of its earlier version; that outcome only
// lengthens the text. A failure names the host path, or just the drive letter when there is no
// path.
WrittenFile DriveWriteFile(const DriveWrite& write) {
  if (write.code == 0) {
    std::string where = std::string(1, write.drive) + "/" + write.host_path.filename().string();
    if (write.version == DriveWrite::Version::Kept) where += ", earlier version kept";
    if (write.version == DriveWrite::Version::TooLarge) where += ", its earlier version too large to keep";
    if (write.version == DriveWrite::Version::NotKept) {
      where += ", but its earlier version could not be kept: " + ErrorWords(write.version_code);
    }
    return WrittenFile{where, true};
  }
  if (write.host_path.empty()) return WrittenFile{std::string("drive ") + write.drive, false};
  return WrittenFile{write.host_path.string(), false};
}

}  // namespace

// User codes are sorted out first, so the name lookup sees only codes below kFirstUserCode.
std::string GlyphLabel(std::string_view main_set_letter, int code) {
  if (code >= kFirstUserCode) return "user glyph " + std::to_string(code);
  std::string label = std::to_string(code);
  const std::string_view name = MainGlyphName(main_set_letter, code);
  if (!name.empty()) (label += ' ') += name;
  return label;
}

// Pieces are joined by `part`, which skips empty ones and adds the separator only when text
// precedes, so missing notes or notices leave no stray bar.
std::string StatusText(const Editor& editor) {
  std::string text = editor.status.for_the_run;
  const auto part = [&text](std::string_view piece) {
    if (piece.empty()) return;
    if (!text.empty()) text += " | ";
    text += piece;
  };
  part(editor.status.notice);
  if (editor.status.mode == StatusMode::None) return text;
  part("drawing " + std::to_string(editor.active_drawing + 1) + " " + editor.document.Name(static_cast<size_t>(editor.active_drawing)));
  const Cell cell = CursorWindowCell(editor);
  // Window cells count from the page origin: with a column origin of 31, window column 5 is
  // drawing column 36.
  const CellAt drawing_cell{editor.view_origin.row + cell.row, editor.view_origin.column + cell.column};
  part("col " + std::to_string(drawing_cell.column) + " row " + std::to_string(drawing_cell.row));
  const std::string net = editor.status.nets.Describe(editor.document.Drawing(editor.active_drawing),
                                                      editor.main_set_letter, drawing_cell);
  if (!net.empty()) part(net);
  part(ModeName(editor));
  part(GlyphLabel(editor.main_set_letter, editor.palette_cursor.SelectedCode()));
  return text;
}

void AddRunNote(Editor& editor, std::string_view note) {
  std::string& notes = editor.status.for_the_run;
  if (!notes.empty()) notes += " | ";
  notes += note;
}

void PostNotice(Editor& editor, std::string text, float seconds) {
  ProgramStatus& status = editor.status;
  status.notice = std::move(text);
  status.notice_since_s = editor.machine.SecondsSinceMidnight();
  status.notice_seconds = seconds;
}

void NotePrintJob(Editor& editor, std::string_view port) {
  const std::vector<std::string>& destinations = editor.machine.printer.LastDestinations();
  if (destinations.empty()) {
    PostNotice(editor, "Printed to " + std::string(port));
    return;
  }
  // A file beside the first under the same name (the raw job's PDF) is named by its ending.
  const std::filesystem::path first = destinations.front();
  std::string where = destinations.front();
  for (size_t i = 1; i < destinations.size(); ++i) {
    const std::filesystem::path next = destinations[i];
    const bool beside = next.parent_path() == first.parent_path() && next.stem() == first.stem();
    (where += " and ") += beside ? next.extension().string() : destinations[i];
  }
  PostNotice(editor, "Printed to " + where);
}

// The order of the three sources decides which notice survives when several are new in one call: a
// host file replaces a print failure, which replaces a drive write.
void PublishStatus(Editor& editor) {
  ProgramStatus& status = editor.status;
  Machine& machine = editor.machine;
  const DriveWrite& write = machine.drives.LastWrite();
  // The number tells a new write from one already announced. Only the last write is looked at, so
  // several between two calls yield one notice.
  if (write.number != status.drive_writes_seen) {
    status.drive_writes_seen = write.number;
    PostNotice(editor, WrittenFileNotice(DriveWriteFile(write)));
  }
  const PrinterFailure& failure = machine.printer.LastFailure();
  if (failure.number != status.print_failures_seen) {
    status.print_failures_seen = failure.number;
    PostNotice(editor, "Not printed: " + TerminalText(failure.target) + " (" + failure.reason + ")", kPrintFailureNoticeSeconds);
  }
  if (const std::optional<WrittenFile> file = machine.host().TakeWrittenFile()) {
    PostNotice(editor, WrittenFileNotice(*file));
  }
  // Expiry comes before the text is built, so a notice that has run out is gone from the line in
  // this same call.
  if (!status.notice.empty() &&
      SecondsSince(status.notice_since_s, machine.SecondsSinceMidnight()) >= status.notice_seconds) {
    status.notice.clear();
  }
  std::string text = StatusText(editor);
  if (text == status.published) return;
  status.published = std::move(text);
  machine.host().ShowStatus(status.published);
}

}  // namespace korvidex
