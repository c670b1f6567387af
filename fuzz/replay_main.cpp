// Replays saved inputs through a fuzz target without libFuzzer, so that its seeds and every
// input that once broke it stay checked by the ordinary test suite, with any compiler:
//
//   replay_NAME FOLDER|FILE...
//
// Each file (a folder's files in name order) is handed once to LLVMFuzzerTestOneInput. A
// broken property aborts, as it does under the fuzzer; a missing folder or an unreadable
// file fails the run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

bool Replay(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
    return false;
  }
  // An empty input is handed over as a valid pointer with size 0, as libFuzzer does.
  static const uint8_t kNothing = 0;
  LLVMFuzzerTestOneInput(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER|FILE...\n", argv[0]);
    return 2;
  }
  int replayed = 0;
  for (int i = 1; i < argc; ++i) {
    const fs::path place = argv[i];
    std::error_code failure;
    std::vector<fs::path> files;
    if (fs::is_directory(place, failure)) {
      for (const fs::directory_entry& entry : fs::directory_iterator(place, failure)) {
        if (entry.is_regular_file(failure)) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
    } else if (fs::is_regular_file(place, failure)) {
      files.push_back(place);
    } else {
      std::fprintf(stderr, "replay: no folder or file %s\n", place.c_str());
      return 1;
    }
    for (const fs::path& file : files) {
      if (!Replay(file)) return 1;
      ++replayed;
    }
  }
  std::printf("replay: %d inputs, no property broken\n", replayed);
  return replayed > 0 ? 0 : 1;
}
