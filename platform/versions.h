#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvidex {

// Earlier versions of the drive files a save replaced. Before a file in a drive folder is
// replaced, its bytes are kept as DIR/VERSIONS/<drive>/<NAME.EXT>/<time of replacement>, the
// time in UTC as 2027-01-02T06-10-05.123Z. Each file keeps its newest kVersionsPerFile
// versions, and all of them together at most kVersionsBytes: beyond that the oldest go first.
inline constexpr int kVersionsPerFile = 20;
inline constexpr uint64_t kVersionsBytes = uint64_t{64} << 20;

std::filesystem::path VersionsFolder(const std::filesystem::path& data_dir);
// The folder of one drive file's versions; `name` is the file's DOS name in capitals.
std::filesystem::path FileVersionsFolder(const std::filesystem::path& versions, char drive, std::string_view name);

struct FileVersion {
  std::filesystem::path path;
  uint64_t replaced_at_ms = 0;  // when the file was replaced, ms since 1970 (UTC)
  uint64_t bytes = 0;
};
// The versions in one file's folder, newest first: number N of --restore-version is the
// N-th of them. Files that are not versions (a temporary being written) are left out.
std::vector<FileVersion> ListFileVersions(const std::filesystem::path& folder);

// Keeps the bytes of `current`, a drive file about to be replaced, as its newest version in
// `folder` (created when missing), written whole as every file of the program is. Gives the
// version's path, or the errno that stopped it with nothing left behind.
struct KeptVersion {
  std::filesystem::path path;
  int error = 0;
  bool too_large = false;  // larger than every version together may be: not kept, no failure
};
KeptVersion KeepFileVersion(const std::filesystem::path& folder, const std::filesystem::path& current,
                            uint64_t now_ms);

// Drops the oldest versions beyond the limits: those past `per_file` in `folder`, then across
// every file under `versions` the oldest until all fit in `bytes`.
struct VersionLimits {
  int per_file = kVersionsPerFile;
  uint64_t bytes = kVersionsBytes;
};
void DropVersionsBeyondLimits(const std::filesystem::path& versions, const std::filesystem::path& folder,
                              VersionLimits limits = {});

// The name a version gets for a time, and the time back from a name (0 for a name that is
// no version's).
std::string VersionName(uint64_t ms);
uint64_t VersionTimeOf(std::string_view name);

}  // namespace korvidex
