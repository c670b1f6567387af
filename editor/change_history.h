#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace korvidex {

// One changed value: where it is (the owner's encoding) and what it was and became. No
// member initialisers, so that the ring of them is allocated without being written.
struct Change {
  uint32_t where;
  uint16_t before;
  uint16_t after;
};

// The changes of one step, as positions in the history's ring of changes. No member
// initialisers, as Change has none: the history's step table is allocated default-initialised
// so that its pages stay untouched until steps fill them.
struct StepChanges {
  uint64_t first;
  uint32_t count;
};

// A bounded history of steps, each a run of changes. Both the step table and the ring of
// changes are allocated once; when either is full the oldest steps are dropped. The pages of
// the ring are only touched as changes fill them, so a step costs memory in proportion to
// what it changed.
class ChangeHistory {
 public:
  ChangeHistory(int max_steps, size_t max_changes);

  // Adds a change to the step being recorded. The first change of a step drops every step
  // that was undone before it.
  void Record(Change change);
  // Ends the step being recorded; a step without changes is none.
  void EndStep();
  // Forgets every step.
  void Clear();

  // The step to take back (its changes undone last to first), or nothing at the oldest.
  std::optional<StepChanges> Undo();
  // The step to do again (its changes redone first to last), or nothing at the newest.
  std::optional<StepChanges> Redo();
  const Change& At(uint64_t index) const { return changes_[index % max_changes_]; }

  int UndoCount() const { return static_cast<int>(current_ - oldest_); }
  int RedoCount() const { return static_cast<int>(newest_ - current_); }
  // What the steps kept hold now: their changes and their entries in the step table.
  size_t UsedBytes() const;

 private:
  StepChanges& StepAt(uint64_t step) { return steps_[static_cast<size_t>(step % static_cast<uint64_t>(max_steps_))]; }
  const StepChanges& StepAt(uint64_t step) const { return steps_[static_cast<size_t>(step % static_cast<uint64_t>(max_steps_))]; }
  uint64_t OldestChange() const;
  void DropOldest();

  int max_steps_;
  size_t max_changes_;
  std::unique_ptr<StepChanges[]> steps_;
  std::unique_ptr<Change[]> changes_;
  // Steps oldest_ .. current_ - 1 can be undone, current_ .. newest_ - 1 redone.
  uint64_t oldest_ = 0;
  uint64_t current_ = 0;
  uint64_t newest_ = 0;
  // The change after the last one kept; the step being recorded starts at pending_first_.
  uint64_t change_end_ = 0;
  uint64_t pending_first_ = 0;
  bool recording_ = false;
  // A step larger than the whole ring cannot be kept; it and everything before it are lost.
  bool overflowed_ = false;
};

}  // namespace korvidex
