#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvidex {

// A file named on the command line, read whole but never beyond what it can mean. `path`
// "-" is standard input where `stdin_allowed`.
struct HostFileRead {
  bool ok = false;
  bool longer = false;  // the file goes on past `max_bytes`; only the first max_bytes were read
  bool not_a_file = false;  // a folder, or a file this user may not read: a wrong path to give
  std::string error;    // why it could not be read: "is a folder", "cannot be read: ..."
};
HostFileRead ReadHostFile(const std::string& path, size_t max_bytes, std::vector<uint8_t>& bytes);

// Every temporary file the program makes beside a file it writes starts with this: a name
// with a leading dot is never a DOS name, so neither the drives' listings nor their lookups
// see it, and a later run can tell the leftovers of a run that died.
inline constexpr std::string_view kHostTemporaryPrefix = ".korvidex-";

// Creates a new temporary file in `folder`, exclusively and never through a link, and
// returns its descriptor (-1 with errno set when it cannot); `name` receives its path. The
// file is locked for as long as a descriptor of it is open, so that SweepHostTemporaries
// tells it from the leftover of a run that died.
int MakeHostTemporary(const std::filesystem::path& folder, std::string& name);

// Removes the temporaries in `folder` that runs which died left behind: the files named
// with kHostTemporaryPrefix that no running program holds locked.
void SweepHostTemporaries(const std::filesystem::path& folder);
// The same for the plain files of `folder` whose names `matches` takes.
void SweepUnlockedFiles(const std::filesystem::path& folder, const std::function<bool(std::string_view name)>& matches);

// A host file that lands whole, so that no reader ever sees part of it. Its bytes go to a
// temporary file made by MakeHostTemporary in the target's folder; only Commit flushes it
// to the disk, renames it over the target and flushes the folder. Until then the target is
// as it was, and a writer destroyed without a commit removes its temporary. A replaced file
// keeps its permissions (and its owner, where this process may give it); a file its owner
// may not write is never replaced (EACCES, for root too). The target path is replaced as
// it stands: a link there is replaced, never written through.
class HostFileWriter {
 public:
  explicit HostFileWriter(std::filesystem::path target);
  // The same with the temporary named kHostTemporaryPrefix + `temporary_name` rather than at
  // random: it fails with EEXIST while another writer has that name, which reserves the
  // target's name for a writer among several that pick names alike (the print spool's jobs).
  HostFileWriter(std::filesystem::path target, std::string_view temporary_name);
  ~HostFileWriter();
  HostFileWriter(const HostFileWriter&) = delete;
  HostFileWriter& operator=(const HostFileWriter&) = delete;

  // 0 while every step has worked, else the errno of the first that failed.
  int error() const { return error_; }
  // The temporary file as a stream, for writers that take one; null when it could not be made.
  // A writer that writes its descriptor itself (fileno) never mixes that with the stream.
  std::FILE* file() const { return file_; }
  const std::filesystem::path& target() const { return target_; }
  // False once any step has failed.
  bool Write(std::span<const uint8_t> bytes);
  // Puts what was written on the disk ahead of Commit, which then has little left to do: for
  // a writer that may do the slow part where it does not keep anyone waiting. 0 or errno.
  int Flush();
  // Puts the file in place. Returns 0, or the errno that stopped it (the target is then as
  // it was and the temporary is gone). A writer commits once.
  int Commit();

 private:
  void Open(std::string_view temporary_name);
  void Discard();

  std::filesystem::path target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  int error_ = 0;
  bool replacing_ = false;
  unsigned mode_ = 0644;
  unsigned owner_ = 0;
  unsigned group_ = 0;
};

// The whole file at once, through a HostFileWriter. Returns 0 or the errno of the failure.
int WriteHostFile(const std::filesystem::path& target, std::span<const uint8_t> bytes);
// Flushes a folder's entries to the disk, so that a rename in it survives a power cut.
void FlushHostFolder(const std::filesystem::path& folder);

}  // namespace korvidex
