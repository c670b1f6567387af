/*
 * Copies a file about to be replaced into a folder of dated versions, lists those versions and
 * deletes the oldest ones beyond the limits. There is no index: a version's time and order are
 * read back from its file name, so VersionName, SequenceOf and VersionTimeOf must agree on its
 * form. Listing and pruning both go through VersionsIn, which scans the folder afresh each time.
 * KeepFileVersion deletes no versions itself, so the limits hold only after
 * DropVersionsBeyondLimits has run.
 */
#include "platform/versions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <optional>
#include <system_error>
#include <tuple>

#include "platform/host_file.h"

namespace korvidex {
namespace {

namespace fs = std::filesystem;

// "2027-01-02T06-10-05.123Z": 24 characters, then "-N" for the N-th version of one millisecond.
constexpr size_t kTimeChars = 24;

// The whole text must be a number that fits an int: "12x", an empty text and an overflow all give
// nullopt.
std::optional<int> Digits(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The number after the time: 1 for the first version of its millisecond, 0 for no version.
int SequenceOf(std::string_view name) {
  if (name.size() == kTimeChars) return 1;
  if (name.size() < kTimeChars + 2 || name[kTimeChars] != '-') return 0;
  const std::optional<int> number = Digits(name.substr(kTimeChars + 1));
  // "-1" is refused, since the first version of a millisecond has no suffix and numbering starts
  // at "-2".
  return number && *number >= 2 ? *number : 0;
}

struct Found {
  fs::path path;
  uint64_t ms;
  int sequence;
  uint64_t bytes;
};

// Compares numbers, not names: within one millisecond "-10" counts as newer than "-9", which text
// order would reverse.
bool NewerFirst(const Found& a, const Found& b) { return std::tie(a.ms, a.sequence) > std::tie(b.ms, b.sequence); }

std::vector<Found> VersionsIn(const fs::path& folder) {
  std::vector<Found> found;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return found;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    const uint64_t ms = VersionTimeOf(name);
    if (ms == 0) continue;
    // symlink_status does not follow links, so a link with a version's name is left out, as a
    // folder is.
    const fs::file_status status = it->symlink_status(error);
    if (error || !fs::is_regular_file(status)) continue;
    const uintmax_t bytes = it->file_size(error);
    if (error) continue;
    found.push_back({it->path(), ms, SequenceOf(name), static_cast<uint64_t>(bytes)});
  }
  std::sort(found.begin(), found.end(), NewerFirst);
  return found;
}

// Copies the open file `from` into the writer. Returns 0 or errno.
int CopyInto(int from, HostFileWriter& writer) {
  uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(from, chunk, sizeof chunk);
    if (got < 0) {
      // A signal interrupted the read before it gave any bytes, so it is simply tried again.
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    if (!writer.Write(std::span<const uint8_t>(chunk, static_cast<size_t>(got)))) return writer.error();
  }
}

}  // namespace

fs::path VersionsFolder(const fs::path& data_dir) { return data_dir / "VERSIONS"; }

fs::path FileVersionsFolder(const fs::path& versions, char drive, std::string_view name) {
  return versions / std::string(1, drive) / std::string(name);
}

std::string VersionName(uint64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H-%M-%S", &utc);
  // The zero padding keeps the name at kTimeChars: 1798870205123 ms gives
  // "2027-01-02T06-10-05.123Z", and 7 ms past a second ends in ".007Z".
  std::snprintf(text + length, sizeof text - length, ".%03uZ", static_cast<unsigned>(ms % 1000));
  return text;
}

uint64_t VersionTimeOf(std::string_view name) {
  if (name.size() < kTimeChars || SequenceOf(name) == 0) return 0;
  // Every field at its place, so that nothing but a version's name reads as one.
  constexpr std::string_view kShape = "dddd-dd-ddTdd-dd-dd.dddZ";
  for (size_t k = 0; k < kTimeChars; ++k) {
    const bool digit = name[k] >= '0' && name[k] <= '9';
    if (kShape[k] == 'd' ? !digit : name[k] != kShape[k]) return 0;
  }
  // Dereferencing is sound only because the loop above has found a digit at every place read here.
  const auto field = [&name](size_t at, size_t length) { return *Digits(name.substr(at, length)); };
  std::tm utc{};
  // std::tm counts years from 1900 and months from 0, so 2027-01 becomes 127 and 0.
  utc.tm_year = field(0, 4) - 1900;
  utc.tm_mon = field(5, 2) - 1;
  utc.tm_mday = field(8, 2);
  utc.tm_hour = field(11, 2);
  utc.tm_min = field(14, 2);
  utc.tm_sec = field(17, 2);
  // timegm reads the fields as UTC, matching gmtime_r in VersionName; mktime would shift them by
  // the local time zone.
  const std::time_t seconds = timegm(&utc);
  if (seconds <= 0) return 0;
  return static_cast<uint64_t>(seconds) * 1000 + static_cast<uint64_t>(field(20, 3));
}

std::vector<FileVersion> ListFileVersions(const fs::path& folder) {
  std::vector<FileVersion> versions;
  for (const Found& found : VersionsIn(folder)) versions.push_back({found.path, found.ms, found.bytes});
  return versions;
}

KeptVersion KeepFileVersion(const fs::path& folder, const fs::path& current, uint64_t now_ms) {
  KeptVersion kept;
  // The checks and the copy all use this one descriptor, so they concern the same file even if the
  // name is given to another meanwhile. O_NOFOLLOW makes the open fail when `current` is itself a
  // link.
  const int fd = ::open(current.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    kept.error = errno;
    return kept;
  }
  struct stat file{};
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
    kept.error = S_ISREG(file.st_mode) ? errno : EINVAL;
    ::close(fd);
    return kept;
  }
  // A file larger than all versions together may have is not kept: it would push out every
  // other version and still not fit.
  if (static_cast<uint64_t>(file.st_size) > kVersionsBytes) {
    ::close(fd);
    // `error` stays 0 and `path` empty here, so a caller has to look at `too_large` to tell this
    // case.
    kept.too_large = true;
    return kept;
  }
  std::error_code failure;
  fs::create_directories(folder, failure);
  if (failure) {
    ::close(fd);
    kept.error = failure.value();
    return kept;
  }
  // A second save within the same millisecond gets the next number.
  const std::string name = VersionName(now_ms);
  fs::path path = folder / name;
  // If the plain name is taken, "-2" is tried, then "-3", the same suffixes SequenceOf reads.
  for (int sequence = 2; fs::exists(path, failure) && sequence < 1000; ++sequence) {
    path = folder / (name + "-" + std::to_string(sequence));
  }
  HostFileWriter writer(path);
  int error = writer.error();
  if (error == 0) error = CopyInto(fd, writer);
  ::close(fd);
  // Commit is reached only when every byte was copied, and `path` is set only after it succeeds.
  if (error == 0) error = writer.Commit();
  if (error != 0) {
    kept.error = error;
    return kept;
  }
  kept.path = path;
  return kept;
}

void DropVersionsBeyondLimits(const fs::path& versions, const fs::path& folder, VersionLimits limits) {
  std::error_code ignored;
  const std::vector<Found> of_file = VersionsIn(folder);
  // The list is newest first, so everything from index `per_file` on is surplus. These go before
  // the scan below, which then leaves them out of the total.
  for (size_t k = static_cast<size_t>(limits.per_file); k < of_file.size(); ++k) fs::remove(of_file[k].path, ignored);

  // VERSIONS/<drive>/<file>/<version>: every version of every file, oldest dropped first.
  std::vector<Found> all;
  uint64_t total = 0;
  fs::directory_iterator drives(versions, ignored);
  for (; !ignored && drives != fs::directory_iterator(); drives.increment(ignored)) {
    // Separate from `ignored`, so that an entry that cannot be opened as a folder is passed over
    // without ending the loop over the drives.
    std::error_code inner;
    fs::directory_iterator files(drives->path(), inner);
    for (; !inner && files != fs::directory_iterator(); files.increment(inner)) {
      for (Found& found : VersionsIn(files->path())) {
        total += found.bytes;
        all.push_back(std::move(found));
      }
    }
  }
  if (total <= limits.bytes) return;
  std::sort(all.begin(), all.end(), NewerFirst);
  // The oldest version is at the back. With a limit of 64 and sizes 30, 20 and 25 from newest to
  // oldest, the total of 75 drops to 50 after one removal and the loop stops.
  while (total > limits.bytes && !all.empty()) {
    std::error_code removed;
    fs::remove(all.back().path, removed);
    total -= all.back().bytes;
    all.pop_back();
  }
}

}  // namespace korvidex
