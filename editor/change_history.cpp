/*
 * Records runs of value changes as undoable steps in two fixed rings, one for changes and one for
 * step entries. Record appends to the open step, EndStep files it, and Undo and Redo only move
 * current_ and return where the step's changes lie, for the caller to read with At. Positions are
 * plain counters, reduced modulo the ring size on access.
 */
#include "editor/change_history.h"

#include <cassert>

namespace korvidex {

ChangeHistory::ChangeHistory(int max_steps, size_t max_changes)
    : max_steps_(max_steps),
      max_changes_(max_changes),
      // Default-initialised on purpose: the ring's pages stay untouched until changes use them.
      steps_(new StepChanges[static_cast<size_t>(max_steps)]),
      changes_(new Change[max_changes]) {
  assert(max_steps > 0 && max_changes > 0);
}

uint64_t ChangeHistory::OldestChange() const {
  if (oldest_ < newest_) return StepAt(oldest_).first;
  return recording_ ? pending_first_ : change_end_;
}

void ChangeHistory::DropOldest() {
  ++oldest_;
  if (current_ < oldest_) current_ = oldest_;
}

void ChangeHistory::Record(Change change) {
  if (!recording_) {
    // A new step after undos: the undone steps can no longer be redone.
    if (current_ < newest_) {
      // The new step reuses the undone positions: if the first undone step began at change 40, the
      // next change is written at 40.
      change_end_ = StepAt(current_).first;
      newest_ = current_;
    }
    recording_ = true;
    overflowed_ = false;
    pending_first_ = change_end_;
  }
  if (overflowed_) return;
  while (change_end_ - OldestChange() >= max_changes_) {
    // No finished step is left to drop, so the open step alone fills the ring.
    if (oldest_ == newest_) {
      overflowed_ = true;
      return;
    }
    DropOldest();
  }
  changes_[change_end_ % max_changes_] = change;
  ++change_end_;
}

void ChangeHistory::EndStep() {
  if (!recording_) return;
  recording_ = false;
  if (overflowed_) {
    Clear();
    return;
  }
  if (change_end_ == pending_first_) return;
  // With a full table, step newest_ falls on the oldest step's slot, so that one must go first.
  if (newest_ - oldest_ == static_cast<uint64_t>(max_steps_)) DropOldest();
  StepAt(newest_) = StepChanges{pending_first_, static_cast<uint32_t>(change_end_ - pending_first_)};
  ++newest_;
  current_ = newest_;
}

void ChangeHistory::Clear() {
  oldest_ = current_ = newest_ = 0;
  change_end_ = pending_first_ = 0;
  recording_ = false;
  overflowed_ = false;
}

std::optional<StepChanges> ChangeHistory::Undo() {
  assert(!recording_);
  if (current_ == oldest_) return std::nullopt;
  --current_;
  return StepAt(current_);
}

std::optional<StepChanges> ChangeHistory::Redo() {
  assert(!recording_);
  if (current_ == newest_) return std::nullopt;
  return StepAt(current_++);
}

size_t ChangeHistory::UsedBytes() const {
  return static_cast<size_t>(change_end_ - OldestChange()) * sizeof(Change) +
         static_cast<size_t>(newest_ - oldest_) * sizeof(StepChanges);
}

}  // namespace korvidex
