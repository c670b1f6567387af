#include "print/print_drawing.h"

#include <memory>
#include <optional>
#include <vector>

#include "core/ascii.h"
#include "core/dos_error.h"
#include "editor/cells.h"
#include "editor/editor.h"
#include "editor/message_box.h"
#include "editor/status.h"
#include "print/print_stream.h"
#include "startup/settings_file.h"

namespace korvidex {

namespace {

constexpr int kQuestionRow = 22;
constexpr int kQuestionColumn = 9;
constexpr int kQualityAnswerColumn = 29;
constexpr int kStrikesAnswerColumn = 25;
constexpr int kPolarityAnswerColumn = 26;

// Where every way out of the command ends: the cursor back and the box taken away.
Resume CleanUp(Editor& editor) {
  editor.cursor_cell = editor.saved_cursor_cell;
  RestoreUnderMessageBox(editor);
  return Resume::LoopTop;
}

// The handler of every guarded step of the command (the questions, the settings file, the
// printer). The open printer job is closed before a failure reaches it (see SendJob) and
// its box is already on screen, so it only reports and cleans up.
Resume HandlePrintFailure(Editor& editor, int code) {
  ShowErrorMessage(editor, code);
  return CleanUp(editor);
}

GlyphCode CodeUnderCursor(const Editor& editor) {
  return editor.document.Cell(editor.active_drawing, editor.view_origin.row + editor.cursor_cell.row,
                                   editor.view_origin.column + editor.cursor_cell.column);
}

void ShowAnswer(Editor& editor, char answer, int column) {
  const char text[2] = {answer, '\0'};
  DrawGlyphText(editor, text, column, kQuestionRow);
}

// One question: `accept` turns a key into an answer character (or 0 for keys it ignores).
// Returns the answer confirmed with Enter, or nothing for Esc.
template <typename Accept>
std::optional<char> Ask(Editor& editor, const char* prompt, int answer_column, Accept accept) {
  DrawGlyphText(editor, prompt, kQuestionColumn, kQuestionRow);
  char answer = 0;
  for (;;) {
    const KeyText key = editor.machine.WaitKey();
    if (key.Is(key::kEsc)) return std::nullopt;
    if (key.Is(key::kEnter)) {
      if (answer != 0) return answer;
    } else if (key.Is(key::kBackspace)) {
      answer = 0;
      ShowAnswer(editor, ' ', answer_column);
    } else if (const char accepted = key.IsCharacter() ? accept(key.Char()) : 0; accepted != 0) {
      answer = accepted;
      ShowAnswer(editor, answer, answer_column);
    }
  }
}

std::optional<PrintOptions> AskOptions(Editor& editor) {
  const std::optional<char> quality = Ask(editor, "fast/corrected(f/c)-", kQualityAnswerColumn, [](uint8_t ch) {
    const char lower = AsciiLower(static_cast<char>(ch));
    return lower == 'f' || lower == 'c' ? lower : '\0';
  });
  if (!quality) return std::nullopt;
  if (*quality == 'f') return PrintOptions{PrintQuality::Fast, 1, Polarity::Positive};

  const std::optional<char> strikes = Ask(editor, "   # of strikes-     ", kStrikesAnswerColumn, [](uint8_t ch) {
    return ch >= '1' && ch <= '8' ? static_cast<char>(ch) : '\0';
  });
  if (!strikes) return std::nullopt;

  const std::optional<char> polarity = Ask(editor, "   pos/neg (p/n)-    ", kPolarityAnswerColumn, [](uint8_t ch) {
    const char lower = AsciiLower(static_cast<char>(ch));
    return lower == 'p' || lower == 'n' ? lower : '\0';
  });
  if (!polarity) return std::nullopt;
  return PrintOptions{PrintQuality::Corrected, *strikes - '0', *polarity == 'n' ? Polarity::Negative : Polarity::Positive};
}

// Reads the keyboard once per emitted cell, as the head works through the band. Every key
// read is used up; Esc among them makes the band the last one. A window's input is looked
// at every few milliseconds only, which keeps a printout from costing more in a window
// than headless.
bool EscDuringBand(Editor& editor, int cells) {
  bool esc = false;
  for (int cell = 0; cell < cells; ++cell) {
    if (editor.machine.ReadKeyWhileBusy().Is(key::kEsc)) esc = true;
  }
  return esc;
}

void CloseAfterFailure(PrinterJob& job) {
  try {
    job.Close();
  } catch (const DosError&) {
    // The failure that brought us here is the one reported.
  }
}

// Opens the port, sends the job band by band and closes it. A band is sent whole, so an Esc
// leaves the printer with complete graphics lines only. A failure closes the job and goes
// on to the handler in force.
void SendJob(Editor& editor, const PrintOptions& options) {
  const Settings& settings = editor.settings;
  // A setting beyond one byte cannot be sent; nothing goes to the printer then.
  if (!SettingsFitBytes(settings)) throw DosError{dos_code::kInvalidRequest};

  const std::unique_ptr<PrinterJob> job = editor.machine.printer.Open(settings.printer_port);
  const CellGrid& drawing = editor.document.Drawing(editor.active_drawing);
  std::vector<uint8_t> buffer;
  buffer.reserve(static_cast<size_t>(CellsEmittedInBand(3, options)) * kBytesPerCell + 64);
  try {
    AppendOpening(buffer, settings);
    job->Write(buffer);
    for (int column = 1; column <= editor.column_limit; ++column) {
      buffer.clear();
      AppendBand(buffer, editor.glyphs, drawing, column, settings, options);
      const bool last = EscDuringBand(editor, CellsEmittedInBand(column, options));
      job->Write(buffer);
      if (last) break;
    }
    buffer.clear();
    AppendClosing(buffer, options);
    if (!buffer.empty()) job->Write(buffer);
  } catch (const DosError&) {
    CloseAfterFailure(*job);
    throw;
  }
  job->Close();
  NotePrintJob(editor, settings.printer_port);
}

// Fast printing takes the printer settings from the file again, so that a changed printer
// needs no restart; the monitor setting stays as it is.
void RereadPrinterSettings(Editor& editor) {
  editor.settings = ReadPrinterSettings(editor.machine.drives, SettingsFileName(editor), editor.settings);
}

}  // namespace

Resume PrintDrawing(Editor& editor) {
  DesignateHandler(editor, HandlePrintFailure, "print drawing");
  editor.saved_cursor_cell = editor.cursor_cell;
  DrawCell(editor, CodeUnderCursor(editor), editor.cursor_cell.column, editor.cursor_cell.row);
  FrameMessageBox(editor);

  const std::optional<PrintOptions> options = AskOptions(editor);
  if (!options) return CleanUp(editor);

  if (options->quality == PrintQuality::Fast) {
    DesignateHandler(editor, HandlePrintFailure, "print drawing: settings file");
    RereadPrinterSettings(editor);
    DesignateHandler(editor, HandlePrintFailure, "print drawing: fast printing");
  }
  SendJob(editor, *options);
  return CleanUp(editor);
}

}  // namespace korvidex
