#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "core/screen.h"
#include "editor/change_history.h"

namespace korvidex {

struct Editor;

// Which way Ctrl-U (back) and Ctrl-Y (forward) move through a history.
enum class HistoryDirection : uint8_t { Back, Forward };

// How deep the histories are.
inline constexpr int kDrawingHistorySteps = 10000;
inline constexpr size_t kDrawingHistoryBytes = size_t{64} << 20;
inline constexpr int kScreenHistorySteps = 256;
// Enough for the deepest steps the screen has (every word changed) 64 times over.
inline constexpr size_t kScreenHistoryChanges = size_t{64} * (kVideoBytes / 2);

// What an undo or redo of the drawing history changed, for the command that shows it.
struct HistoryMove {
  bool moved = false;         // false: there was no step to take
  int drawing = -1;           // the drawing of the first changed cell, or -1 for none
  int row = 0;                // that cell
  int column = 0;
  bool names_changed = false;
};

// The undo history of everything a command can change in the drawings: their cells, their
// names, the user glyphs and the highest installed code. It keeps a copy of that state as
// it stood after the last step; a step is what differs from it when the next one starts.
class DrawingHistory {
 public:
  DrawingHistory();

  // The next `RecordStep` takes the state as it is as the start of the history.
  void Restart() { has_start_ = false; }
  // Ends a step: everything changed since the last call becomes one step.
  void RecordStep(Editor& editor);
  // Takes the state as it is into the history without a step, for commands that are none
  // although they change a little (a save stamps the drawing and may rename it).
  void TakeIn(const Editor& editor);
  // Takes a step back or forward: the drawings, names and glyphs as they were.
  HistoryMove Move(Editor& editor, HistoryDirection direction);

  int UndoCount() const { return changes_.UndoCount(); }
  int RedoCount() const { return changes_.RedoCount(); }
  size_t UsedBytes() const { return changes_.UsedBytes(); }

 private:
  struct State {
    DrawingStore drawings;
    std::array<std::string, kDrawingCount> names;
    GlyphSetStorage user_glyphs{};
    int16_t highest_installed_code = 0;
  };

  void TakeStart(Editor& editor);
  void CopyState(const Editor& editor);
  void RecordCells(Editor& editor, int drawing);
  void RecordName(const std::string& name, int drawing);
  void RecordGlyphs(const GlyphSets& glyphs);
  void Apply(Editor& editor, const Change& change, uint16_t value, HistoryMove& move);

  ChangeHistory changes_{kDrawingHistorySteps, kDrawingHistoryBytes / sizeof(Change)};
  std::unique_ptr<State> state_;
  bool has_start_ = false;
};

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
