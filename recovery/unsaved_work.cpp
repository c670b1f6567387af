/*
 * Keeps a run's unsaved drawings and user set in a recovery copy on disk, and puts such work back
 * into an editor. A hash over the work stands for its content: Idle compares it with the hash of
 * the last look and of the last write, and once a change has settled or waited long enough it
 * calls KeepNow, which collects the work, encodes it and writes the file. Until Start has set the
 * first hashes, Idle and KeepNow do nothing. A restored copy of an earlier run is dropped at the
 * end of a KeepNow that succeeded.
 */
#include "recovery/unsaved_work.h"

#include <cstdio>
#include <functional>
#include <string_view>
#include <system_error>

#include "recovery/recovery_folder.h"

namespace korvidex {
namespace {

// How often the idle loop looks at the work, how long it must stay unchanged before it is
// written, and how long a change waits at most while the user keeps working: together under
// two seconds from a change to its copy.
constexpr double kLookEveryS = 0.25;
constexpr double kQuietS = 0.75;
constexpr double kLongestWaitS = 1.25;
constexpr double kSecondsPerDay = 24 * 3600.0;

// Seconds from `then` to `now` on a clock that restarts at midnight.
double Elapsed(double then, double now) {
  // Across midnight the difference turns negative: from 86399.5 to 0.25 it is -86399.25, and
  // adding 86400 gives 0.75 seconds.
  const double elapsed = now - then;
  return elapsed < 0.0 ? elapsed + kSecondsPerDay : elapsed;
}

// The view borrows the value's memory, so it must not outlive the value.
template <typename T>
std::string_view BytesOf(const T& value) {
  return {reinterpret_cast<const char*>(value.data()), value.size() * sizeof(value[0])};
}

// A fingerprint of everything a copy could hold, to notice changes without keeping a copy.
size_t WorkState(const Editor& editor) {
  const std::hash<std::string_view> hash;
  size_t state = hash(BytesOf(editor.glyphs.UserSet())) ^ static_cast<size_t>(editor.highest_installed_code);
  for (int drawing = 0; drawing < kDrawingCount; ++drawing) {
    // Multiplying before each XOR makes the order count. With XOR alone, two drawings that trade
    // contents would leave the state as it was, and two equal ones would cancel out.
    state = state * 1000003u ^ hash(BytesOf(editor.drawing_store.drawings[drawing].cells));
    state = state * 1000003u ^ hash(editor.drawing_names[drawing]);
  }
  return state;
}

}  // namespace

RecoveredWork CollectUnsavedWork(const Editor& editor) {
  RecoveredWork work;
  for (int drawing = 0; drawing < kDrawingCount; ++drawing) {
    if (!DrawingChanged(editor, drawing)) continue;
    // The drawing's index goes along, since unchanged drawings are skipped and the position in the
    // list says nothing about its place.
    work.drawings.push_back(RecoveredDrawing{drawing, editor.drawing_names[drawing], editor.drawing_store.drawings[drawing]});
  }
  if (UserSetChanged(editor)) work.user_set = RecoveredUserSet{editor.highest_installed_code, editor.glyphs.UserSet()};
  return work;
}

// Stops at the first difference and copies no cells, unlike CollectUnsavedWork.
bool HasUnsavedWork(const Editor& editor) {
  for (int drawing = 0; drawing < kDrawingCount; ++drawing) {
    if (DrawingChanged(editor, drawing)) return true;
  }
  return UserSetChanged(editor);
}

// Drawings that the work does not hold, and the user set when it is absent, stay as they are in
// the editor.
void RestoreWork(Editor& editor, const RecoveredWork& work) {
  for (const RecoveredDrawing& drawing : work.drawings) {
    editor.drawing_store.drawings[drawing.drawing] = drawing.cells;
    editor.drawing_names[drawing.drawing] = drawing.name;
  }
  if (work.user_set) {
    editor.glyphs.LoadSet(GlyphSetId::User, std::span<const uint16_t, kSetWords>(work.user_set->glyphs));
    editor.highest_installed_code = work.user_set->highest_installed_code;
  }
}

std::string DescribeWork(const RecoveredWork& work) {
  std::vector<std::string> parts;
  for (const RecoveredDrawing& drawing : work.drawings) {
    parts.push_back("drawing " + std::to_string(drawing.drawing + 1) + " (" + drawing.name + ")");
  }
  if (work.user_set) parts.push_back("the user characters");
  if (parts.empty()) return "nothing";
  std::string text = parts[0];
  // The last part is joined with " and ", the earlier ones with a comma: for three parts, k = 1
  // adds ", " and k = 2 adds " and ".
  for (size_t k = 1; k < parts.size(); ++k) text += (k + 1 == parts.size() ? " and " : ", ") + parts[k];
  return text;
}

RecoveryKeeper::RecoveryKeeper(std::filesystem::path own_copy) : own_copy_(std::move(own_copy)) {}

void RecoveryKeeper::Start(Editor& editor) {
  started_ = true;
  // What the editor holds now counts as written, so unless a restored copy is pending, Idle first
  // writes after a real change.
  written_state_ = seen_state_ = WorkState(editor);
  last_look_s_ = last_change_s_ = editor.machine.SecondsSinceMidnight();
  waiting_since_s_ = -1.0;
}

void RecoveryKeeper::Idle(Editor& editor) {
  if (!started_) return;
  const double now = editor.machine.SecondsSinceMidnight();
  if (Elapsed(last_look_s_, now) < kLookEveryS) return;
  last_look_s_ = now;
  const size_t state = WorkState(editor);
  if (state != seen_state_) {
    seen_state_ = state;
    last_change_s_ = now;
  }
  // A restored copy keeps the wait going even without a change, because Start may already count
  // its work as written.
  if (state == written_state_ && restored_copy_.empty()) {
    waiting_since_s_ = -1.0;
    return;
  }
  if (waiting_since_s_ < 0.0) waiting_since_s_ = now;
  // With changes seen at 10.0, 10.5 and 11.0, the quiet time is never reached, but at 11.25 the
  // wait since 10.0 is 1.25 seconds and the copy is written.
  if (Elapsed(last_change_s_, now) >= kQuietS || Elapsed(waiting_since_s_, now) >= kLongestWaitS) {
    if (!KeepNow(editor)) waiting_since_s_ = now;  // tried again a little later
  }
}

bool RecoveryKeeper::KeepNow(Editor& editor) {
  if (!started_) return true;
  const size_t state = WorkState(editor);
  std::error_code ignored;
  if (!HasUnsavedWork(editor)) {
    if (own_copy_exists_) std::filesystem::remove(own_copy_, ignored);
    own_copy_exists_ = false;
  } else if (state != written_state_ || !own_copy_exists_) {
    RecoveredWork work = CollectUnsavedWork(editor);
    work.written_at_ms = NowMs();
    if (!in_use_) {
      // The folder comes first, then the lock, then the copy, so that other runs do not meet the
      // copy before its lock is taken.
      std::filesystem::create_directories(own_copy_.parent_path(), ignored);
      in_use_ = std::make_unique<CopyInUse>(own_copy_);
    }
    std::string error;
    if (!WriteRecoveryCopy(own_copy_, EncodeRecoveryFile(work), error)) {
      // A failure that repeats with the same text is printed once, not at each retry.
      if (error != last_error_) std::fprintf(stderr, "korvidex: cannot keep a recovery copy: %s\n", error.c_str());
      last_error_ = error;
      // Leaving here keeps written_state_ and the restored copy untouched, so the work still
      // counts as unwritten and the earlier copy survives.
      return false;
    }
    last_error_.clear();
    own_copy_exists_ = true;
  }
  written_state_ = state;
  waiting_since_s_ = -1.0;
  // Reached when the own copy holds the work or nothing is unsaved; removing the restored copy any
  // sooner could leave the work without a copy.
  if (!restored_copy_.empty()) {
    RemoveRecoveryCopy(restored_copy_);
    restored_copy_.clear();
  }
  return true;
}

}  // namespace korvidex
