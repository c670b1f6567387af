#include "editor/history.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "editor/editor.h"

namespace korvidex {

namespace {

// A change's `where`: the kind of value in the top bits, then the drawing and the place. A
// name is kept as its length and every character it had before or has after (0 where it has
// none), so that it comes back whole.
enum class Kind : uint32_t { Cell = 0, UserGlyphWord = 1, NameCharacter = 2, NameLength = 3, HighestInstalled = 4 };

// The kind takes bits 28 and up, the drawing bits 16 to 27 and the place bits 0 to 15. A
// NameLength change (kind 3) of drawing 2 at place 0 packs to 0x30020000.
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

// A larger place would spill into the drawing bits, and a move would then write to the wrong
// drawing.
static_assert(kDrawingWords <= kPlaceMask + 1 && kSetWords <= kPlaceMask + 1);

Kind KindOf(PlaceKind kind) {
  switch (kind) {
    case PlaceKind::Cell: return Kind::Cell;
    case PlaceKind::UserGlyphWord: return Kind::UserGlyphWord;
    case PlaceKind::HighestInstalledCode: return Kind::HighestInstalled;
    case PlaceKind::Name: break;
  }
  return Kind::NameLength;
}

std::optional<Place> PlaceOfChange(uint32_t where) {
  switch (KindOf(where)) {
    case Kind::Cell: return Place{PlaceKind::Cell, DrawingOf(where), PlaceOf(where)};
    case Kind::UserGlyphWord: return Place{PlaceKind::UserGlyphWord, 0, PlaceOf(where)};
    case Kind::HighestInstalled: return Place{PlaceKind::HighestInstalledCode, 0, 0};
    case Kind::NameCharacter:
    case Kind::NameLength: break;
  }
  return std::nullopt;
}

// A name as a step's changes give it back.
struct NameInStep {
  bool written = false;
  std::string text;
  size_t length = 0;
};

}  // namespace

DocumentHistory::DocumentHistory() : kept_(std::make_unique<Document>()) {}

void DocumentHistory::EndCommand(Document& document, CommandKind kind) {
  if (kind == CommandKind::Step) {
    RecordStep(document);
  } else {
    TakeIn(document);
  }
}

void DocumentHistory::TakeIn(Document& document) {
  if (!has_start_) changes_.Clear();
  has_start_ = true;
  *kept_ = document;
  kept_->ForgetWritten();
  document.ForgetWritten();
}

void DocumentHistory::Record(const Document& document, const Place& place) {
  if (place.kind != PlaceKind::Name) {
    changes_.Record(Change{Where(KindOf(place.kind), place.drawing, place.index), kept_->Value(place), document.Value(place)});
    return;
  }
  // Characters first, the length last.
  const std::string& before = kept_->Name(place.drawing);
  const std::string& after = document.Name(place.drawing);
  const size_t longest = std::min<size_t>(std::max(before.size(), after.size()), kPlaceMask + 1);
  for (size_t position = 0; position < longest; ++position) {
    const uint8_t was = position < before.size() ? static_cast<uint8_t>(before[position]) : 0;
    const uint8_t is = position < after.size() ? static_cast<uint8_t>(after[position]) : 0;
    changes_.Record(Change{Where(Kind::NameCharacter, place.drawing, static_cast<int>(position)), was, is});
  }
  changes_.Record(Change{Where(Kind::NameLength, place.drawing, 0), static_cast<uint16_t>(std::min(before.size(), longest)),
                         static_cast<uint16_t>(std::min(after.size(), longest))});
}

void DocumentHistory::RecordStep(Document& document) {
  if (!has_start_) {
    TakeIn(document);
    return;
  }
  // A command that wrote but changed nothing is no step.
  bool changed = false;
  for (int part = 0; part < kDocumentParts && !changed; ++part) changed = Differs(*kept_, document, part);
  if (changed) {
    for (int part = 0; part < kDocumentParts; ++part) {
      Diff(*kept_, document, part, DiffScope::ChangesAndWrites, [&](const Place& place) {
        Record(document, place);
        kept_->Take(document, place);
        return true;
      });
    }
    changes_.EndStep();
  }
  document.ForgetWritten();
}

HistoryMove DocumentHistory::Move(Document& document, HistoryDirection direction) {
  // Whatever changed since the last step is a step of its own, taken back first.
  RecordStep(document);
  const bool back = direction == HistoryDirection::Back;
  const std::optional<StepChanges> step = back ? changes_.Undo() : changes_.Redo();
  HistoryMove move;
  if (!step) return move;
  move.moved = true;
  // Every place comes once in a step, so the order it is written back in does not matter.
  std::array<NameInStep, kDrawingCount> names;
  bool shows_change = false;
  for (uint64_t index = step->first; index < step->first + step->count; ++index) {
    const Change& change = changes_.At(index);
    const uint16_t value = back ? change.before : change.after;
    const int drawing = DrawingOf(change.where);
    if (const std::optional<Place> place = PlaceOfChange(change.where)) {
      document.SetValue(*place, value);
      kept_->SetValue(*place, value);
      // The cell shown is the step's first that changed, or else its first.
      if (place->kind == PlaceKind::Cell && (move.drawing < 0 || (!shows_change && change.before != change.after))) {
        shows_change = change.before != change.after;
        move.drawing = drawing;
        move.row = place->index % kDrawingRows;
        move.column = place->index / kDrawingRows;
      }
    } else if (KindOf(change.where) == Kind::NameCharacter) {
      std::string& text = names[drawing].text;
      const auto position = static_cast<size_t>(PlaceOf(change.where));
      if (text.size() <= position) text.resize(position + 1, ' ');
      text[position] = static_cast<char>(value);
    } else {
      names[drawing].written = true;
      names[drawing].length = value;
    }
  }
  for (int drawing = 0; drawing < kDrawingCount; ++drawing) {
    NameInStep& name = names[drawing];
    if (!name.written) continue;
    name.text.resize(name.length, ' ');
    document.SetName(drawing, name.text);
    kept_->SetName(drawing, name.text);
    move.names_changed = true;
  }
  // What the move wrote is the history's own doing, no step.
  document.ForgetWritten();
  return move;
}

void EndCommand(Editor& editor) {
  editor.document_history.EndCommand(editor.document, std::exchange(editor.running_command, CommandKind::Step));
}

// ---- Screen pictures ----

namespace {

// The mode label (cells 36 to 39 of row 24) tells which loop is running; it belongs to no
// picture.
constexpr int kWordsPerRow = kBytesPerRow / 2;
// A cell is eight pixel rows high, so cell row 24 begins at pixel row 192; at two bits a pixel,
// one word spans one cell column.
constexpr int kLabelFirstRow = 192;
constexpr int kLabelFirstWord = 36;

bool InModeLabel(int word) { return word / kWordsPerRow >= kLabelFirstRow && word % kWordsPerRow >= kLabelFirstWord; }

// Joins two bytes low byte first: 0x34, 0x12 gives 0x1234. SetWord splits them in the same order.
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
      // Label words are neither logged nor kept, so a change of the label alone records no change.
      if (now == before || InModeLabel(word)) continue;
      changes_.Record(Change{static_cast<uint32_t>(word), before, now});
      SetWord(kept, word, now);
    }
  }
  changes_.EndStep();
}

// Unlike DrawingHistory::Move, this does not record first. Pixels changed since the last
// RecordStep are overwritten if they lie in the rows put back, so the caller has to record them
// beforehand.
bool ScreenHistory::Move(Screen& screen, HistoryDirection direction) {
  if (!has_start_) return false;
  const std::optional<StepChanges> step =
      direction == HistoryDirection::Back ? changes_.Undo() : changes_.Redo();
  if (!step) return false;
  std::array<uint8_t, kVideoBytes>& kept = *picture_;
  int first_row = kScreenHeight;
  int last_row = -1;
  // Forward order serves undo as well, because RecordStep visits each word once and a step holds
  // no word twice.
  for (uint64_t index = 0; index < step->count; ++index) {
    const Change& change = changes_.At(step->first + index);
    const int word = static_cast<int>(change.where);
    SetWord(kept, word, direction == HistoryDirection::Back ? change.before : change.after);
    first_row = std::min(first_row, word / kWordsPerRow);
    last_row = std::max(last_row, word / kWordsPerRow);
  }
  // The rows the step changed, whole, as one block; the mode label keeps what it shows.
  std::array<uint16_t, 2 + kVideoBytes / 2>& block = *band_block_;
  // Changes in rows 10 and 14 alone give a band of five rows; the rows between come from the kept
  // picture too.
  const int rows = last_row - first_row + 1;
  // The block header gives the width in bits, then the height in rows.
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
