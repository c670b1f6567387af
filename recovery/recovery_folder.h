#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "recovery/recovery_file.h"

namespace korvidex {

// The recovery copies of a data folder live in DIR/RECOVER/, one file per run that had
// unsaved work. Each run writes only its own file, so two programs on one data folder never
// overwrite each other's copy.
std::filesystem::path RecoveryFolder(const std::filesystem::path& data_dir);

// A file name no other run uses: the start time and a random number.
std::filesystem::path NewRecoveryCopyPath(const std::filesystem::path& folder, uint64_t now_ms);

// The copy files in the folder (plain files named *.krv, not the ones being written), by
// name. A missing folder has none.
std::vector<std::filesystem::path> ListRecoveryCopies(const std::filesystem::path& folder);

class CopyInUse;

struct RecoveryCopy {
  std::filesystem::path path;
  RecoveredWork work;
};
// The newest copy that reads as a whole copy and that no running program keeps, leaving out
// `except` (a run's own copy).
std::optional<RecoveryCopy> NewestRecoveryCopy(const std::filesystem::path& folder,
                                               const std::filesystem::path& except = {});

// A copy taken for restoring: its lock is held for as long as `hold` lives, so that no other
// run restores or drops the same copy meanwhile.
struct TakenRecoveryCopy {
  RecoveryCopy copy;
  std::unique_ptr<CopyInUse> hold;
};
// NewestRecoveryCopy, taken under the copy's lock: of two runs that look at once, only one
// gets each copy. The copy is read after its lock is held, so a copy that its taker has
// already removed is never read.
std::optional<TakenRecoveryCopy> TakeNewestRecoveryCopy(const std::filesystem::path& folder,
                                                        const std::filesystem::path& except = {});

// Writes a copy so that `path` always holds a whole one: the bytes go to a file beside it
// that replaces it only when complete. Creates the folder when needed.
bool WriteRecoveryCopy(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error);

// Removes a copy of an earlier run with what its run left beside it.
void RemoveRecoveryCopy(const std::filesystem::path& copy);

// What --discard-recovery finds in the recovery folder.
struct DiscardableCopy {
  std::filesystem::path path;         // the copy's file (*.krv)
  std::optional<RecoveredWork> work;  // what it holds; none when it does not read as a copy
  bool leftover = false;              // only its half-written file or its lock is there
};
// An entry of the folder that is no copy of this program's: left where it is.
struct SkippedRecoveryEntry {
  std::filesystem::path path;
  std::string why;  // "a folder", "a link", "not a recovery copy", ...
};
struct DiscardableRecovery {
  std::vector<DiscardableCopy> copies;  // by name; no running program keeps them
  std::vector<SkippedRecoveryEntry> skipped;
  int in_use = 0;  // copies that running programs keep
};
// Every copy in the folder that may be dropped, and the entries that are none. A missing
// folder has neither.
DiscardableRecovery DiscardableRecoveryCopies(const std::filesystem::path& folder);

// Removes exactly the copies `chosen`, each with its half-written file and its lock, going
// on past one that cannot be removed. Gives how many copies went; false, with the first
// reason, when one of them or what lay beside it could not be removed.
bool DiscardRecoveryCopies(const std::filesystem::path& folder, std::span<const DiscardableCopy> chosen, int& removed,
                           std::string& error);
// Every copy that no running program keeps: the two above together.
bool DiscardRecoveryCopies(const std::filesystem::path& folder, int& removed, int& in_use, std::string& error);

// A copy its run still keeps: while this lives, other runs neither restore nor drop the copy.
// Where the platform has no file locks, every copy counts as left behind.
class CopyInUse {
 public:
  explicit CopyInUse(const std::filesystem::path& copy);
  ~CopyInUse();
  CopyInUse(const CopyInUse&) = delete;
  CopyInUse& operator=(const CopyInUse&) = delete;
  // Whether the lock was taken: false while another run holds it.
  bool Held() const { return held_; }

 private:
  std::filesystem::path lock_path_;
  int fd_ = -1;
  bool held_ = false;
};
// Whether a running program still keeps `copy`.
bool IsCopyInUse(const std::filesystem::path& copy);

// Milliseconds since 1970 (UTC), and a time so written as "2026-12-24 23:10:05" in local time.
uint64_t NowMs();
std::string LocalTimeText(uint64_t ms);

}  // namespace korvidex
