#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "editor/change_history.h"
#include "editor/history.h"
#include "editor/undo_command.h"
#include "editor_fixture.h"
#include "support/editor_writes.h"
#include "support/glyph_sets_check.h"

namespace korvidex::testing {
namespace {

// ---- The bounded store ----

void RecordSteps(ChangeHistory& history, int steps, int changes_each) {
  for (int step = 0; step < steps; ++step) {
    for (int change = 0; change < changes_each; ++change) {
      // The step number goes into before, so a test can tell from one change which step it came
      // from; where merely counts the changes within the step.
      history.Record(Change{static_cast<uint32_t>(change), static_cast<uint16_t>(step), static_cast<uint16_t>(step + 1)});
    }
    history.EndStep();
  }
}

// Steps are kept or lost whole. With room for 8 changes, four steps of 3 need 12, so the newest
// two (6 changes) stay and a third would need 9.
TEST(ChangeHistory, KeepsTheNewestStepsWithinBothBounds) {
  struct Case {
    int max_steps;
    size_t max_changes;
    int steps;
    int changes_each;
    int kept;
  };
  const Case cases[] = {
      {3, 100, 5, 2, 3},   // the step table is full
      {10, 8, 4, 3, 2},    // the ring of changes is full
      {10, 8, 2, 9, 0},    // a step larger than the ring loses everything
      {10, 100, 4, 0, 0},  // steps without changes are none
  };
  for (const Case& c : cases) {
    ChangeHistory history(c.max_steps, c.max_changes);
    RecordSteps(history, c.steps, c.changes_each);
    EXPECT_EQ(history.UndoCount(), c.kept) << c.max_steps << " " << c.max_changes;
    std::vector<uint16_t> undone;
    while (const auto step = history.Undo()) undone.push_back(history.At(step->first).before);
    // The loop below indexes undone by c.kept, so a wrong size has to end the test here.
    ASSERT_EQ(undone.size(), static_cast<size_t>(c.kept));
    // For the first case the steps 0 to 4 were recorded and three are kept, so the values undone
    // are 4, 3, 2.
    for (int i = 0; i < c.kept; ++i) EXPECT_EQ(undone[static_cast<size_t>(i)], c.steps - 1 - i) << "newest first";
  }
}

TEST(ChangeHistory, ANewStepAfterUndoDropsTheStepsThatCouldBeRedone) {
  ChangeHistory history(10, 100);
  RecordSteps(history, 3, 2);
  ASSERT_TRUE(history.Undo());
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(history.RedoCount(), 2);
  // RecordSteps used only 0 and 1 for where with two changes a step, so 7 identifies the new step
  // when it is undone below.
  history.Record(Change{7, 70, 71});
  history.EndStep();
  EXPECT_EQ(history.RedoCount(), 0);
  EXPECT_FALSE(history.Redo());
  const auto newest = history.Undo();
  ASSERT_TRUE(newest);
  EXPECT_EQ(history.At(newest->first).where, 7U);
  // The first step's two changes and the new one's, and their two entries.
  EXPECT_EQ(history.UsedBytes(), 3 * sizeof(Change) + 2 * sizeof(StepChanges));
}

// ---- The document history against a model ----

// A state as the model keeps it: what differs from a fresh editor.
struct ModelState {
  std::map<int, GlyphCode> cells;  // drawing * kDrawingWords + index
  // Keyed by row * kGlyphsPerSet + code - kFirstUserCode, the word's index in the user set: all
  // glyphs' first rows come first, then all second rows. A missing key means 0, as in cells.
  std::map<int, uint16_t> glyph_words;
  std::array<std::string, kDrawingCount> names{"hlp", "hlp", "hlp", "hlp", "hlp", "hlp", "hlp", "hlp"};
  int16_t highest_installed_code = kHighestInstalledStart;
};

::testing::AssertionResult Matches(const Editor& editor, const ModelState& model) {
  for (int drawing = 0; drawing < kDrawingCount; ++drawing) {
    for (int index = 0; index < kDrawingWords; ++index) {
      const auto at = model.cells.find(drawing * kDrawingWords + index);
      const GlyphCode expected = at == model.cells.end() ? 0 : at->second;
      if (editor.document.Drawing(drawing).cells[index] != expected) {
        return ::testing::AssertionFailure() << "drawing " << drawing << " cell " << index;
      }
    }
    if (editor.document.Name(drawing) != model.names[drawing]) {
      return ::testing::AssertionFailure() << "name " << drawing << " is " << editor.document.Name(drawing);
    }
  }
  for (int word = 0; word < kSetWords; ++word) {
    const auto at = model.glyph_words.find(word);
    if (editor.glyphs.UserSet()[word] != (at == model.glyph_words.end() ? 0 : at->second)) {
      return ::testing::AssertionFailure() << "user glyph word " << word;
    }
  }
  if (editor.document.HighestInstalledCode() != model.highest_installed_code) return ::testing::AssertionFailure() << "highest";
  return ::testing::AssertionSuccess();
}

// A fresh editor whose history starts from its empty drawings.
class DocumentHistoryTest : public ::testing::Test {
 protected:
  DocumentHistoryTest() : machine(host), editor(std::make_unique<Editor>(machine)), history(editor->document_history) {
    history.EndCommand(editor->document, CommandKind::Step);
  }
  HeadlessHost host;
  Machine machine;
  std::unique_ptr<Editor> editor;
  DocumentHistory& history;
};

TEST_F(DocumentHistoryTest, ALongRandomSequenceOfStepsUndosAndRedosFollowsTheModel) {

  std::mt19937 random(20261224);
  const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  std::vector<ModelState> versions{ModelState{}};
  size_t current = 0;

  for (int round = 0; round < 600; ++round) {
    const int choice = pick(10);
    if (choice < 2) {
      const HistoryMove move = history.Move(editor->document, HistoryDirection::Back);
      EXPECT_EQ(move.moved, current > 0) << round;
      if (current > 0) --current;
    } else if (choice < 4) {
      const HistoryMove move = history.Move(editor->document, HistoryDirection::Forward);
      EXPECT_EQ(move.moved, current + 1 < versions.size()) << round;
      if (current + 1 < versions.size()) ++current;
    } else {
      // A step of one to a few changes of every kind; a cell may be changed and changed
      // back within it.
      ModelState next = versions[current];
      bool changed = false;
      for (int change = 1 + pick(4); change > 0; --change) {
        switch (pick(5)) {
          case 0:
          case 1: {
            const int drawing = pick(kDrawingCount);
            const int index = pick(kDrawingWords);
            const auto code = static_cast<GlyphCode>(pick(3) == 0 ? -pick(300) : pick(8192));
            editor->document.SetCell(drawing, index % kDrawingRows, index / kDrawingRows, code);
            next.cells[drawing * kDrawingWords + index] = code;
            break;
          }
          case 2: {
            const int drawing = pick(kDrawingCount);
            std::string name(static_cast<size_t>(pick(9)), 'a');
            for (char& ch : name) ch = static_cast<char>('a' + pick(26));
            editor->document.SetName(drawing, name);
            next.names[drawing] = name;
            break;
          }
          case 3: {
            const int code = kFirstUserCode + pick(kGlyphsPerSet);
            GlyphImage image = editor->glyphs.Image(code);
            const int row = pick(kGlyphRows);
            image[static_cast<size_t>(row)] = static_cast<uint16_t>(random());
            SetGlyphImage(*editor, code, image);
            next.glyph_words[row * kGlyphsPerSet + code - kFirstUserCode] = image[static_cast<size_t>(row)];
            break;
          }
          default:
            editor->document.SetHighestInstalledCode(static_cast<int16_t>(kHighestInstalledStart + pick(8000)));
            next.highest_installed_code = editor->document.HighestInstalledCode();
            break;
        }
        changed = true;
      }
      history.EndCommand(editor->document, CommandKind::Step);
      // A step that put everything back as it was is none.
      if (changed && !Matches(*editor, versions[current])) {
        versions.resize(current + 1);
        versions.push_back(next);
        ++current;
      }
    }
    ASSERT_TRUE(Matches(*editor, versions[current])) << "round " << round;
    ASSERT_EQ(history.UndoCount(), static_cast<int>(current));
    ASSERT_EQ(history.RedoCount(), static_cast<int>(versions.size() - 1 - current));
  }
}

// ---- What a step wrote, against saves in between ----

// A place's value as text: a name as it is, a number in decimal.
std::string ValueAt(const Document& document, const Place& place) {
  return place.kind == PlaceKind::Name ? document.Name(place.drawing) : std::to_string(document.Value(place));
}

void Write(Document& document, const Place& place, const std::string& value) {
  if (place.kind == PlaceKind::Name) {
    document.SetName(place.drawing, value);
  } else {
    document.SetValue(place, static_cast<uint16_t>(std::stoul(value)));
  }
}

// Random steps, saves, failed saves, undos and redos over a few places of every kind, so
// that steps and saves often write the same ones and steps often write a value over itself.
// After every undo, every place the step wrote holds its value from before the step and
// every other place is as it was; after every redo, the step's places hold its values.
TEST_F(DocumentHistoryTest, UndoAndRedoGiveBackExactlyWhatEachStepWroteWhateverSavesWroteSince) {
  std::vector<Place> places;
  for (const int drawing : {0, 1}) {
    for (const int column : {127, 128, 129}) places.push_back(Place{PlaceKind::Cell, drawing, 77 + kDrawingRows * column});
    places.push_back(Place{PlaceKind::Cell, drawing, 11 + kDrawingRows * 18});
    places.push_back(Place{PlaceKind::Name, drawing, 0});
  }
  places.push_back(Place{PlaceKind::UserGlyphWord, 0, 5});
  places.push_back(Place{PlaceKind::UserGlyphWord, 0, 7 * kGlyphsPerSet + 4095});
  places.push_back(Place{PlaceKind::HighestInstalledCode, 0, 0});

  std::mt19937 random(20270102);
  const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  const auto some_value = [&](const Place& place) {
    if (place.kind != PlaceKind::Name) return std::to_string(pick(4) == 0 ? 65535 : pick(200));
    std::string name(static_cast<size_t>(pick(5)), 'a');
    for (char& ch : name) ch = static_cast<char>('a' + pick(4));
    return name;
  };
  Document& document = editor->document;
  // A save: the name of a drawing and as many of its stamp cells as the name has letters
  // (a failed save has fewer than three).
  const auto save = [&](bool fails) {
    const int drawing = pick(2);
    std::string name = fails ? std::string(static_cast<size_t>(pick(3)), 'z') : "sav";
    document.SetName(drawing, name);
    for (size_t letter = 0; letter < name.size(); ++letter) document.SetCell(drawing, 77, 127 + static_cast<int>(letter), 'z');
  };

  struct ModelStep {
    std::map<size_t, std::pair<std::string, std::string>> wrote;  // place: before and after
  };
  std::vector<ModelStep> undos, redos;
  const auto snapshot = [&] {
    std::vector<std::string> values;
    for (const Place& place : places) values.push_back(ValueAt(document, place));
    return values;
  };

  for (int round = 0; round < 3000; ++round) {
    const int choice = pick(20);
    if (choice < 8) {
      ModelStep step;
      bool changed = false;
      for (int writes = 1 + pick(4); writes > 0; --writes) {
        const size_t which = static_cast<size_t>(pick(static_cast<int>(places.size())));
        const std::string before = ValueAt(document, places[which]);
        const std::string value = pick(3) == 0 ? before : some_value(places[which]);
        Write(document, places[which], value);
        auto [entry, added] = step.wrote.try_emplace(which, before, value);
        if (!added) entry->second.second = value;
      }
      for (const auto& [which, values] : step.wrote) changed = changed || values.first != values.second;
      history.EndCommand(document, CommandKind::Step);
      // A step that changed nothing is none, and leaves what could be redone.
      if (changed) {
        undos.push_back(step);
        redos.clear();
      }
    } else if (choice < 11) {
      save(choice == 10);
      history.EndCommand(document, CommandKind::Save);
    } else {
      const bool back = choice < 16;
      std::vector<ModelStep>& from = back ? undos : redos;
      std::vector<ModelStep>& to = back ? redos : undos;
      const std::vector<std::string> before = snapshot();
      const HistoryMove move = history.Move(document, back ? HistoryDirection::Back : HistoryDirection::Forward);
      ASSERT_EQ(move.moved, !from.empty()) << "round " << round;
      if (from.empty()) {
        ASSERT_EQ(snapshot(), before) << "round " << round;
        continue;
      }
      const ModelStep step = from.back();
      from.pop_back();
      to.push_back(step);
      for (size_t which = 0; which < places.size(); ++which) {
        const auto wrote = step.wrote.find(which);
        const std::string expected =
            wrote == step.wrote.end() ? before[which] : (back ? wrote->second.first : wrote->second.second);
        ASSERT_EQ(ValueAt(document, places[which]), expected) << "round " << round << ", place " << which;
      }
    }
    ASSERT_EQ(history.UndoCount(), static_cast<int>(undos.size())) << "round " << round;
    ASSERT_EQ(history.RedoCount(), static_cast<int>(redos.size())) << "round " << round;
  }
}

// Undo and redo put glyph pictures back through the sets, so that the cells drawn from
// them show what the set holds.
TEST_F(DocumentHistoryTest, UndoAndRedoOfGlyphsKeepTheCellPicturesInStep) {
  const GlyphImage first = {0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606, 0x0707, 0x0808};
  const GlyphImage second = {0xF00F, 0, 0, 0x1234, 0, 0, 0, 0xFFFF};
  SetGlyphImage(*editor, 4200, first);
  SetGlyphImage(*editor, kLastUserCode, first);
  history.EndCommand(editor->document, CommandKind::Step);
  SetGlyphImage(*editor, 4200, second);
  history.EndCommand(editor->document, CommandKind::Step);
  struct Case {
    HistoryDirection direction;
    GlyphImage at_4200, at_last;
  };
  const Case cases[] = {{HistoryDirection::Back, first, first},
                        {HistoryDirection::Back, GlyphImage{}, GlyphImage{}},
                        {HistoryDirection::Forward, first, first},
                        {HistoryDirection::Forward, second, first}};
  for (const Case& c : cases) {
    ASSERT_TRUE(history.Move(editor->document, c.direction).moved);
    EXPECT_EQ(editor->glyphs.Image(4200), c.at_4200);
    EXPECT_EQ(editor->glyphs.Image(kLastUserCode), c.at_last);
    EXPECT_TRUE(CellPicturesInStep(editor->glyphs));
  }
}

TEST_F(DocumentHistoryTest, KeepsTenThousandStepsAndDropsTheOldestBeyond) {
  for (int step = 0; step <= kDocumentHistorySteps; ++step) {
    editor->document.SetCell(1, step % kDrawingRows, step / kDrawingRows, 'x');
    history.EndCommand(editor->document, CommandKind::Step);
  }
  EXPECT_EQ(history.UndoCount(), kDocumentHistorySteps);
  EXPECT_LT(history.UsedBytes(), size_t{1} << 20);
  while (history.Move(editor->document, HistoryDirection::Back).moved) {
  }
  EXPECT_EQ(editor->document.Drawing(1).cells[0], 'x') << "the oldest step was dropped";
  EXPECT_EQ(editor->document.Drawing(1).cells[1], 0);
  EXPECT_EQ(editor->document.Drawing(1).cells[kDocumentHistorySteps], 0);
}

// ---- The command ----

class UndoCommandTest : public EditorTest {
 protected:
  UndoCommandTest() {
    Redraw();
    editor->document_history.EndCommand(editor->document, CommandKind::Step);
  }
};

TEST_F(UndoCommandTest, PagesToTheFirstChangedCellOfItsDrawingAndShowsIt) {
  struct Case {
    int drawing, row, column;
    ViewOrigin origin;
    Cell cursor;  // on the changed cell when a window cell shows it, else the nearest
  };
  const Case cases[] = {
      {1, 5, 7, {0, 0}, {7, 5}},          // in the view: it stays
      {2, 40, 100, {93, 38}, {7, 2}},     // another drawing, the last column page
      {5, 80, 131, {93, 57}, {37, 23}},   // the corner no window cell shows
      {7, 0, 0, {0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    editor->document.SetCell(c.drawing, c.row, c.column, 4321);
    // A second cell of the step, further on in the drawing.
    editor->document.SetCell(c.drawing, 80, 130, 4322);
    editor->document_history.EndCommand(editor->document, CommandKind::Step);
    editor->active_drawing = 1;
    editor->view_origin = ViewOrigin{0, 0};
    const bool shown = c.row >= 1 && c.column >= 1 && c.column <= 130;
    for (const HistoryDirection direction : {HistoryDirection::Back, HistoryDirection::Forward}) {
      EXPECT_EQ(StepDocumentHistory(*editor, direction), Resume::LoopTop);
      EXPECT_EQ(editor->document.Cell(c.drawing, c.row, c.column), direction == HistoryDirection::Back ? 0 : 4321);
      EXPECT_EQ(editor->active_drawing, c.drawing);
      EXPECT_EQ(editor->view_origin, c.origin);
      EXPECT_EQ(cursor(), c.cursor);
      if (shown) {
        EXPECT_EQ(Shown(screen(), c.cursor.column, c.cursor.row), direction == HistoryDirection::Back ? kBlankCell : 4321);
      }
    }
    editor->document.SetCell(c.drawing, c.row, c.column, 0);
    editor->document.SetCell(c.drawing, 80, 130, 0);
    editor->document_history.EndCommand(editor->document, CommandKind::Step);
  }
  EXPECT_EQ(host.beeps(), 0);
}

TEST_F(UndoCommandTest, NothingToUndoOrRedoBeepsOnceAndChangesNothing) {
  const auto pixels = screen().Video();
  EXPECT_EQ(StepDocumentHistory(*editor, HistoryDirection::Back), Resume::LoopTop);
  EXPECT_EQ(host.beeps(), 1);
  EXPECT_EQ(StepDocumentHistory(*editor, HistoryDirection::Forward), Resume::LoopTop);
  EXPECT_EQ(host.beeps(), 2);
  EXPECT_EQ(screen().Video(), pixels);
}

}  // namespace
}  // namespace korvidex::testing
