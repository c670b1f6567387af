#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

}  // namespace korvidex
