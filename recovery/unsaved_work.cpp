/*
 * Gathers the drawings and user set that differ from their saved state, puts such work back into
 * an editor, and keeps a copy of it on disk while the user works. After Start, Idle only decides
 * when a write is due; KeepNow does the writing or removing. kept_ and kept_parts_ mirror what the
 * copy holds and change only at the end of a KeepNow that did not fail, so comparing them with the
 * document shows whether the copy is behind.
 */
#include "recovery/unsaved_work.h"

#include <cstdio>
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
  // A negative difference means midnight has passed: from 86399.5 to 0.25 gives -86399.25, and
  // adding 86400 makes it 0.75 s.
  const double elapsed = now - then;
  return elapsed < 0.0 ? elapsed + kSecondsPerDay : elapsed;
}

}  // namespace

RecoveredWork CollectUnsavedWork(const Editor& editor) {
  const Document& document = editor.document;
  const DocumentParts unsaved = UnsavedParts(editor);
  RecoveredWork work;
  for (int drawing = 0; drawing < kDrawingCount; ++drawing) {
    if (!unsaved[static_cast<size_t>(drawing)]) continue;
    work.drawings.push_back(RecoveredDrawing{drawing, document.Name(drawing), document.Drawing(drawing)});
  }
  if (unsaved[kUserSetPart]) {
    work.user_set = RecoveredUserSet{document.HighestInstalledCode(), document.UserGlyphSet().Storage()};
  }
  return work;
}

bool HasUnsavedWork(const Editor& editor) { return UnsavedParts(editor).any(); }

void RestoreWork(Editor& editor, const RecoveredWork& work) {
  Document& document = editor.document;
  for (const RecoveredDrawing& drawing : work.drawings) {
    document.SetCells(drawing.drawing, drawing.cells);
    document.SetName(drawing.drawing, drawing.name);
  }
  if (work.user_set) {
    document.LoadUserGlyphSet(std::span<const uint16_t, kSetWords>(work.user_set->glyphs));
    document.SetHighestInstalledCode(work.user_set->highest_installed_code);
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
  for (size_t k = 1; k < parts.size(); ++k) text += (k + 1 == parts.size() ? " and " : ", ") + parts[k];
  return text;
}

RecoveryKeeper::RecoveryKeeper(std::filesystem::path own_copy) : own_copy_(std::move(own_copy)) {}

// Work that is already unsaved here, such as a restored copy, differs from the empty kept_parts_,
// so Idle writes it once 0.75 s pass without a further change.
void RecoveryKeeper::Start(Editor& editor) {
  started_ = true;
  seen_writes_ = editor.document.WriteCount();
  last_look_s_ = last_change_s_ = editor.machine.SecondsSinceMidnight();
  waiting_since_s_ = -1.0;
}

bool RecoveryKeeper::CopyIsBehind(const Editor& editor, const DocumentParts& unsaved) const {
  // kept_ is up to date only for the parts set in kept_parts_, so contents may be compared only
  // after the two sets prove equal.
  if (unsaved != kept_parts_) return true;
  for (int part = 0; part < kDocumentParts; ++part) {
    if (unsaved[static_cast<size_t>(part)] && Differs(*kept_, editor.document, part)) return true;
  }
  return false;
}

void RecoveryKeeper::Idle(Editor& editor) {
  if (!started_) return;
  const double now = editor.machine.SecondsSinceMidnight();
  if (Elapsed(last_look_s_, now) < kLookEveryS) return;
  last_look_s_ = now;
  const uint64_t writes = editor.document.WriteCount();
  if (writes != seen_writes_) {
    seen_writes_ = writes;
    last_change_s_ = now;
  }
  // A restored copy still waiting for removal keeps this going even when nothing is behind, for
  // instance when the restored work was saved at once; KeepNow then removes it.
  if (!CopyIsBehind(editor, UnsavedParts(editor)) && restored_copy_.empty()) {
    waiting_since_s_ = -1.0;
    return;
  }
  // Set by the first look that finds the copy behind and not moved by later changes, so steady
  // typing delays the write by 1.25 s, not for ever.
  if (waiting_since_s_ < 0.0) waiting_since_s_ = now;
  if (Elapsed(last_change_s_, now) >= kQuietS || Elapsed(waiting_since_s_, now) >= kLongestWaitS) {
    if (!KeepNow(editor)) waiting_since_s_ = now;  // tried again a little later
  }
}

bool RecoveryKeeper::KeepNow(Editor& editor) {
  if (!started_) return true;
  const DocumentParts unsaved = UnsavedParts(editor);
  std::error_code ignored;
  if (unsaved.none()) {
    if (own_copy_exists_) std::filesystem::remove(own_copy_, ignored);
    own_copy_exists_ = false;
  } else if (CopyIsBehind(editor, unsaved) || !own_copy_exists_) {
    RecoveredWork work = CollectUnsavedWork(editor);
    work.written_at_ms = NowMs();
    // The lock is taken before the first write, so that no other run can take the copy from the
    // moment it appears.
    if (!in_use_) {
      std::filesystem::create_directories(own_copy_.parent_path(), ignored);
      in_use_ = std::make_unique<CopyInUse>(own_copy_);
    }
    std::string error;
    if (!WriteRecoveryCopy(own_copy_, EncodeRecoveryFile(work), error)) {
      // Idle retries after a failure, so the same reason is printed once, not at each attempt.
      if (error != last_error_) std::fprintf(stderr, "korvidex: cannot keep a recovery copy: %s\n", error.c_str());
      last_error_ = error;
      return false;
    }
    last_error_.clear();
    own_copy_exists_ = true;
  }
  for (int part = 0; part < kDocumentParts; ++part) {
    if (unsaved[static_cast<size_t>(part)]) TakePart(*kept_, editor.document, part);
  }
  kept_parts_ = unsaved;
  waiting_since_s_ = -1.0;
  // Reached only when the work is in this run's own copy or saved; a failed write returns earlier
  // and leaves the restored copy in place.
  if (!restored_copy_.empty()) {
    RemoveRecoveryCopy(restored_copy_);
    restored_copy_.clear();
  }
  return true;
}

}  // namespace korvidex
