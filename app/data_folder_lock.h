#pragma once

#include <filesystem>
#include <string>

namespace korvidex {

// One writer per data folder: a run holds DIR/korvidex.lock, with its process id in it, for
// as long as it lives. A second run on the same folder still starts and works (every file it
// replaces keeps its earlier version), but it is told who holds the folder. The lock is the
// file system's own, so a run that died let go of it: the next run takes it over without a
// word. The file itself stays behind; an unlocked one means nothing.
class DataFolderLock {
 public:
  // Takes the lock, creating the data folder when it is missing. Never fails the run: where
  // the folder cannot be made or locked, held() is false and holder_pid() 0.
  explicit DataFolderLock(const std::filesystem::path& data_dir);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // The process id of the run that holds the folder when this one could not take it; 0 when
  // this run holds it, or when the holder has not written its id yet.
  long holder_pid() const { return holder_pid_; }
  // Whether another run holds the folder.
  bool taken_by_another_run() const { return taken_by_another_; }

 private:
  int fd_ = -1;
  long holder_pid_ = 0;
  bool taken_by_another_ = false;
};

std::filesystem::path DataFolderLockPath(const std::filesystem::path& data_dir);

// "another run (process 1234) uses this data folder", for the title and standard error.
std::string OtherRunNotice(long holder_pid);

}  // namespace korvidex
