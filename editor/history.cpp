#include "editor/history.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "editor/editor.h"

namespace korvidex {

namespace {

// A change's `where`: the kind of value in the top bits, then the drawing and the place.
enum class Kind : uint32_t { Cell = 0, UserGlyphRow = 1, NameCharacter = 2, NameLength = 3, HighestInstalled = 4 };

constexpr int kKindShift = 28;
constexpr int kDrawingShift = 16;
constexpr uint32_t kPlaceMask = (uint32_t{1} << kDrawingShift) - 1;

constexpr uint32_t Where(Kind kind, int drawing, int place) {
  return (static_cast<uint32_t>(kind) << kKindShift) | (static_cast<uint32_t>(drawing) << kDrawingShift) |
         static_cast<uint32_t>(place);
}
constexpr Kind KindOf(uint32_t where) { return static_cast<Kind>(where >> kKindShift); }
constexpr int DrawingOf(uint32_t where) { return static_cast<int>((where >> kDrawingShift) & 0xFFF); }
constexpr int PlaceOf(uint32_t where) { return static_cast<int>(where & kPlaceMask); }

static_assert(kDrawingWords <= kPlaceMask + 1 && kSetWords <= kPlaceMask + 1);

uint16_t Bits(GlyphCode code) { return static_cast<uint16_t>(code); }
GlyphCode Code(uint16_t bits) { return static_cast<GlyphCode>(bits); }

// Runs of this many values are compared at once; only a run that differs is looked into.
constexpr int kRun = 64;

// Setting the mark stores the mark glyph in the drawing, but it is no step: the history
// takes the glyph into its kept state as it stands, so that a step that later takes the mark
// away puts it back when undone.
void TakeInNewMark(Editor& editor, std::array<GlyphCode, kDrawingWords>& kept, int drawing) {
  AreaMark& mark = editor.area_mark;
  if (mark.drawing != drawing) return;
  mark.drawing = -1;
  if (mark.DrawingRow() < 0 || mark.DrawingRow() > kLastRow || mark.DrawingColumn() < 0 ||
      mark.DrawingColumn() >= kDrawingColumns) {
    return;
  }
  const size_t index = static_cast<size_t>(mark.DrawingRow() + kDrawingRows * mark.DrawingColumn());
  const GlyphCode now = editor.drawing_store.drawings[drawing].cells[index];
  if (now == kMarkGlyph) kept[index] = now;
}

}  // namespace

DrawingHistory::DrawingHistory() : state_(std::make_unique<State>()) {}

void DrawingHistory::CopyState(const Editor& editor) {
  for (int drawing = 0; drawing < kDrawingCount; ++drawing) {
    CopyCells(state_->drawings.drawings[drawing], editor.drawing_store.drawings[drawing]);
    state_->names[drawing] = editor.drawing_names[drawing];
  }
  state_->user_glyphs = editor.glyphs.UserSet();
  state_->highest_installed_code = editor.highest_installed_code;
}

void DrawingHistory::TakeStart(Editor& editor) {
  CopyState(editor);
  editor.area_mark.drawing = -1;
  changes_.Clear();
  has_start_ = true;
}

void DrawingHistory::TakeIn(const Editor& editor) {
  if (has_start_) CopyState(editor);
}

void DrawingHistory::RecordCells(Editor& editor, int drawing) {
  const std::array<GlyphCode, kDrawingWords>& cells = editor.drawing_store.drawings[drawing].cells;
  std::array<GlyphCode, kDrawingWords>& kept = state_->drawings.drawings[drawing].cells;
  TakeInNewMark(editor, kept, drawing);
  for (int start = 0; start < kDrawingWords; start += kRun) {
    const int length = std::min(kRun, kDrawingWords - start);
    if (std::memcmp(&cells[start], &kept[start], sizeof(GlyphCode) * static_cast<size_t>(length)) == 0) continue;
    for (int index = start; index < start + length; ++index) {
      if (cells[index] == kept[index]) continue;
      changes_.Record(Change{Where(Kind::Cell, drawing, index), Bits(kept[index]), Bits(cells[index])});
      kept[index] = cells[index];
    }
  }
}

// Characters first, the length last: a redo writes the new characters and then cuts the
// name to its length; an undo sets the old length first and then puts back the characters.
// A character that a name does not have is recorded as 0.
void DrawingHistory::RecordName(const std::string& name, int drawing) {
  std::string& kept = state_->names[drawing];
  if (name == kept) return;
  const size_t longest = std::max(name.size(), kept.size());
  for (size_t position = 0; position < longest && position <= kPlaceMask; ++position) {
    const uint8_t before = position < kept.size() ? static_cast<uint8_t>(kept[position]) : 0;
    const uint8_t after = position < name.size() ? static_cast<uint8_t>(name[position]) : 0;
    if (before != after) {
      changes_.Record(Change{Where(Kind::NameCharacter, drawing, static_cast<int>(position)), before, after});
    }
  }
  changes_.Record(Change{Where(Kind::NameLength, drawing, 0), static_cast<uint16_t>(kept.size()),
                         static_cast<uint16_t>(name.size())});
  kept = name;
}

void DrawingHistory::RecordGlyphs(const GlyphSets& glyphs) {
  const GlyphSetStorage& set = glyphs.UserSet();
  GlyphSetStorage& kept = state_->user_glyphs;
  for (int start = 0; start < kSetWords; start += kRun) {
    if (std::memcmp(&set[start], &kept[start], sizeof(uint16_t) * kRun) == 0) continue;
    for (int index = start; index < start + kRun; ++index) {
      if (set[index] == kept[index]) continue;
      changes_.Record(Change{Where(Kind::UserGlyphRow, 0, index), kept[index], set[index]});
      kept[index] = set[index];
    }
  }
}

void DrawingHistory::RecordStep(Editor& editor) {
  if (!has_start_) {
    TakeStart(editor);
    return;
  }
  for (int drawing = 0; drawing < kDrawingCount; ++drawing) {
    RecordCells(editor, drawing);
    RecordName(editor.drawing_names[drawing], drawing);
  }
  RecordGlyphs(editor.glyphs);
  if (editor.highest_installed_code != state_->highest_installed_code) {
    changes_.Record(Change{Where(Kind::HighestInstalled, 0, 0), Bits(state_->highest_installed_code),
                           Bits(editor.highest_installed_code)});
    state_->highest_installed_code = editor.highest_installed_code;
  }
  changes_.EndStep();
}

void DrawingHistory::Apply(Editor& editor, const Change& change, uint16_t value, HistoryMove& move) {
  const int drawing = DrawingOf(change.where);
  const int place = PlaceOf(change.where);
  switch (KindOf(change.where)) {
    case Kind::Cell:
      editor.drawing_store.drawings[drawing].cells[place] = Code(value);
      state_->drawings.drawings[drawing].cells[place] = Code(value);
      if (move.drawing < 0) {
        move.drawing = drawing;
        move.row = place % kDrawingRows;
        move.column = place / kDrawingRows;
      }
      break;
    case Kind::UserGlyphRow: {
      const int code = kFirstUserCode + place % kGlyphsPerSet;
      GlyphImage image = editor.glyphs.Image(code);
      image[static_cast<size_t>(place / kGlyphsPerSet)] = value;
      editor.glyphs.SetImage(code, image);
      state_->user_glyphs[place] = value;
      break;
    }
    case Kind::NameCharacter:
      // Characters a name does not have are left to its length.
      for (std::string* name : {&editor.drawing_names[drawing], &state_->names[drawing]}) {
        if (value == 0) continue;
        if (name->size() <= static_cast<size_t>(place)) name->resize(static_cast<size_t>(place) + 1, ' ');
        (*name)[static_cast<size_t>(place)] = static_cast<char>(value);
      }
      move.names_changed = true;
      break;
    case Kind::NameLength:
      editor.drawing_names[drawing].resize(value, ' ');
      state_->names[drawing].resize(value, ' ');
      move.names_changed = true;
      break;
    case Kind::HighestInstalled:
      editor.highest_installed_code = Code(value);
      state_->highest_installed_code = Code(value);
      break;
  }
}

HistoryMove DrawingHistory::Move(Editor& editor, HistoryDirection direction) {
  // Whatever changed since the last step is a step of its own, taken back first.
  RecordStep(editor);
  HistoryMove move;
  if (direction == HistoryDirection::Back) {
    const std::optional<StepChanges> step = changes_.Undo();
    if (!step) return move;
    move.moved = true;
    // Taken back last to first; the first cell of the step is met last, so it is noted apart.
    for (uint64_t index = step->first + step->count; index-- > step->first;) {
      HistoryMove ignored;
      Apply(editor, changes_.At(index), changes_.At(index).before, ignored);
      move.names_changed = move.names_changed || ignored.names_changed;
      if (ignored.drawing >= 0) {
        move.drawing = ignored.drawing;
        move.row = ignored.row;
        move.column = ignored.column;
      }
    }
  } else {
    const std::optional<StepChanges> step = changes_.Redo();
    if (!step) return move;
    move.moved = true;
    for (uint64_t index = step->first; index < step->first + step->count; ++index) {
      Apply(editor, changes_.At(index), changes_.At(index).after, move);
    }
  }
  return move;
}

// ---- Screen pictures ----

namespace {

// The mode label (cells 36 to 39 of row 24) tells which loop is running; it belongs to no
// picture.
constexpr int kWordsPerRow = kBytesPerRow / 2;
constexpr int kLabelFirstRow = 192;
constexpr int kLabelFirstWord = 36;

bool InModeLabel(int word) { return word / kWordsPerRow >= kLabelFirstRow && word % kWordsPerRow >= kLabelFirstWord; }

uint16_t WordAt(const std::array<uint8_t, kVideoBytes>& video, int word) {
  return static_cast<uint16_t>(video[static_cast<size_t>(2 * word)] | (video[static_cast<size_t>(2 * word + 1)] << 8));
}

void SetWord(std::array<uint8_t, kVideoBytes>& video, int word, uint16_t value) {
  video[static_cast<size_t>(2 * word)] = static_cast<uint8_t>(value & 0xFF);
  video[static_cast<size_t>(2 * word + 1)] = static_cast<uint8_t>(value >> 8);
}

constexpr int kVideoWords = kVideoBytes / 2;
constexpr int kRowRun = kWordsPerRow;

}  // namespace

ScreenHistory::ScreenHistory()
    // Both buffers are written before they are read: left as they come, their pages are only
    // touched once bitmap mode records a step. The scratch screen is made when first needed.
    : picture_(new std::array<uint8_t, kVideoBytes>),
      band_block_(new std::array<uint16_t, 2 + kVideoBytes / 2>) {}

Screen& ScreenHistory::Scratch(const Screen& screen) {
  if (scratch_ == nullptr) {
    scratch_ = std::make_unique<Screen>(screen);
  } else {
    *scratch_ = screen;
  }
  return *scratch_;
}

void ScreenHistory::RecordStep(const Screen& picture) {
  const std::array<uint8_t, kVideoBytes>& video = picture.Video();
  std::array<uint8_t, kVideoBytes>& kept = *picture_;
  if (!has_start_) {
    kept = video;
    changes_.Clear();
    has_start_ = true;
    return;
  }
  for (int start = 0; start < kVideoWords; start += kRowRun) {
    if (std::memcmp(&video[static_cast<size_t>(2 * start)], &kept[static_cast<size_t>(2 * start)], 2 * kRowRun) == 0) {
      continue;
    }
    for (int word = start; word < start + kRowRun; ++word) {
      const uint16_t now = WordAt(video, word);
      const uint16_t before = WordAt(kept, word);
      if (now == before || InModeLabel(word)) continue;
      changes_.Record(Change{static_cast<uint32_t>(word), before, now});
      SetWord(kept, word, now);
    }
  }
  changes_.EndStep();
}

bool ScreenHistory::Move(Screen& screen, HistoryDirection direction) {
  if (!has_start_) return false;
  const std::optional<StepChanges> step =
      direction == HistoryDirection::Back ? changes_.Undo() : changes_.Redo();
  if (!step) return false;
  std::array<uint8_t, kVideoBytes>& kept = *picture_;
  int first_row = kScreenHeight;
  int last_row = -1;
  for (uint64_t index = 0; index < step->count; ++index) {
    const Change& change = changes_.At(step->first + index);
    const int word = static_cast<int>(change.where);
    SetWord(kept, word, direction == HistoryDirection::Back ? change.before : change.after);
    first_row = std::min(first_row, word / kWordsPerRow);
    last_row = std::max(last_row, word / kWordsPerRow);
  }
  // The rows the step changed, whole, as one block; the mode label keeps what it shows.
  std::array<uint16_t, 2 + kVideoBytes / 2>& block = *band_block_;
  const int rows = last_row - first_row + 1;
  block[0] = static_cast<uint16_t>(kBytesPerRow * 8);
  block[1] = static_cast<uint16_t>(rows);
  const std::array<uint8_t, kVideoBytes>& shown = screen.Video();
  for (int word = first_row * kWordsPerRow; word < (last_row + 1) * kWordsPerRow; ++word) {
    block[static_cast<size_t>(2 + word - first_row * kWordsPerRow)] = InModeLabel(word) ? WordAt(shown, word) : WordAt(kept, word);
  }
  ExpectDone(screen.PutImage(0, first_row,
                             std::span<const uint16_t>(block.data(), static_cast<size_t>(2 + rows * kWordsPerRow)),
                             PutMode::Replace));
  return true;
}

}  // namespace korvidex
