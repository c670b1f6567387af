#include "app/recovery_session.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "program/driver.h"
#include "editor/status.h"
#include "app/ending_signals.h"
#include "platform/host.h"
#include "platform/terminal_text.h"
#include "recovery/recovery_folder.h"

namespace korvidex {

std::string RecoveryNotice() { return "unsaved work of an earlier run can be restored: korvidex --recover"; }

RecoverySession::RecoverySession(const std::filesystem::path& data_dir, Restore restore, std::string notice)
    : folder_(RecoveryFolder(data_dir)),
      restore_(restore),
      notice_(std::move(notice)),
      keeper_(NewRecoveryCopyPath(folder_, NowMs())) {}

bool RecoverySession::Announce(Machine& machine) {
  if (restore_ == Restore::Newest) return false;  // restored after the start-up questions instead
  const std::optional<RecoveryCopy> newest = NewestRecoveryCopy(folder_);
  if (!newest) return false;
  std::fprintf(stderr,
               "korvidex: unsaved work of an earlier run (newest from %s) is kept in %s: start with --recover to "
               "restore it, or --discard-recovery to drop it\n",
               LocalTimeText(newest->work.written_at_ms).c_str(), folder_.string().c_str());
  machine.host().ShowStatus(notice_);
  announced_ = true;
  return true;
}

void RecoverySession::Attach(Editor& editor) {
  // The program's status line takes the notice over, so that the editor's status does not
  // hide it; a later notice (a save) replaces it.
  if (announced_) PostNotice(editor, notice_, kNoticeForTheRun);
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
    PostNotice(editor, "there is no unsaved work to recover");
    return;
  }
  restoring_ = std::move(newest->hold);
  const RecoveryCopy& copy = newest->copy;
  RestoreWork(editor, copy.work);
  // The names come from a file: shown as text a terminal and a title take safely.
  std::string restored = "restored " + TerminalText(DescribeWork(copy.work));
  if (!copy.work.user_set) restored += ", user characters unchanged";
  restored += " (unsaved since " + LocalTimeText(copy.work.written_at_ms) + ")";
  std::fprintf(stderr, "korvidex: %s\n", restored.c_str());
  // The title says for the whole run what came back, so that it is known what to save.
  AddRunNote(editor, restored);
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

namespace {

// One line per copy: when its work was last kept and what it holds.
std::string CopyLine(const DiscardableCopy& copy) {
  const std::string name = TerminalText(copy.path.filename().string());
  if (copy.leftover) return "  " + name + ", half-written\n";
  if (!copy.work) return "  " + name + ", which cannot be read\n";
  return "  unsaved since " + LocalTimeText(copy.work->written_at_ms) + ": " + TerminalText(DescribeWork(*copy.work)) + "\n";
}

// One answer typed at the terminal: y or yes, in any case, drops.
bool AnswerIsYes(size_t copies) {
  std::fprintf(stderr, "korvidex: drop %s? (y/n) ", copies == 1 ? "it" : "them");
  std::fflush(stderr);
  char line[64];
  if (std::fgets(line, sizeof line, stdin) == nullptr) {
    std::fputc('\n', stderr);
    return false;
  }
  std::string answer(line);
  while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back())) != 0) answer.pop_back();
  for (char& ch : answer) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return answer == "y" || answer == "yes";
}

}  // namespace

int DiscardRecovery(const std::filesystem::path& data_dir, DiscardQuestion question) {
  const std::filesystem::path folder = RecoveryFolder(data_dir);
  const DiscardableRecovery found = DiscardableRecoveryCopies(folder);
  // What is no copy of ours stays where it is, and is named.
  for (const SkippedRecoveryEntry& entry : found.skipped) {
    std::fprintf(stderr, "korvidex: left %s in place: %s\n", TerminalText(entry.path.string()).c_str(), entry.why.c_str());
  }
  // Only what was named goes: a copy written after the question stays.
  if (!found.copies.empty()) {
    std::string listing = "korvidex: unsaved work of earlier runs in " + TerminalText(folder.string()) + ":\n";
    for (const DiscardableCopy& copy : found.copies) listing += CopyLine(copy);
    std::fputs(listing.c_str(), stderr);
    if (question == DiscardQuestion::AskOnATerminal && ::isatty(STDIN_FILENO) != 0 &&
        !AnswerIsYes(found.copies.size())) {
      std::fprintf(stderr, "korvidex: nothing was dropped\n");
      return 0;
    }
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
    std::fprintf(stderr, "korvidex: dropped the unsaved work of earlier runs (%d %s)\n", removed,
                 removed == 1 ? "copy" : "copies");
  } else {
    std::fprintf(stderr, "korvidex: dropped %d copies of unsaved work; %d kept by running programs stay\n", removed,
                 in_use);
  }
  return 0;
}

}  // namespace korvidex
