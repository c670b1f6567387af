#pragma once

// Undo gives back exactly what a step wrote: Ctrl-U puts every place the step wrote back as
// it was before the step and Ctrl-Y as the step left it, whatever has changed since, and
// leaves every other place as it is.

#include <array>
#include <cstdint>
#include <memory>

#include "core/document.h"
#include "core/screen.h"
#include "editor/change_history.h"

namespace korvidex {

struct Editor;

// Which way Ctrl-U (back) and Ctrl-Y (forward) move through a history.
enum class HistoryDirection : uint8_t { Back, Forward };

// What the command that ran since the history last looked at the document was. Any command
// that changes the document is a step, except these two, whose changes the history takes in
// as no step of their own: a save, failed or not (it names the drawing and stamps the name
// into it), and setting the mark (it stores the mark glyph).
enum class CommandKind : uint8_t { Step, Save, Mark };

// How deep the histories are.
inline constexpr int kDocumentHistorySteps = 10000;
inline constexpr size_t kDocumentHistoryBytes = size_t{64} << 20;
inline constexpr int kScreenHistorySteps = 256;
// Enough for the deepest steps the screen has (every word changed) 64 times over.
inline constexpr size_t kScreenHistoryChanges = size_t{64} * (kVideoBytes / 2);

// What an undo or redo of the document history changed, for the command that shows it.
struct HistoryMove {
  bool moved = false;         // false: there was no step to take
  int drawing = -1;           // the drawing of the step's first cell, or -1 for none
  int row = 0;                // that cell
  int column = 0;
  bool names_changed = false;
};

// The undo history of the document. It keeps the document as it stood after the last step;
// a command that changes it becomes a step of every place it wrote (the document notes
// them), each with its value before and after.
class DocumentHistory {
 public:
  DocumentHistory();

  // The next EndCommand takes the document as it is as the start of the history.
  void Restart() { has_start_ = false; }
  // Ends the command that has run since the last call: the one place that decides what is a
  // step. A step that changed the document becomes one; what any other command changed is
  // taken in as it stands, dropping no step.
  void EndCommand(Document& document, CommandKind kind);
  // Takes a step back or forward: every place the step wrote as it was before it, or as the
  // step left it.
  HistoryMove Move(Document& document, HistoryDirection direction);

  int UndoCount() const { return changes_.UndoCount(); }
  int RedoCount() const { return changes_.RedoCount(); }
  size_t UsedBytes() const { return changes_.UsedBytes(); }

 private:
  void RecordStep(Document& document);
  void TakeIn(Document& document);
  void Record(const Document& document, const Place& place);

  ChangeHistory changes_{kDocumentHistorySteps, kDocumentHistoryBytes / sizeof(Change)};
  std::unique_ptr<Document> kept_;
  bool has_start_ = false;
};

// Ends the editor's running command in its document history (see EndCommand); the next
// command is a step until it says otherwise.
void EndCommand(Editor& editor);

// The undo history of the bitmap modes: pictures of the screen, without the marks that the
// loops lay over them, kept from the moment bitmap mode is entered until it is left.
class ScreenHistory {
 public:
  ScreenHistory();

  void Restart() { has_start_ = false; }
  // Ends a step: what differs in `picture` from the last one recorded becomes one step.
  void RecordStep(const Screen& picture);
  // Takes a step back or forward and puts the picture on `screen`, whose marks the caller
  // has taken off. Returns false (and changes nothing) when there is no step to take.
  bool Move(Screen& screen, HistoryDirection direction);
  // A copy of `screen` to take the marks off before it is recorded; kept for the run.
  Screen& Scratch(const Screen& screen);

  bool CanMove(HistoryDirection direction) const {
    return has_start_ && (direction == HistoryDirection::Back ? changes_.UndoCount() : changes_.RedoCount()) > 0;
  }
  int UndoCount() const { return changes_.UndoCount(); }
  size_t UsedBytes() const { return changes_.UsedBytes(); }

 private:
  ChangeHistory changes_{kScreenHistorySteps, kScreenHistoryChanges};
  std::unique_ptr<std::array<uint8_t, kVideoBytes>> picture_;
  std::unique_ptr<Screen> scratch_;
  std::unique_ptr<std::array<uint16_t, 2 + kVideoBytes / 2>> band_block_;
  bool has_start_ = false;
};

}  // namespace korvidex
