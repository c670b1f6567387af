#pragma once

// What the fuzzers share: a check that stops the run with a message (the fuzzer then saves
// the input that broke it), and one temporary drive folder per fuzzer process.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/drives.h"

namespace korvidex::fuzz {

// A property every input must keep. A broken one aborts, which libFuzzer reports as a crash.
inline void Expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

// Drive A on a fresh folder under the system's temporary folder, made on first use and
// removed when the process ends normally.
class FuzzDrive {
 public:
  static FuzzDrive& Get() {
    static FuzzDrive drive;
    return drive;
  }
  Drives& drives() { return drives_; }
  const std::filesystem::path& folder() const { return folder_; }

  FuzzDrive(const FuzzDrive&) = delete;
  FuzzDrive& operator=(const FuzzDrive&) = delete;

 private:
  FuzzDrive() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvidex-fuzz-XXXXXX").string();
    Expect(::mkdtemp(pattern.data()) != nullptr, "a temporary drive folder can be made");
    folder_ = pattern;
    drives_.Map('A', folder_);
  }
  ~FuzzDrive() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path folder_;
  Drives drives_;
};

}  // namespace korvidex::fuzz
