#include "platform/host_file.h"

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

}  // namespace korvidex
