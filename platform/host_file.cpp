#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace korvidex {

HostFileRead ReadHostFile(const std::string& path, size_t max_bytes, std::vector<uint8_t>& bytes) {
  HostFileRead result;
  bytes.clear();
  std::FILE* file = stdin;
  if (path != "-") {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
      result.error = "is a folder";
      result.not_a_file = true;
      return result;
    }
    file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
      result.not_a_file = errno == EACCES || errno == EISDIR;
      result.error = std::string("cannot be read: ") + std::strerror(errno);
      return result;
    }
  }
  // Read in pieces up to one byte past the limit, so that a device without end (/dev/zero)
  // or a huge file costs no more than the limit.
  uint8_t chunk[1 << 16];
  while (bytes.size() <= max_bytes) {
    const size_t wanted = std::min(sizeof chunk, max_bytes + 1 - bytes.size());
    const size_t got = std::fread(chunk, 1, wanted, file);
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < wanted) break;
  }
  const bool failed = std::ferror(file) != 0;
  const int reason = errno;
  if (file != stdin) std::fclose(file);
  if (failed) {
    result.error = std::string("cannot be read: ") + std::strerror(reason);
    bytes.clear();
    return result;
  }
  if (bytes.size() > max_bytes) {
    result.longer = true;
    bytes.resize(max_bytes);
  }
  result.ok = true;
  return result;
}

namespace {

// A lock taken on a file nobody else can have opened yet: it only fails on a file system
// without locks, where the temporary stays unlocked.
int Locked(int fd) {
  if (fd >= 0) (void)::flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

}  // namespace

int MakeHostTemporary(const std::filesystem::path& folder, std::string& name) {
  name = (folder / (std::string(kHostTemporaryPrefix) + "XXXXXX")).string();
  // mkostemp creates with O_EXCL: a link planted under the name makes it pick another.
  return Locked(::mkostemp(name.data(), O_CLOEXEC));
}

void SweepHostTemporaries(const std::filesystem::path& folder) {
  SweepUnlockedFiles(folder, [](std::string_view name) { return name.starts_with(kHostTemporaryPrefix); });
}

void SweepUnlockedFiles(const std::filesystem::path& folder, const std::function<bool(std::string_view name)>& matches) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) return;
    const std::filesystem::path& path = it->path();
    if (!matches(path.filename().string())) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // Only a plain file whose lock is free, and still the file at that name.
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

void FlushHostFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

HostFileWriter::HostFileWriter(std::filesystem::path target) : target_(std::move(target)) { Open({}); }

HostFileWriter::HostFileWriter(std::filesystem::path target, std::string_view temporary_name)
    : target_(std::move(target)) {
  Open(temporary_name);
}

void HostFileWriter::Open(std::string_view temporary_name) {
  struct stat old_file{};
  if (::lstat(target_.c_str(), &old_file) == 0) {
    if (S_ISDIR(old_file.st_mode)) {
      error_ = EISDIR;
      return;
    }
    // The owner's write permission decides, not whether this process could write anyway:
    // a file made read-only stays as it is, for root too.
    if (S_ISREG(old_file.st_mode)) {
      if ((old_file.st_mode & S_IWUSR) == 0) {
        error_ = EACCES;
        return;
      }
      replacing_ = true;
      mode_ = old_file.st_mode & 07777;
      owner_ = old_file.st_uid;
      group_ = old_file.st_gid;
    }
  }
  int fd = -1;
  if (temporary_name.empty()) {
    fd = MakeHostTemporary(target_.parent_path(), temporary_);
  } else {
    temporary_ = (target_.parent_path() / (std::string(kHostTemporaryPrefix) + std::string(temporary_name))).string();
    fd = Locked(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  }
  if (fd < 0) {
    error_ = errno;
    temporary_.clear();
    return;
  }
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    error_ = errno;
    ::close(fd);
    Discard();
  }
}

HostFileWriter::~HostFileWriter() { Discard(); }

void HostFileWriter::Discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool HostFileWriter::Write(std::span<const uint8_t> bytes) {
  if (error_ != 0 || file_ == nullptr) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) error_ = errno != 0 ? errno : EIO;
  return error_ == 0;
}

int HostFileWriter::Flush() {
  if (error_ == 0 && file_ == nullptr) error_ = EBADF;
  if (error_ == 0 && std::fflush(file_) != 0) error_ = errno;
  if (error_ == 0 && ::fsync(::fileno(file_)) != 0) error_ = errno;
  return error_;
}

int HostFileWriter::Commit() {
  if (error_ == 0 && file_ == nullptr) error_ = EBADF;  // committed already
  if (error_ == 0 && std::fflush(file_) != 0) error_ = errno;
  const int fd = file_ != nullptr ? ::fileno(file_) : -1;
  // The owner too, where this process may give it (root writing a user's file); elsewhere
  // the file is the writer's, as any new file is. Before the mode, which a change of owner
  // can clear.
  if (error_ == 0 && replacing_) (void)!::fchown(fd, owner_, group_);
  if (error_ == 0 && ::fchmod(fd, mode_) != 0) error_ = errno;
  if (error_ == 0 && ::fsync(fd) != 0) error_ = errno;
  // Renamed while still open, so that its lock covers it until it is in place.
  if (error_ == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error_ = errno;
  if (error_ != 0) {
    Discard();
    return error_;
  }
  temporary_.clear();
  // What it held is on the disk already: closing can lose nothing.
  std::fclose(file_);
  file_ = nullptr;
  FlushHostFolder(target_.parent_path());
  return 0;
}

int WriteHostFile(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
  HostFileWriter writer(target);
  writer.Write(bytes);
  return writer.error() != 0 ? writer.error() : writer.Commit();
}

}  // namespace korvidex
