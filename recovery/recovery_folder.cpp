#include "recovery/recovery_folder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <cstdio>
#include <ctime>
#include <random>
#include <system_error>

#include "platform/host_file.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#define KORVIDEX_FILE_LOCKS 1
#endif

#include "platform/terminal_text.h"

namespace korvidex {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCopyExtension = ".krv";
constexpr const char* kPartExtension = ".part";
constexpr const char* kLockExtension = ".lock";
// A copy holds eight drawings and a glyph set at the most: well under this.
constexpr size_t kLargestCopyBytes = 1 << 20;

bool ReadCopyBytes(const fs::path& path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (file == nullptr) return false;
  // One byte more than the limit is asked for, so that an oversized file shows itself by filling
  // the extra byte, without its size being looked up first.
  bytes.resize(kLargestCopyBytes + 1);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  bytes.resize(got);
  return !failed && got <= kLargestCopyBytes;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The lock beside a copy, for the copy itself, its half-written file and the lock alike.
fs::path LockPathOf(const fs::path& copy) {
  fs::path lock = copy;
  // A part file has two extensions: work-1.krv.part first becomes work-1.krv and then work-1.lock.
  // The other two kinds need only the last step.
  if (lock.extension() == kPartExtension) lock.replace_extension();
  return lock.replace_extension(kLockExtension);
}

bool IsPlainFile(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

}  // namespace

CopyInUse::CopyInUse(const fs::path& copy) : lock_path_(LockPathOf(copy)) {
#ifdef KORVIDEX_FILE_LOCKS
  fd_ = ::open(lock_path_.string().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    // The run that held the lock may have removed the lock file just before it let go:
    // a lock on a file that is no longer at the path keeps nobody out.
    struct stat locked {};
    struct stat named {};
    held_ = ::fstat(fd_, &locked) == 0 && ::stat(lock_path_.string().c_str(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
  }
  if (!held_ && fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
#else
  held_ = true;
#endif
}

CopyInUse::~CopyInUse() {
#ifdef KORVIDEX_FILE_LOCKS
  if (fd_ < 0) return;
  std::error_code ignored;
  // The name is removed while the lock is still held. Closing first would let another process take
  // the lock and then lose its file to this removal.
  fs::remove(lock_path_, ignored);
  ::close(fd_);
#endif
}

bool IsCopyInUse(const fs::path& copy) {
#ifdef KORVIDEX_FILE_LOCKS
  // There is no O_CREAT here: asking must not leave lock files behind, and a missing lock file
  // means that nobody holds the copy.
  const int fd = ::open(LockPathOf(copy).string().c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // The lock itself counts, not the file's existence, so a lock file left by a crashed program
  // does not block its copy. A lock held through another descriptor of this same process also
  // counts as in use.
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return locked;
#else
  (void)copy;
  return false;
#endif
}

fs::path RecoveryFolder(const fs::path& data_dir) { return data_dir / "RECOVER"; }

fs::path NewRecoveryCopyPath(const fs::path& folder, uint64_t now_ms) {
  std::random_device random;
  char name[64];
  // The time is padded to 13 digits so that names sort by age as plain text; the two random
  // numbers keep apart copies started in the same millisecond. The name takes 39 characters, well
  // within the buffer.
  std::snprintf(name, sizeof name, "work-%013llu-%08x%08x%s", static_cast<unsigned long long>(now_ms), random(),
                random(), kCopyExtension);
  return folder / name;
}

std::vector<fs::path> ListRecoveryCopies(const fs::path& folder) {
  std::vector<fs::path> copies;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return copies;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    if (name.starts_with(".") || !EndsWith(name, kCopyExtension)) continue;
    if (IsPlainFile(it->path())) copies.push_back(it->path());
  }
  std::sort(copies.begin(), copies.end());
  return copies;
}

namespace {

std::optional<RecoveredWork> ReadCopy(const fs::path& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadCopyBytes(path, bytes)) return std::nullopt;
  return ParseRecoveryFile(bytes, error);
}

// The copies that no running program keeps and that read whole, newest first (of two
// written in the same millisecond, the later name first).
std::vector<RecoveryCopy> FreeCopiesNewestFirst(const fs::path& folder, const fs::path& except) {
  std::vector<RecoveryCopy> copies;
  for (const fs::path& path : ListRecoveryCopies(folder)) {
    if ((!except.empty() && path == except) || IsCopyInUse(path)) continue;
    if (std::optional<RecoveredWork> work = ReadCopy(path)) copies.push_back(RecoveryCopy{path, std::move(*work)});
  }
  std::stable_sort(copies.begin(), copies.end(), [](const RecoveryCopy& a, const RecoveryCopy& b) {
    return a.work.written_at_ms == b.work.written_at_ms ? a.path > b.path : a.work.written_at_ms > b.work.written_at_ms;
  });
  return copies;
}

}  // namespace

std::optional<RecoveryCopy> NewestRecoveryCopy(const fs::path& folder, const fs::path& except) {
  std::vector<RecoveryCopy> copies = FreeCopiesNewestFirst(folder, except);
  if (copies.empty()) return std::nullopt;
  return std::move(copies.front());
}

std::optional<TakenRecoveryCopy> TakeNewestRecoveryCopy(const fs::path& folder, const fs::path& except) {
  for (RecoveryCopy& candidate : FreeCopiesNewestFirst(folder, except)) {
    auto hold = std::make_unique<CopyInUse>(candidate.path);
    if (!hold->Held()) continue;  // another run took it first
    // Read again under the lock: the run that held it may have restored and removed it.
    std::optional<RecoveredWork> work = ReadCopy(candidate.path);
    if (!work) continue;
    return TakenRecoveryCopy{RecoveryCopy{candidate.path, std::move(*work)}, std::move(hold)};
  }
  return std::nullopt;
}

bool WriteRecoveryCopy(const fs::path& path, std::span<const uint8_t> bytes, std::string& error) {
  std::error_code failure;
  fs::create_directories(path.parent_path(), failure);
  if (failure) {
    error = "cannot create " + path.parent_path().string() + ": " + failure.message();
    return false;
  }
  if (const int written = WriteHostFile(path, bytes); written != 0) {
    error = "cannot write " + path.string() + ": " + std::generic_category().message(written);
    return false;
  }
  return true;
}

void RemoveRecoveryCopy(const fs::path& copy) {
  std::error_code ignored;
  fs::remove(copy, ignored);
  fs::remove(LockPathOf(copy), ignored);
}

namespace {

// What an entry of the recovery folder that is no copy is, for the line that names it.
std::string EntryKind(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::symlink: return "a link";
    case fs::file_type::regular: return "not a recovery copy";
    default: return "not a plain file";
  }
}

// The copy a file of the folder belongs to: the copy itself, its half-written file or its
// lock; nothing for a name of none of these forms.
std::optional<fs::path> CopyOfEntry(const fs::path& path) {
  const std::string name = path.filename().string();
  if (name.starts_with(".")) return std::nullopt;
  if (EndsWith(name, kCopyExtension)) return path;
  if (EndsWith(name, std::string(kCopyExtension) + kPartExtension)) return fs::path(path).replace_extension();
  if (EndsWith(name, kLockExtension)) return fs::path(path).replace_extension(kCopyExtension);
  return std::nullopt;
}

// Removes one file, never a folder; a file that is already gone counts as removed.
bool RemoveFile(const fs::path& path, std::string& error) {
#ifdef KORVIDEX_FILE_LOCKS
  if (::unlink(path.string().c_str()) == 0 || errno == ENOENT) return true;
  error = "cannot remove " + TerminalText(path.string()) + ": " + std::strerror(errno);
  return false;
#else
  std::error_code failure;
  if (!fs::is_directory(fs::symlink_status(path, failure)) && (fs::remove(path, failure) || !failure)) return true;
  error = "cannot remove " + TerminalText(path.string()) + (failure ? ": " + failure.message() : "");
  return false;
#endif
}

}  // namespace

DiscardableRecovery DiscardableRecoveryCopies(const fs::path& folder) {
  DiscardableRecovery found;
  std::error_code failure;
  fs::directory_iterator it(folder, failure);
  if (failure) return found;  // no folder, no copies
  std::map<fs::path, bool> copies;  // each copy's path, and whether the copy itself is there
  for (; it != fs::directory_iterator(); it.increment(failure)) {
    if (failure) break;
    const fs::path& path = it->path();
    // A copy being written by a running program, or left by one that died (swept at start).
    if (path.filename().string().starts_with(kHostTemporaryPrefix)) continue;
    const fs::file_type type = fs::symlink_status(path, failure).type();
    const std::optional<fs::path> copy = type == fs::file_type::regular ? CopyOfEntry(path) : std::nullopt;
    if (!copy) {
      found.skipped.push_back(SkippedRecoveryEntry{path, EntryKind(type)});
      continue;
    }
    copies[*copy] = copies[*copy] || *copy == path;
  }
  for (const auto& [copy, whole] : copies) {
    // A copy that a running program keeps stays, with its lock and anything it is writing.
    if (IsCopyInUse(copy)) {
      found.in_use += whole ? 1 : 0;
      continue;
    }
    found.copies.push_back(DiscardableCopy{copy, whole ? ReadCopy(copy) : std::nullopt, !whole});
  }
  std::sort(found.skipped.begin(), found.skipped.end(),
            [](const SkippedRecoveryEntry& a, const SkippedRecoveryEntry& b) { return a.path < b.path; });
  return found;
}

bool DiscardRecoveryCopies(const fs::path& folder, std::span<const DiscardableCopy> chosen, int& removed,
                           std::string& error) {
  removed = 0;
  bool all = true;
  for (const DiscardableCopy& copy : chosen) {
    // Only what belongs to a copy of this folder is touched, whatever the caller passes.
    if (folder / copy.path.filename() != copy.path || CopyOfEntry(copy.path) != copy.path) continue;
    std::string failure;
    bool gone = RemoveFile(copy.path, failure);
    gone = RemoveFile(copy.path.string() + kPartExtension, failure) && gone;
    gone = RemoveFile(LockPathOf(copy.path), failure) && gone;
    if (gone && !copy.leftover) ++removed;
    if (!gone && all) error = failure;
    all = all && gone;
  }
  return all;
}

bool DiscardRecoveryCopies(const fs::path& folder, int& removed, int& in_use, std::string& error) {
  const DiscardableRecovery found = DiscardableRecoveryCopies(folder);
  in_use = found.in_use;
  return DiscardRecoveryCopies(folder, found.copies, removed, error);
}

uint64_t NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

std::string LocalTimeText(uint64_t ms) {
  // Division drops the fraction: 1999 ms is shown as second 1.
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace korvidex
