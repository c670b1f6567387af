#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/editor.h"
#include "editor/saved_work.h"
#include "recovery/recovery_file.h"
#include "recovery/recovery_folder.h"

namespace korvidex {

// The drawings and user set of `editor` that differ from what was last saved or loaded.
RecoveredWork CollectUnsavedWork(const Editor& editor);
bool HasUnsavedWork(const Editor& editor);
// Puts recovered work back: each drawing into its place with its name, the user set with
// its HighestInstalledCode. The baseline stays, so what came back counts as unsaved.
void RestoreWork(Editor& editor, const RecoveredWork& work);
// "drawing 1 (abc), drawing 3 (hlp) and the user characters", for messages.
std::string DescribeWork(const RecoveredWork& work);

// Keeps this run's recovery copy in step with the editor's unsaved work: written within two
// seconds of the last change, rewritten only when the work changed again, removed when
// everything is saved. Times are the machine's clock, so a headless run keeps its copy in
// its own virtual time.
class RecoveryKeeper {
 public:
  explicit RecoveryKeeper(std::filesystem::path own_copy);

  // Starts keeping, from the editor's state now (the start-up questions are done).
  void Start(Editor& editor);
  // Called from every waiting loop; cheap unless the work changed.
  void Idle(Editor& editor);
  // Brings the copy up to date at once; for every ending of the run. False when the copy
  // could not be written (the reason went to standard error).
  bool KeepNow(Editor& editor);
  // A copy of an earlier run was restored into the editor: it goes once this run's own copy
  // holds the work (or the work is saved).
  void TakeOver(std::filesystem::path restored_copy) { restored_copy_ = std::move(restored_copy); }

  const std::filesystem::path& own_copy() const { return own_copy_; }
  bool own_copy_exists() const { return own_copy_exists_; }

 private:
  // Whether the copy no longer holds what it should: the unsaved parts, as the editor's
  // document has them now.
  bool CopyIsBehind(const Editor& editor, const DocumentParts& unsaved) const;

  std::filesystem::path own_copy_;
  std::unique_ptr<CopyInUse> in_use_;  // taken with the first copy, held to the end of the run
  std::filesystem::path restored_copy_;
  bool started_ = false;
  bool own_copy_exists_ = false;
  // The document's parts as the copy was last brought up to date, and which of them it holds
  // (none when there is no copy).
  std::unique_ptr<Document> kept_ = std::make_unique<Document>();
  DocumentParts kept_parts_;
  uint64_t seen_writes_ = 0;  // the document's write count at the last look
  double last_look_s_ = 0.0;
  double last_change_s_ = 0.0;
  double waiting_since_s_ = -1.0;  // the first change not yet in the copy; -1 for none
  std::string last_error_;
};

}  // namespace korvidex
