#pragma once

#include <cstdint>
#include <filesystem>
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

// The copy files in the folder (not the ones being written), by name. A missing folder has none.
std::vector<std::filesystem::path> ListRecoveryCopies(const std::filesystem::path& folder);

struct RecoveryCopy {
  std::filesystem::path path;
  RecoveredWork work;
};
// The newest copy that reads as a whole copy and that no running program keeps, leaving out
// `except` (a run's own copy).
std::optional<RecoveryCopy> NewestRecoveryCopy(const std::filesystem::path& folder,
                                               const std::filesystem::path& except = {});

// Writes a copy so that `path` always holds a whole one: the bytes go to a file beside it
// that replaces it only when complete. Creates the folder when needed.
bool WriteRecoveryCopy(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error);

// Removes a copy of an earlier run with what its run left beside it.
void RemoveRecoveryCopy(const std::filesystem::path& copy);

// Removes every copy that no running program keeps (and any left half-written). Gives how
// many copies went and how many were left because they are in use; false with a reason when
// one could not be removed.
bool DiscardRecoveryCopies(const std::filesystem::path& folder, int& removed, int& in_use, std::string& error);

// A copy its run still keeps: while this lives, other runs neither restore nor drop the copy.
// Where the platform has no file locks, every copy counts as left behind.
class CopyInUse {
 public:
  explicit CopyInUse(const std::filesystem::path& copy);
  ~CopyInUse();
  CopyInUse(const CopyInUse&) = delete;
  CopyInUse& operator=(const CopyInUse&) = delete;

 private:
  std::filesystem::path lock_path_;
  int fd_ = -1;
};
// Whether a running program still keeps `copy`.
bool IsCopyInUse(const std::filesystem::path& copy);

// Milliseconds since 1970 (UTC), and a time so written as "2026-12-24 23:10:05" in local time.
uint64_t NowMs();
std::string LocalTimeText(uint64_t ms);

}  // namespace korvidex
