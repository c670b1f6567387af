// The whole program as a user starts it: `korvidex --headless` as a process of its own, from
// exec to exit through the start-up questions to the editor screen, beside the cheapest
// process there is, `true`. The difference is what loading the program and its libraries
// and starting it up cost.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace korvidex {
namespace {

namespace fs = std::filesystem;

// Starts `argv` (looked up on PATH), with nothing on its standard streams, and waits for it.
// True when it exited with status 0.
bool RunProcess(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ReferenceTrueProcess(benchmark::State& state) {
  for (auto _ : state) {
    if (!RunProcess({"true"})) {
      state.SkipWithError("true did not run");
      return;
    }
  }
}
BENCHMARK(BM_ReferenceTrueProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// A folder of its own under the temporary folder, removed after.
class Scratch {
 public:
  Scratch() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("korvidex-bench-process-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void BM_HeadlessProcessToEditorScreen(benchmark::State& state) {
  const Scratch scratch;
  const fs::path keys = scratch.path() / "start.keys";
  std::ofstream(keys) << "Enter Enter Enter Enter Enter\n";
  const fs::path screen = scratch.path() / "screen.pgm";
  const std::vector<std::string> argv = {KORVIDEX_BINARY_DIR "/korvidex", "--headless", "--keys", keys.string(),
                                         "--data", (scratch.path() / "data").string()};
  // The first run makes the data folder, and shows that the run reaches the editor screen:
  // the 320 x 200 screen, where the title screen is 640 wide.
  std::vector<std::string> first = argv;
  first.insert(first.end(), {"--screenshot", screen.string()});
  std::string header;
  if (RunProcess(first)) std::getline(std::ifstream(screen, std::ios::binary) >> header >> std::ws, header);
  if (header != "320 200") {
    state.SkipWithError("the headless program did not reach the editor screen");
    return;
  }
  for (auto _ : state) {
    if (!RunProcess(argv)) {
      state.SkipWithError("the headless program failed");
      return;
    }
  }
}
BENCHMARK(BM_HeadlessProcessToEditorScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace korvidex
