#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "editor/editor.h"
#include "recovery/unsaved_work.h"

namespace korvidex {

// The notice shown in the window's title while a recovery copy waits.
std::string RecoveryNotice();

// Unsaved work across the ends of runs, for one run of the editor on a data folder: tells at
// start that an earlier run left work behind, restores it after the start-up questions when
// asked to, keeps this run's own copy while it runs (through the machine's idle work) and
// brings it up to date however the run ends.
class RecoverySession {
 public:
  enum class Restore { No, Newest };
  // `notice`: what the status line says while a copy of an earlier run waits.
  RecoverySession(const std::filesystem::path& data_dir, Restore restore, std::string notice = RecoveryNotice());

  // One line on standard error and in the host's status when copies of earlier runs exist;
  // once attached, the status line keeps the notice for the run. True when it announced one.
  bool Announce(Machine& machine);
  // Hooks the session into the editor's start-up and the machine's waiting loops.
  void Attach(Editor& editor);
  // Brings the copy up to date at once (a page that is going away asks for it).
  void KeepNow(Editor& editor) { keeper_.KeepNow(editor); }
  // Every ending passes here: the copy is written, or removed when nothing is unsaved.
  void EndOfRun(Editor& editor) { keeper_.KeepNow(editor); }
  const std::filesystem::path& folder() const { return folder_; }
  // This run's own copy, which it keeps whether or not it exists yet.
  const std::filesystem::path& own_copy() const { return keeper_.own_copy(); }

 private:
  void AfterStartup(Editor& editor);

  std::filesystem::path folder_;
  Restore restore_;
  std::string notice_;
  bool announced_ = false;
  RecoveryKeeper keeper_;
  std::unique_ptr<CopyInUse> restoring_;  // the lock of the copy this run restored
};

// Runs the program on `editor` with the session attached. Whatever ends the run (the program's
// own end, the host's, a signal, a fault), the copy is brought up to date before this returns
// or the fault goes on.
void RunWithRecovery(Editor& editor, RecoverySession& session);


// `--discard-recovery`: names every copy that earlier runs left and what it holds, and drops
// them; with AskOnATerminal it first asks once for y/n when standard input is a terminal.
// Gives the exit status.
enum class DiscardQuestion { AskOnATerminal, DropWithoutAsking };
int DiscardRecovery(const std::filesystem::path& data_dir, DiscardQuestion question);

}  // namespace korvidex
