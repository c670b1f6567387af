#include "app/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>

namespace korvidex {
namespace {

// What the holder wrote: its process id in decimal and a new line. Anything else reads as 0.
long ReadHolderPid(int fd) {
  char text[32];
  ssize_t got = 0;
  do {
    got = ::pread(fd, text, sizeof text, 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return 0;
  const std::string_view digits(text, static_cast<size_t>(got));
  long pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc{} || end == digits.data() || pid <= 0) return 0;
  return pid;
}

}  // namespace

std::filesystem::path DataFolderLockPath(const std::filesystem::path& data_dir) { return data_dir / "korvidex.lock"; }

DataFolderLock::DataFolderLock(const std::filesystem::path& data_dir) {
  std::error_code ignored;
  std::filesystem::create_directories(data_dir, ignored);
  const int fd = ::open(DataFolderLockPath(data_dir).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return;
  int locked = 0;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    taken_by_another_ = errno == EWOULDBLOCK;
    if (taken_by_another_) holder_pid_ = ReadHolderPid(fd);
    ::close(fd);
    return;
  }
  // Held: the id of a run that died before is written over with this run's, and a longer
  // one loses its tail. Emptying the file first would cost far more: the file system gives
  // up the file's block, and on closing a file that was emptied and written again it writes
  // the file out at once. A reader between the two steps still reads this run's id first.
  const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
  const auto written = ::pwrite(fd, pid.data(), pid.size(), 0);
  struct stat status{};
  if (written == static_cast<ssize_t>(pid.size()) && ::fstat(fd, &status) == 0 &&
      status.st_size > static_cast<off_t>(pid.size())) {
    (void)!::ftruncate(fd, static_cast<off_t>(pid.size()));
  }
  fd_ = fd;
}

DataFolderLock::~DataFolderLock() {
  // Closing lets go; the file stays, so that no run ever locks a file another has just removed.
  if (fd_ >= 0) ::close(fd_);
}

std::string OtherRunNotice(long holder_pid) {
  if (holder_pid <= 0) return "another run uses this data folder";
  return "another run (process " + std::to_string(holder_pid) + ") uses this data folder";
}

}  // namespace korvidex
