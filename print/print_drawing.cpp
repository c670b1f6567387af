#include "print/print_drawing.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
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

// What the user has asked of a running job with Esc: the first makes the band in progress
// the last; a second, or one that comes once every band is handed over, drops the job.
struct EscPresses {
  int during_bands = 0;
  bool drop = false;
};

// An Esc read while the job runs: while bands are still going out, the first makes the
// current band the last and the second drops the job; once all are out, any Esc drops it.
void NoteEsc(EscPresses& presses, bool bands_sent) {
  if (bands_sent || ++presses.during_bands >= 2) presses.drop = true;
}

// Reads the keyboard once per emitted cell, as the head works through the band. Every key
// read is used up; Esc among them counts. Once the job is to be dropped nothing more is
// read, so that what comes after (the exit key of a window's close) reaches the editor. A
// window's input is looked at every few milliseconds only, which keeps a printout from
// costing more in a window than headless.
void ReadKeysDuringBand(Editor& editor, int cells, EscPresses& presses) {
  for (int cell = 0; cell < cells && !presses.drop; ++cell) {
    if (editor.machine.ReadKeyWhileBusy().Is(key::kEsc)) NoteEsc(presses, false);
  }
}

// How far a job that has run for a while has come, in the status line: the bands handed to
// the printer, then the bytes it has taken, then the PDF being made or handed on.
constexpr double kProgressAfterS = 2.0;
constexpr float kProgressNoticeS = 1.0F;

std::string Kilobytes(size_t bytes) { return std::to_string((bytes + 512) / 1024) + " KB"; }

void ShowProgress(Editor& editor, const JobProgress& progress, int band, int bands) {
  if (progress.running_s < kProgressAfterS) return;
  std::string text = "Printing: ";
  switch (progress.stage) {
    case JobProgress::Stage::Sending:
      text += "band " + std::to_string(band) + " of " + std::to_string(bands);
      break;
    case JobProgress::Stage::Draining:
    case JobProgress::Stage::HandingOn:
      text += Kilobytes(progress.bytes_taken) + " of " + Kilobytes(progress.bytes_total) +
              (progress.stage == JobProgress::Stage::HandingOn ? " of the PDF" : "") + " sent";
      break;
    case JobProgress::Stage::MakingPdf:
      text += "making the PDF, " +
              std::to_string(progress.rows_total > 0 ? 100 * progress.rows_done / progress.rows_total : 0) + " %";
      break;
  }
  PostNotice(editor, std::move(text), kProgressNoticeS);
  PublishStatus(editor);
}

void CloseAfterFailure(PrinterJob& job) {
  try {
    job.Close();
  } catch (const DosError&) {
    // The failure that brought us here is the one reported.
  }
}

// Opens the port, sends the job band by band and closes it. A band is sent whole, so an Esc
// leaves the printer with complete graphics lines only. While the job waits for its printer
// the keyboard is watched for Esc alone, so that what is typed meanwhile waits for the
// editor. A failure closes the job and goes on to the handler in force; a dropped job ends
// the command as it is.
void SendJob(Editor& editor, const PrintOptions& options) {
  const Settings& settings = editor.settings;
  // A setting beyond one byte cannot be sent; nothing goes to the printer then.
  if (!SettingsFitBytes(settings)) throw DosError{dos_code::kInvalidRequest};

  EscPresses presses;
  int band = 0;
  bool bands_sent = false;
  const JobWatcher watcher = [&](const JobProgress& progress) {
    while (editor.machine.keyboard.TakeKey(KeyText::Character(key::kEsc))) NoteEsc(presses, bands_sent);
    if (presses.drop) return JobWatch::Drop;
    ShowProgress(editor, progress, band, editor.column_limit);
    return JobWatch::GoOn;
  };
  const std::unique_ptr<PrinterJob> job = editor.machine.printer.Open(settings.printer_port, watcher);
  const CellGrid& drawing = editor.document.Drawing(editor.active_drawing);
  std::vector<uint8_t> buffer;
  buffer.reserve(static_cast<size_t>(CellsEmittedInBand(3, options)) * kBytesPerCell + 64);
  try {
    AppendOpening(buffer, settings);
    job->Write(buffer);
    for (band = 1; band <= editor.column_limit && !job->Dropped(); ++band) {
      buffer.clear();
      AppendBand(buffer, editor.glyphs, drawing, band, settings, options);
      ReadKeysDuringBand(editor, CellsEmittedInBand(band, options), presses);
      if (presses.drop) {
        job->Drop();
        break;
      }
      job->Write(buffer);
      if (presses.during_bands > 0) break;
    }
    bands_sent = true;
    buffer.clear();
    AppendClosing(buffer, options);
    if (!buffer.empty()) job->Write(buffer);
  } catch (const DosError&) {
    CloseAfterFailure(*job);
    throw;
  }
  job->Close();
  if (!job->Dropped()) NotePrintJob(editor, settings.printer_port);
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
