#include "recovery/recovery_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <system_error>

#include "platform/host_file.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#define KORVIDEX_FILE_LOCKS 1
#endif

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
  if (lock.extension() == kPartExtension) lock.replace_extension();
  return lock.replace_extension(kLockExtension);
}

}  // namespace

CopyInUse::CopyInUse(const fs::path& copy) : lock_path_(LockPathOf(copy)) {
#ifdef KORVIDEX_FILE_LOCKS
  fd_ = ::open(lock_path_.string().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
#endif
}

CopyInUse::~CopyInUse() {
#ifdef KORVIDEX_FILE_LOCKS
  if (fd_ < 0) return;
  std::error_code ignored;
  fs::remove(lock_path_, ignored);
  ::close(fd_);
#endif
}

bool IsCopyInUse(const fs::path& copy) {
#ifdef KORVIDEX_FILE_LOCKS
  const int fd = ::open(LockPathOf(copy).string().c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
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
    if (it->is_regular_file(error)) copies.push_back(it->path());
  }
  std::sort(copies.begin(), copies.end());
  return copies;
}

std::optional<RecoveryCopy> NewestRecoveryCopy(const fs::path& folder, const fs::path& except) {
  std::optional<RecoveryCopy> newest;
  for (const fs::path& path : ListRecoveryCopies(folder)) {
    if ((!except.empty() && path == except) || IsCopyInUse(path)) continue;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadCopyBytes(path, bytes)) continue;
    std::optional<RecoveredWork> work = ParseRecoveryFile(bytes, error);
    if (!work) continue;
    // Of two copies written in the same millisecond, the later name wins.
    if (!newest || work->written_at_ms >= newest->work.written_at_ms) newest = RecoveryCopy{path, std::move(*work)};
  }
  return newest;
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

bool DiscardRecoveryCopies(const fs::path& folder, int& removed, int& in_use, std::string& error) {
  removed = 0;
  in_use = 0;
  std::error_code failure;
  fs::directory_iterator it(folder, failure);
  if (failure) return true;  // no folder, no copies
  std::vector<fs::path> doomed;
  for (; it != fs::directory_iterator(); it.increment(failure)) {
    if (failure) break;
    const std::string name = it->path().filename().string();
    const bool copy = EndsWith(name, kCopyExtension);
    if (name.starts_with(".") || !(copy || EndsWith(name, std::string(kCopyExtension) + kPartExtension) ||
                                   EndsWith(name, kLockExtension))) {
      continue;
    }
    // A copy that a running program keeps stays, with its lock and anything it is writing.
    if (IsCopyInUse(it->path())) {
      in_use += copy ? 1 : 0;
      continue;
    }
    doomed.push_back(it->path());
  }
  for (const fs::path& path : doomed) {
    if (!fs::remove(path, failure) || failure) {
      error = "cannot remove " + path.string() + (failure ? ": " + failure.message() : "");
      return false;
    }
    if (EndsWith(path.string(), kCopyExtension)) ++removed;
  }
  return true;
}

uint64_t NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

std::string LocalTimeText(uint64_t ms) {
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
