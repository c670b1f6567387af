#include "app/recovery_session.h"

#include <cstdio>

#include "program/driver.h"
#include "editor/status.h"
#include "app/ending_signals.h"
#include "platform/host.h"
#include "platform/terminal_text.h"
#include "recovery/recovery_folder.h"

namespace korvidex {

std::string RecoveryNotice() { return "unsaved work of an earlier run can be restored: korvidex --recover"; }

RecoverySession::RecoverySession(const std::filesystem::path& data_dir, Restore restore)
    : folder_(RecoveryFolder(data_dir)), restore_(restore), keeper_(NewRecoveryCopyPath(folder_, NowMs())) {}

void RecoverySession::Announce(Machine& machine) {
  if (restore_ == Restore::Newest) return;  // restored after the start-up questions instead
  const std::optional<RecoveryCopy> newest = NewestRecoveryCopy(folder_);
  if (!newest) return;
  std::fprintf(stderr,
               "korvidex: unsaved work of an earlier run (newest from %s) is kept in %s: start with --recover to "
               "restore it, or --discard-recovery to drop it\n",
               LocalTimeText(newest->work.written_at_ms).c_str(), folder_.string().c_str());
  machine.host().ShowStatus(RecoveryNotice());
  announced_ = true;
}

void RecoverySession::Attach(Editor& editor) {
  // The program's status line takes the notice over, so that the editor's status does not
  // hide it; a later notice (a save) replaces it.
  if (announced_) PostNotice(editor, RecoveryNotice(), kNoticeForTheRun);
  editor.after_startup = [this](Editor& started) { AfterStartup(started); };
  editor.machine.idle_work = [this, &editor] {
    if (EndingSignal() != 0) {
      keeper_.KeepNow(editor);
      throw RunEnded{};
    }
    keeper_.Idle(editor);
  };
  // A run busy with keys or a print job looks at its input all the same: an ending signal
  // ends it there, and the copy is brought up to date on the way out.
  editor.machine.poll_work = [] {
    if (EndingSignal() != 0) throw RunEnded{};
  };
}

void RecoverySession::AfterStartup(Editor& editor) {
  keeper_.Start(editor);
  if (restore_ != Restore::Newest) return;
  restore_ = Restore::No;
  // The copy is taken under its lock, which this run holds to its end: a second run that
  // recovers at the same moment takes another copy or none.
  std::optional<TakenRecoveryCopy> newest = TakeNewestRecoveryCopy(folder_, keeper_.own_copy());
  if (!newest) {
    std::fprintf(stderr, "korvidex: there is no unsaved work to recover\n");
    return;
  }
  restoring_ = std::move(newest->hold);
  const RecoveryCopy& copy = newest->copy;
  RestoreWork(editor, copy.work);
  std::fprintf(stderr, "korvidex: restored %s, unsaved since %s\n", DescribeWork(copy.work).c_str(),
               LocalTimeText(copy.work.written_at_ms).c_str());
  // The restored copy goes only once this run's own copy holds the work.
  keeper_.TakeOver(copy.path);
  keeper_.KeepNow(editor);
}

void RunWithRecovery(Editor& editor, RecoverySession& session) {
  session.Attach(editor);
  // The hooks go before the copy is brought up to date: the session ends with this call.
  const auto end_of_run = [&] {
    editor.machine.idle_work = nullptr;
    editor.machine.poll_work = nullptr;
    editor.after_startup = nullptr;
    session.EndOfRun(editor);
  };
  try {
    RunProgram(editor);
  } catch (...) {
    end_of_run();
    throw;
  }
  end_of_run();
}

int DiscardRecovery(const std::filesystem::path& data_dir) {
  const std::filesystem::path folder = RecoveryFolder(data_dir);
  const DiscardableRecovery found = DiscardableRecoveryCopies(folder);
  // What is no copy of ours stays where it is, and is named.
  for (const SkippedRecoveryEntry& entry : found.skipped) {
    std::fprintf(stderr, "korvidex: left %s in place: %s\n", TerminalText(entry.path.string()).c_str(), entry.why.c_str());
  }
  int removed = 0;
  const int in_use = found.in_use;
  std::string error;
  if (!DiscardRecoveryCopies(folder, found.copies, removed, error)) {
    std::fprintf(stderr, "korvidex: %s\n", error.c_str());
    return 2;
  }
  if (removed == 0 && in_use == 0) {
    std::fprintf(stderr, "korvidex: there was no unsaved work to drop\n");
  } else if (in_use == 0) {
    std::fprintf(stderr, "korvidex: dropped the unsaved work of earlier runs (%d copies)\n", removed);
  } else {
    std::fprintf(stderr, "korvidex: dropped %d copies of unsaved work; %d kept by running programs stay\n", removed,
                 in_use);
  }
  return 0;
}

}  // namespace korvidex
