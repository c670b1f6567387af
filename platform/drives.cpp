#include "platform/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "core/ascii.h"
#include "core/dos_error.h"
#include "platform/host_file.h"
#include "platform/versions.h"

namespace korvidex {

namespace {

namespace fs = std::filesystem;

constexpr size_t kBaseChars = 8;
constexpr size_t kExtensionChars = 3;

std::string UpperText(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper) ch = AsciiUpper(ch);
  return upper;
}

// Characters DOS allows in a file name besides letters and digits. Bytes above 127 are
// refused too: they would reach the host as names outside any one character set.
bool IsNameCharacter(char ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(ch) != std::string_view::npos;
}

bool IsDeviceName(std::string_view base) {
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CLOCK$"}) {
    if (EqualsIgnoringCase(base, device)) return true;
  }
  return base.size() == 4 && (StartsWithIgnoringCase(base, "COM") || StartsWithIgnoringCase(base, "LPT")) && base[3] >= '1' &&
         base[3] <= '9';
}

// A name split at its dot. Both fields are checked for length only by the callers.
struct NameFields {
  std::string_view base;
  std::string_view extension;
  bool valid;
};

NameFields SplitFields(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {name, {}, true};
  const std::string_view extension = name.substr(dot + 1);
  return {name.substr(0, dot), extension, extension.find('.') == std::string_view::npos};
}

// The host spelling of a valid name: upper case, no trailing dot.
std::string CanonicalName(std::string_view name) {
  const NameFields fields = SplitFields(name);
  std::string canonical = UpperText(fields.base);
  if (!fields.extension.empty()) canonical += "." + UpperText(fields.extension);
  return canonical;
}

int DriveIndex(char letter) {
  const char upper = AsciiUpper(letter);
  return upper >= 'A' && upper <= 'D' ? upper - 'A' : -1;
}

// Host failures in the program's codes. Reads and writes differ for permissions: a file
// that may not be read is an access error, a folder that may not be written is a
// write-protected disk.
enum class Access : uint8_t { Read, Write };

int CodeForErrno(int error, Access access) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return dos_code::kFileNotFound;
    case EACCES:
    case EPERM:
      return access == Access::Write ? dos_code::kWriteProtected : dos_code::kPathAccessError;
    case EROFS:
      return dos_code::kWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos_code::kDiskFull;
    case EMFILE:
    case ENFILE:
      return dos_code::kTooManyFiles;
    case EIO:
      return dos_code::kDeviceIoError;
    default:
      return dos_code::kPathAccessError;
  }
}

[[noreturn]] void Fail(int code) { throw DosError{code}; }

// An 8.3 field as DOS matches it: padded with blanks, "*" filling the rest with "?".
std::string ExpandField(std::string_view field, size_t width) {
  std::string expanded;
  for (const char ch : field) {
    if (expanded.size() == width) break;
    if (ch == '*') {
      expanded.resize(width, '?');
      break;
    }
    expanded += AsciiUpper(ch);
  }
  expanded.resize(width, ' ');
  return expanded;
}

bool FieldMatches(std::string_view pattern, std::string_view name) {
  for (size_t k = 0; k < pattern.size(); ++k) {
    if (pattern[k] != '?' && pattern[k] != name[k]) return false;
  }
  return true;
}

bool IsValidPattern(std::string_view pattern) {
  const NameFields fields = SplitFields(pattern);
  if (!fields.valid || fields.base.empty()) return false;
  const auto field_ok = [](std::string_view field, size_t width) {
    const size_t star = field.find('*');
    // Characters after a "*" are never looked at; DOS allows them, so do we, up to the width.
    if (star == std::string_view::npos ? field.size() > width : star > width) return false;
    return std::all_of(field.begin(), field.end(), [](char ch) { return ch == '?' || ch == '*' || IsNameCharacter(ch); });
  };
  return field_ok(fields.base, kBaseChars) && field_ok(fields.extension, kExtensionChars);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Close(); }
  int get() const { return fd_; }
  // Returns the errno of a failed close, 0 when it closed cleanly.
  int Close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Writes all bytes, retrying short writes. Returns 0 or the errno of the failure.
int WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(written);
  }
  return 0;
}

}  // namespace

std::string CanonicalDosName(std::string_view valid_name) { return CanonicalName(valid_name); }
bool IsDosNameCharacter(char ch) { return IsNameCharacter(ch); }

bool IsValidDosName(std::string_view name) {
  const NameFields fields = SplitFields(name);
  if (!fields.valid) return false;
  if (fields.base.empty() || fields.base.size() > kBaseChars || fields.extension.size() > kExtensionChars) return false;
  if (!std::all_of(fields.base.begin(), fields.base.end(), IsNameCharacter)) return false;
  if (!std::all_of(fields.extension.begin(), fields.extension.end(), IsNameCharacter)) return false;
  return !IsDeviceName(fields.base);
}

DosPath SplitDrive(std::string_view dos_name) {
  if (dos_name.size() < 2 || dos_name[1] != ':') return {'A', dos_name};
  const char upper = AsciiUpper(dos_name[0]);
  if (upper < 'A' || upper > 'Z') Fail(dos_code::kBadFileName);
  if (DriveIndex(upper) < 0) Fail(dos_code::kDiskNotReady);
  return {upper, dos_name.substr(2)};
}

void Drives::Map(char letter, std::filesystem::path folder) {
  const int index = DriveIndex(letter);
  if (index < 0) return;
  folders_[static_cast<size_t>(index)] = std::move(folder);
  listings_[static_cast<size_t>(index)] = FolderListing{};
}

bool Drives::IsMapped(char letter) const { return !Folder(letter).empty(); }

const std::filesystem::path& Drives::Folder(char letter) const {
  static const std::filesystem::path kNone;
  const int index = DriveIndex(letter);
  return index < 0 ? kNone : folders_[static_cast<size_t>(index)];
}

bool ListingStillCurrent(const FolderStamp& listed, int64_t read_at_ns, const FolderStamp& now) {
  if (listed != now) return false;
  constexpr int64_t kSecondNs = 1'000'000'000;
  const bool whole_seconds = now.modified_ns % kSecondNs == 0 && now.changed_ns % kSecondNs == 0;
  const int64_t last_change_ns = std::max(now.modified_ns, now.changed_ns);
  return read_at_ns - last_change_ns >= (whole_seconds ? kWholeSecondSettleNs : kFineSettleNs);
}

namespace {

int64_t Nanoseconds(const struct timespec& time) { return int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec; }

int64_t NowNs() {
  struct timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

// The name and extension of a valid name, upper case and padded, as patterns match them.
std::array<char, kBaseChars + kExtensionChars> PaddedFields(std::string_view name) {
  std::array<char, kBaseChars + kExtensionChars> padded;
  padded.fill(' ');
  const NameFields fields = SplitFields(name);
  std::transform(fields.base.begin(), fields.base.end(), padded.begin(), AsciiUpper);
  std::transform(fields.extension.begin(), fields.extension.end(), padded.begin() + kBaseChars, AsciiUpper);
  return padded;
}

// The stamp of an existing folder; nothing for a path that is missing or no folder.
std::optional<FolderStamp> StampOf(const fs::path& folder) {
  struct stat status{};
  if (folder.empty() || ::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  return FolderStamp{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                     Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)};
}

}  // namespace

bool FolderHasSettled(const std::filesystem::path& folder) {
  const int64_t now_ns = NowNs();
  const std::optional<FolderStamp> stamp = StampOf(folder);
  return stamp && ListingStillCurrent(*stamp, now_ns, *stamp);
}

FolderStamp Drives::ReadyStamp(char letter) const {
  const std::optional<FolderStamp> stamp = StampOf(Folder(letter));
  if (!stamp) Fail(dos_code::kDiskNotReady);
  return *stamp;
}

void Drives::ForgetListing(char letter) const {
  const int index = DriveIndex(letter);
  if (index >= 0) listings_[static_cast<size_t>(index)].read = false;
}

// Entries the program can see: regular files and folders whose names are 8.3 names.
// Symbolic links are left out so that no name leads outside the drive folder.
Drives::FolderListing& Drives::CurrentListing(char letter, const FolderStamp& stamp) const {
  FolderListing& listing = listings_[static_cast<size_t>(DriveIndex(letter))];
  if (listing.read && ListingStillCurrent(listing.stamp, listing.read_at_ns, stamp)) return listing;

  // The clock is read before the folder's stamp: a change after that stamp was taken then
  // either shows in the entries read below or makes the folder's times differ next time.
  const int64_t read_at_ns = NowNs();
  const FolderStamp read_stamp = ReadyStamp(letter);
  listing.read = false;
  listing.entries.clear();
  listing.indexed = false;
  listing.by_name.clear();
  DIR* folder = ::opendir(Folder(letter).c_str());
  if (folder == nullptr) Fail(dos_code::kDiskNotReady);
  struct CloseFolder {
    DIR* folder;
    ~CloseFolder() { ::closedir(folder); }
  } close_folder{folder};
  for (;;) {
    errno = 0;
    const struct dirent* entry = ::readdir(folder);
    if (entry == nullptr) {
      if (errno != 0) Fail(dos_code::kDiskNotReady);
      break;
    }
    const std::string_view host_name = entry->d_name;
    if (!IsValidDosName(host_name) || host_name.back() == '.') continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat status{};
      if (::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISREG(status.st_mode) ? DT_REG : S_ISDIR(status.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    if (type != DT_REG && type != DT_DIR) continue;
    FolderEntry& added = listing.entries.emplace_back();
    std::copy(host_name.begin(), host_name.end(), added.name_characters.begin());
    added.name_length = static_cast<uint8_t>(host_name.size());
    added.is_directory = type == DT_DIR;
    added.fields = PaddedFields(host_name);
  }

  listing.read = true;
  listing.stamp = read_stamp;
  listing.read_at_ns = read_at_ns;
  return listing;
}

Drives::Resolved Drives::ResolveName(std::string_view dos_name) const {
  const DosPath split = SplitDrive(dos_name);
  if (!IsValidDosName(split.name)) Fail(dos_code::kBadFileName);
  const FolderStamp stamp = ReadyStamp(split.drive);
  fs::path path = Folder(split.drive) / CanonicalName(split.name);
  // Of several spellings that differ only in case, the upper-case one wins, so a file of
  // exactly that name is found without the listing.
  struct stat status{};
  if (::lstat(path.c_str(), &status) == 0 && (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))) {
    return {std::move(path), true, S_ISDIR(status.st_mode)};
  }
  // Otherwise the first other spelling in sorted order.
  FolderListing& listing = CurrentListing(split.drive, stamp);
  if (!listing.indexed) {
    listing.by_name.reserve(listing.entries.size());
    for (size_t k = 0; k < listing.entries.size(); ++k) {
      const std::string_view host_name = listing.entries[k].host_name();
      const auto [found, inserted] = listing.by_name.try_emplace(UpperText(host_name), k);
      if (!inserted && host_name < listing.entries[found->second].host_name()) found->second = k;
    }
    listing.indexed = true;
  }
  if (const auto found = listing.by_name.find(path.filename().string()); found != listing.by_name.end()) {
    const FolderEntry& entry = listing.entries[found->second];
    return {path.parent_path() / entry.host_name(), true, entry.is_directory};
  }
  return {std::move(path), false, false};
}

std::filesystem::path Drives::Resolve(std::string_view dos_name) const { return ResolveName(dos_name).path; }

std::vector<uint8_t> Drives::ReadFile(std::string_view dos_name, size_t max_bytes) const {
  const Resolved file = ResolveName(dos_name);
  if (faults.fail_reads_with != 0) Fail(faults.fail_reads_with);
  if (!file.exists) Fail(dos_code::kFileNotFound);
  if (file.is_directory) Fail(dos_code::kPathAccessError);
  FileDescriptor fd(::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) Fail(CodeForErrno(errno, Access::Read));
  // Read straight into the result, sized by the file's length and one byte more, so that a
  // file that keeps its length is read without growing the buffer to find its end.
  struct stat status{};
  const size_t length = ::fstat(fd.get(), &status) == 0 && status.st_size > 0 ? static_cast<size_t>(status.st_size) : 0;
  constexpr size_t kLeastBuffer = 1 << 14;
  std::vector<uint8_t> bytes(std::min(max_bytes, std::max(length + 1, kLeastBuffer)));
  size_t used = 0;
  while (used < max_bytes) {
    if (used == bytes.size()) bytes.resize(std::min(max_bytes, 2 * bytes.size()));
    const ssize_t got = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(CodeForErrno(errno, Access::Read));
    }
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  bytes.resize(used);
  return bytes;
}

namespace {

// Copies everything `from` holds, from its start, to the start of `to`. Returns 0 or errno.
int CopyAll(int from, int to) {
  if (::lseek(from, 0, SEEK_SET) < 0 || ::lseek(to, 0, SEEK_SET) < 0) return errno;
  uint8_t chunk[1 << 14];
  for (;;) {
    const ssize_t got = ::read(from, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    if (const int error = WriteAll(to, std::span<const uint8_t>(chunk, static_cast<size_t>(got))); error != 0) return error;
  }
}

// Puts `bytes` (or, with a fault injected, half of them) at the start of `fd` and cuts the
// file there. Returns 0 or errno.
int Overwrite(int fd, std::span<const uint8_t> bytes) {
  if (::lseek(fd, 0, SEEK_SET) < 0) return errno;
  if (const int error = WriteAll(fd, bytes); error != 0) return error;
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return errno;
  return ::fsync(fd) == 0 ? 0 : errno;
}

// A file with more hard links is written where it is, so that every link sees the new bytes.
// Its old bytes go first to a temporary copy: a write that fails part-way puts them back.
void WriteInPlace(const fs::path& path, std::span<const uint8_t> bytes, int injected) {
  FileDescriptor target(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
  if (target.get() < 0) Fail(CodeForErrno(errno, Access::Write));
  std::string backup_name;
  FileDescriptor backup(MakeHostTemporary(path.parent_path(), backup_name));
  if (backup.get() < 0) Fail(CodeForErrno(errno, Access::Write));
  int error = CopyAll(target.get(), backup.get());
  if (error == 0 && ::fsync(backup.get()) != 0) error = errno;
  if (error != 0) {
    backup.Close();
    ::unlink(backup_name.c_str());
    Fail(CodeForErrno(error, Access::Write));
  }
  error = Overwrite(target.get(), injected != 0 ? bytes.first(bytes.size() / 2) : bytes);
  if (error == 0 && injected == 0) {
    backup.Close();
    ::unlink(backup_name.c_str());
    return;
  }
  const off_t old_size = ::lseek(backup.get(), 0, SEEK_END);
  const bool restored = old_size >= 0 && CopyAll(backup.get(), target.get()) == 0 &&
                        ::ftruncate(target.get(), old_size) == 0 && ::fsync(target.get()) == 0;
  backup.Close();
  // Should the old bytes not go back, their copy stays: it is all that is left of them.
  if (restored) ::unlink(backup_name.c_str());
  Fail(injected != 0 ? injected : CodeForErrno(error, Access::Write));
}

}  // namespace

void Drives::WriteFile(std::string_view dos_name, std::span<const uint8_t> bytes) const {
  last_write_ = DriveWrite{last_write_.number + 1, 'A', {}, 0};
  try {
    const DosPath split = SplitDrive(dos_name);
    last_write_.drive = split.drive;
    if (IsValidDosName(split.name)) last_write_.host_path = Folder(split.drive);
    const Resolved file = ResolveName(dos_name);
    last_write_.host_path = file.path;
    const fs::path kept =
        file.exists && !file.is_directory ? KeepVersion(split.drive, split.name, file.path) : fs::path();
    // Whatever the write leaves in the folder, the next lookup reads it again.
    ForgetListing(split.drive);
    try {
      WriteResolved(file.path, file.is_directory, bytes);
    } catch (const DosError&) {
      // The file was not replaced: its version would only repeat it.
      std::error_code ignored;
      if (!kept.empty()) fs::remove(kept, ignored);
      last_write_.version = DriveWrite::Version::None;
      throw;
    }
    if (!kept.empty()) DropVersionsBeyondLimits(versions_, kept.parent_path());
  } catch (const DosError& failure) {
    last_write_.code = failure.code;
    throw;
  }
}

std::filesystem::path Drives::KeepVersion(char drive, std::string_view dos_name, const std::filesystem::path& path) const {
  if (versions_.empty()) return {};
  const fs::path folder = FileVersionsFolder(versions_, drive, CanonicalName(dos_name));
  int code = faults.fail_versions_with;
  KeptVersion kept;
  if (code == 0) {
    kept = KeepFileVersion(folder, path, static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                   std::chrono::system_clock::now().time_since_epoch())
                                                                   .count()));
    if (kept.too_large) {
      last_write_.version = DriveWrite::Version::TooLarge;
      return {};
    }
    if (kept.error != 0) code = CodeForErrno(kept.error, Access::Write);
  }
  if (code != 0) {
    last_write_.version = DriveWrite::Version::NotKept;
    last_write_.version_code = code;
    return {};
  }
  last_write_.version = DriveWrite::Version::Kept;
  return kept.path;
}

void Drives::WriteResolved(const std::filesystem::path& path, bool is_directory, std::span<const uint8_t> bytes) const {
  if (is_directory) Fail(dos_code::kPathAccessError);
  const int injected = faults.fail_writes_with;

  struct stat old_file{};
  const bool replacing = ::lstat(path.c_str(), &old_file) == 0;
  if (replacing && (old_file.st_mode & S_IWUSR) == 0) Fail(dos_code::kWriteProtected);
  if (replacing && old_file.st_nlink > 1) return WriteInPlace(path, bytes, injected);

  HostFileWriter writer(path);
  // An injected fault breaks the write half-way, after the temporary file was started; the
  // writer then removes it and the old file stays.
  writer.Write(injected != 0 ? bytes.first(bytes.size() / 2) : bytes);
  if (injected != 0) Fail(injected);
  if (const int error = writer.error() != 0 ? writer.error() : writer.Commit(); error != 0) {
    Fail(CodeForErrno(error, Access::Write));
  }
}

bool Drives::CopyToNewFile(std::string_view from, std::string_view to) const {
  const Resolved source = ResolveName(from);
  const Resolved target = ResolveName(to);
  if (faults.fail_reads_with != 0) Fail(faults.fail_reads_with);
  if (!source.exists) Fail(dos_code::kFileNotFound);
  if (source.is_directory) Fail(dos_code::kPathAccessError);
  if (target.exists) return false;
  if (faults.fail_writes_with != 0) Fail(faults.fail_writes_with);
  ForgetListing(SplitDrive(to).drive);
  FileDescriptor in(::open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (in.get() < 0) Fail(CodeForErrno(errno, Access::Read));
  // O_EXCL: a file of that name that appeared meanwhile is not overwritten either.
  FileDescriptor out(::open(target.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (out.get() < 0) {
    if (errno == EEXIST) return false;
    Fail(CodeForErrno(errno, Access::Write));
  }
  int error = CopyAll(in.get(), out.get());
  if (error == 0 && ::fsync(out.get()) != 0) error = errno;
  const int close_error = out.Close();
  if (error == 0) error = close_error;
  if (error != 0) {
    ::unlink(target.path.c_str());
    Fail(CodeForErrno(error, Access::Write));
  }
  return true;
}

void Drives::WriteTextFile(std::string_view dos_name, std::string_view text) const {
  WriteFile(dos_name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<DirectoryEntry> Drives::List(char letter, std::string_view pattern) const {
  if (DriveIndex(letter) < 0) Fail(dos_code::kDiskNotReady);
  if (pattern.empty()) pattern = "*.*";
  if (!IsValidPattern(pattern)) Fail(dos_code::kBadFileName);
  const FolderStamp stamp = ReadyStamp(letter);
  if (faults.fail_reads_with != 0) Fail(faults.fail_reads_with);

  const NameFields pattern_fields = SplitFields(pattern);
  const std::string wanted = ExpandField(pattern_fields.base, kBaseChars) + ExpandField(pattern_fields.extension, kExtensionChars);
  std::vector<const FolderEntry*> matching;
  for (const FolderEntry& entry : CurrentListing(letter, stamp).entries) {
    if (FieldMatches(wanted, entry.padded_fields())) matching.push_back(&entry);
  }
  // By name and extension; spellings that differ only in case follow their host names.
  std::sort(matching.begin(), matching.end(), [](const FolderEntry* a, const FolderEntry* b) {
    return a->fields != b->fields ? a->fields < b->fields : a->host_name() < b->host_name();
  });
  std::vector<DirectoryEntry> listed;
  listed.reserve(matching.size());
  for (const FolderEntry* entry : matching) {
    const NameFields fields = SplitFields(entry->host_name());
    listed.push_back({UpperText(fields.base), UpperText(fields.extension), entry->is_directory});
  }
  return listed;
}

uint64_t Drives::FreeBytes(char letter) const {
  ReadyStamp(letter);
  const fs::path& folder = Folder(letter);
  if (faults.free_bytes) return *faults.free_bytes;
  std::error_code error;
  const fs::space_info space = fs::space(folder, error);
  if (error) Fail(dos_code::kDiskNotReady);
  return space.available;
}

}  // namespace korvidex
