#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvidex {

// One entry of a directory listing.
struct DirectoryEntry {
  std::string name;       // base name, upper case, at most 8 characters
  std::string extension;  // without the dot, at most 3 characters
  bool is_directory = false;
};

// Test hook: while a code is set, file operations fail with it as a broken disk would. A
// failing write fails halfway through its bytes, after the temporary file has been started.
// A set free-space figure replaces the host's, which changes under a running test.
struct DriveFaults {
  int fail_writes_with = 0;  // e.g. 61 (disk full), 70 (write-protected), 71 (not ready)
  int fail_reads_with = 0;   // reads and listings
  int fail_versions_with = 0;  // keeping a replaced file's earlier version; the save goes on
  std::optional<uint64_t> free_bytes;
};

// The outcome of the latest WriteFile, for the program's note of where files went.
struct DriveWrite {
  uint64_t number = 0;  // counts the writes of the run; 0 before the first
  char drive = 'A';
  // The host file, or the drive folder when that is missing; empty for a name that was
  // refused, which never becomes a host path.
  std::filesystem::path host_path;
  int code = 0;  // 0 when written, else the DosError code the write threw
  // Whether the file it replaced was kept as an earlier version: None for a new file (or
  // where no versions are kept), else Kept, TooLarge for a file larger than all versions
  // together may be, or NotKept with the code of what stopped it.
  enum class Version : uint8_t { None, Kept, TooLarge, NotKept };
  Version version = Version::None;
  int version_code = 0;
};

// A DOS name split at its drive: "b:KRV-ART.DIC" is drive 'B' and "KRV-ART.DIC". A name
// without a drive names drive A, the drive the program runs from.
struct DosPath {
  char drive;             // 'A'..'D'
  std::string_view name;  // the rest, not yet checked
};
// Throws 64 when what stands before the colon is not a letter, 71 for a letter beyond D.
DosPath SplitDrive(std::string_view dos_name);

// What a drive folder's own entry says of it: which folder it is and when its entries last
// changed (the modification and status-change times, in nanoseconds since the epoch).
struct FolderStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;
  friend bool operator==(const FolderStamp&, const FolderStamp&) = default;
};

// A file system keeps its times in steps (a second, two on FAT; a clock tick or less on
// most others), so a change in the same step as the last one leaves the folder's times as
// they were. A listing is therefore trusted only when it was read at least this long after
// the folder's last change: any later change then falls in a later step and shows.
inline constexpr int64_t kWholeSecondSettleNs = 3'000'000'000;  // times without a fraction
inline constexpr int64_t kFineSettleNs = 100'000'000;           // times with one
// Whether a listing read at `read_at_ns` (the clock just before `listed` was taken) still
// shows the folder that now carries `now`.
bool ListingStillCurrent(const FolderStamp& listed, int64_t read_at_ns, const FolderStamp& now);
// Whether a listing of `folder` read now would be trusted: its last change lies far enough
// back. False for a folder that cannot be looked at.
bool FolderHasSettled(const std::filesystem::path& folder);

// Drives A to D mapped onto host folders. A DOS name "X:NAME.EXT" is resolved inside drive
// X's folder only: it is checked as an 8.3 name (no separators, wildcards or device names),
// looked up without regard to case, and created in upper case. Failures throw DosError with
// the program's codes: 53 missing file, 54 not a memory image, 61 disk full, 62 read past
// the end, 64 bad name, 70 read-only, 71 drive not mapped or folder missing.
//
// Each drive keeps its folder's listing, read again only when the folder's times say that
// another program changed it or when the program wrote there itself, so that a name is found
// without reading a large folder again. One thread uses a Drives at a time.
class Drives {
 public:
  // Letters A to D in either case; other letters are never mapped. The folder need not
  // exist yet: operations on a drive whose folder is missing fail with 71.
  void Map(char letter, std::filesystem::path folder);
  bool IsMapped(char letter) const;
  const std::filesystem::path& Folder(char letter) const;  // empty when not mapped

  // The host path of an existing file (case-insensitive match) or, when none exists, of
  // the upper-case name a new file gets. Throws 64 or 71.
  std::filesystem::path Resolve(std::string_view dos_name) const;

  // Whole-file reads, at most `max_bytes` (a longer file reads as its first `max_bytes`).
  // A name that is a directory fails with 75.
  std::vector<uint8_t> ReadFile(std::string_view dos_name, size_t max_bytes = 1 << 20) const;
  // Creates or replaces the file. The bytes go to a temporary file in the drive folder that
  // replaces the old file only when complete, so a failed write leaves the old file intact.
  // Where versions are kept (KeepVersionsIn), the old file's bytes are kept first as its
  // newest earlier version; a failure to keep it never fails the write (LastWrite says so).
  // A file its owner may not write is never replaced (70, also for root). A replaced file
  // keeps its permissions; one with several hard links is rewritten in place, with a copy of
  // its old bytes beside it until the new ones are complete, so that the links stay joined.
  void WriteFile(std::string_view dos_name, std::span<const uint8_t> bytes) const;
  // Copies the file `from` to the new file `to`, byte for byte. Returns false, copying
  // nothing, when `to` already exists; throws DosError when `from` cannot be read or the
  // copy cannot be written (a failed copy leaves no file behind).
  bool CopyToNewFile(std::string_view from, std::string_view to) const;
  void WriteTextFile(std::string_view dos_name, std::string_view text) const;

  // Files and folders of the drive whose names match an 8.3 pattern ("*.*" when empty),
  // sorted by name. "*" fills the rest of its field with "?"; "?" matches any character or
  // none at the end of a field, so "KRV-ART.*" also matches "KRV-ART". Host entries that are
  // not 8.3 names (or are symbolic links) do not exist for the program. Throws 64 or 71.
  std::vector<DirectoryEntry> List(char letter, std::string_view pattern) const;
  // Free space of the drive's host file system. Throws 71.
  uint64_t FreeBytes(char letter) const;

  const DriveWrite& LastWrite() const { return last_write_; }

  // Keeps the earlier versions of the files WriteFile replaces under `folder` (DIR/VERSIONS);
  // an empty path keeps none.
  void KeepVersionsIn(std::filesystem::path folder) { versions_ = std::move(folder); }
  const std::filesystem::path& versions() const { return versions_; }

  DriveFaults faults;

 private:
  // A host entry the program can see: a regular file or folder with an 8.3 name, which
  // takes at most 12 characters.
  struct FolderEntry {
    std::array<char, 12> name_characters;
    uint8_t name_length;
    bool is_directory;
    std::array<char, 11> fields;  // name and extension in upper case, padded to 8 and 3: "KRV-ART DIC"
    std::string_view host_name() const { return {name_characters.data(), name_length}; }
    std::string_view padded_fields() const { return {fields.data(), fields.size()}; }
  };
  // What is known of one drive folder's entries, and the folder's stamp when they were read.
  struct FolderListing {
    bool read = false;
    FolderStamp stamp;
    int64_t read_at_ns = 0;
    std::vector<FolderEntry> entries;
    // Upper-case name to the entry that a lookup of it finds; made at the first lookup that
    // needs it, since most find their file by its own name.
    bool indexed = false;
    std::unordered_map<std::string, size_t> by_name;
  };
  struct Resolved {
    std::filesystem::path path;
    bool exists;
    bool is_directory;
  };

  Resolved ResolveName(std::string_view dos_name) const;
  // The drive folder's stamp; throws 71 when it is not mapped or is not a folder.
  FolderStamp ReadyStamp(char letter) const;
  // The folder's entries as they are now, read again only when they may have changed.
  FolderListing& CurrentListing(char letter, const FolderStamp& stamp) const;
  // The program wrote into the drive's folder: its listing is read again when next needed.
  void ForgetListing(char letter) const;
  void WriteResolved(const std::filesystem::path& path, bool is_directory, std::span<const uint8_t> bytes) const;
  // Keeps `path`, the existing file of `dos_name` on `drive`, as its newest version; notes
  // the outcome in last_write_ and gives the kept version's path (empty when none was kept).
  // The oldest versions beyond the limits go only once the write has replaced the file.
  std::filesystem::path KeepVersion(char drive, std::string_view dos_name, const std::filesystem::path& path) const;

  std::array<std::filesystem::path, 4> folders_{};
  std::filesystem::path versions_;
  // Kept by the const lookups: a copy of what the folders hold, not part of the drives' state.
  mutable std::array<FolderListing, 4> listings_{};
  // Kept by the const WriteFile: a record of what happened, not part of the drives' state.
  mutable DriveWrite last_write_;
};

// Checks a DOS file name (without drive) as an 8.3 name; returns false for anything that
// could reach outside the drive folder or name a device. A trailing dot ("NAME.") is the
// name without extension, as DOS takes it.
bool IsValidDosName(std::string_view name);
// A valid DOS name as the drives create it: in capitals, without a trailing dot.
std::string CanonicalDosName(std::string_view valid_name);
// A character DOS takes in a file name: letters, digits and !#$%&'()-@^_`{}~.
bool IsDosNameCharacter(char ch);

}  // namespace korvidex
