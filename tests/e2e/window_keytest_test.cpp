// The key test in a real window: an X server of its own (Xvfb), real X key events (xte), and
// the key texts and shift states the program reports on standard output.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/keytest.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return std::nullopt;
}

// A child process that is always ended and reaped, however the test leaves.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Stop(); }

  // Starts argv[0] (looked up on PATH) with `env`; its standard output goes to `stdout_fd`
  // (or /dev/null when -1); `Noise::Drop` sends its standard error there too. Descriptors
  // not marked close-on-exec stay open in it.
  enum class Noise { Keep, Drop };
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdout_fd = -1,
             Noise noise = Noise::Keep) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdout_fd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    if (noise == Noise::Drop) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args, vars;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);
    const int failed = posix_spawnp(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), vars.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) pid_ = -1;
    return pid_ > 0;
  }

  // The exit status once the child has ended within `timeout`, else nothing.
  std::optional<int> Wait(Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (Clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    return true;
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!Wait(2s)) {
      kill(pid_, SIGKILL);
      Wait(2s);
    }
  }

 private:
  pid_t pid_ = -1;
};

struct Pipe {
  int read_fd = -1, write_fd = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) read_fd = fds[0], write_fd = fds[1];
  }
  ~Pipe() {
    CloseWrite();
    if (read_fd >= 0) close(read_fd);
  }
  void CloseWrite() {
    if (write_fd >= 0) close(write_fd);
    write_fd = -1;
  }
};

// Reads from `fd` until end of file or `deadline`; false on timeout.
bool ReadAll(int fd, std::string& out, Clock::time_point deadline) {
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

// Runs a helper command to its end (bounded) and gives its standard output.
std::optional<std::string> RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  Pipe out;
  Child child;
  if (!child.Start(argv, env, out.write_fd, Child::Noise::Drop)) return std::nullopt;
  out.CloseWrite();
  std::string text;
  if (!ReadAll(out.read_fd, text, Clock::now() + 10s)) return std::nullopt;
  const std::optional<int> status = child.Wait(5s);
  if (!status) return std::nullopt;
  return text;
}

std::vector<std::string> KeyLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    if (line.rfind("key ", 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "korvidex-window-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(KeyTest, ListsEachKeyNewestAtTheBottomAndEndsOnlyOnTwoEscInARow) {
  TestMachine t;
  t.Keys("RShift+KP6 Esc x Alt+1 Esc Esc a");
  testing::internal::CaptureStdout();
  RunKeyTest(t.machine, true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "key 54 shift 1\nkey 27 shift 0\nkey 120 shift 0\nkey 0 120 shift 8\nkey 27 shift 0\nkey 27 shift 0\n");
  EXPECT_FALSE(t.host.ScriptFinished());  // the "a" after the second Esc was never read
  const struct {
    int row;
    const char* text;
  } rows[] = {
      {19, ""},
      {20, " 54        '6'     00000001    1   RShift"},
      {21, " 27        ^[      00000000    0"},
      {22, " 120       'x'     00000000    0"},
      {23, " 0 120             00001000    8   Alt"},
      {24, " 27        ^[      00000000    0"},
      {25, " 27        ^[      00000000    0"},
  };
  for (const auto& r : rows) {
    std::string expected = r.text;
    expected.resize(50, ' ');
    EXPECT_EQ(TextAt(t.machine.screen, r.row, 1, 50), expected) << "row " << r.row;
  }
}

TEST(WindowKeyTest, RealKeyEventsArriveAsPcKeysWithTheirShiftState) {
  const std::optional<std::string> xvfb = FindOnPath("Xvfb");
  if (!xvfb) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(FindOnPath("xte")) << "xte (xautomation) is needed; scripts/install-deps installs it";
  ASSERT_TRUE(FindOnPath("xdotool")) << "xdotool is needed; scripts/install-deps installs it";
  const std::string program = KORVIDEX_BINARY_DIR "/korvidex";
  ASSERT_EQ(access(program.c_str(), X_OK), 0) << program << " is not built";

  // Xvfb picks a free display number itself and writes it to the descriptor we give it.
  Pipe display_pipe;
  ASSERT_GE(display_pipe.read_fd, 0);
  fcntl(display_pipe.write_fd, F_SETFD, 0);
  Child server;
  ASSERT_TRUE(server.Start({*xvfb, "-displayfd", std::to_string(display_pipe.write_fd), "-screen", "0",
                            "1024x768x24", "-nolisten", "tcp"},
                           {"PATH=/usr/bin:/bin"}, -1, Child::Noise::Drop));
  display_pipe.CloseWrite();
  std::string number;
  const auto display_deadline = Clock::now() + 10s;
  while (number.find('\n') == std::string::npos && Clock::now() < display_deadline) {
    pollfd p{display_pipe.read_fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(display_pipe.read_fd, buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start";
  const std::string display = ":" + number.substr(0, number.find('\n'));

  TempDir home;
  ASSERT_FALSE(home.path().empty());
  const std::string path_var = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  const std::vector<std::string> env = {"DISPLAY=" + display, "HOME=" + home.path(), path_var,
                                        "SDL_AUDIODRIVER=dummy"};

  // The desktop's NumLock is switched on before the program starts: the program turns the
  // PC's locks off itself, so the keypad must still give arrows.
  ASSERT_TRUE(RunCommand({"xte", "key Num_Lock"}, env));

  Pipe output;
  Child korvidex;
  ASSERT_TRUE(korvidex.Start({program, "--keytest", "--data", home.path() + "/data"}, env, output.write_fd));
  output.CloseWrite();

  std::string window;
  const auto window_deadline = Clock::now() + 15s;
  while (window.empty() && Clock::now() < window_deadline) {
    ASSERT_TRUE(korvidex.Running()) << "the program ended before its window appeared";
    const std::optional<std::string> found = RunCommand({"xdotool", "search", "--name", "KORVIDEX"}, env);
    if (found && !found->empty()) window = found->substr(0, found->find('\n'));
    if (window.empty()) std::this_thread::sleep_for(100ms);
  }
  ASSERT_FALSE(window.empty()) << "no window appeared";
  // Without a window manager nothing gives the window the keyboard; give it ourselves.
  std::optional<std::string> focus;
  const auto focus_deadline = Clock::now() + 5s;
  do {
    RunCommand({"xdotool", "windowfocus", window}, env);
    std::this_thread::sleep_for(50ms);
    focus = RunCommand({"xdotool", "getwindowfocus"}, env);
  } while ((!focus || focus->substr(0, focus->find('\n')) != window) && Clock::now() < focus_deadline);
  ASSERT_TRUE(focus && focus->substr(0, focus->find('\n')) == window) << "the window did not get the keyboard";

  // X tells a held key's repeat from a new press by time: a release followed within 2 ms by
  // a press of the same key reads as auto-repeat. A person never types that fast, so the
  // presses are spaced out as a person's would be.
  const std::vector<std::vector<std::string>> presses = {
      {"keydown Shift_R", "key KP_6", "keyup Shift_R"},    // "6" with the right Shift
      {"key KP_6"},                                        // the Right arrow
      {"keydown Control_L", "key m", "keyup Control_L"},  // 13 with Ctrl
      {"key Return"},                                      // 13 alone
      {"keydown Alt_L", "key 1", "keyup Alt_L"},          // Alt-1, and no "1"
      {"key F9"},
      {"keydown Alt_L", "key F9", "keyup Alt_L"},
      {"key Escape"},
      {"key Escape"},
  };
  std::vector<std::string> xte = {"xte"};
  for (const auto& press : presses) {
    xte.insert(xte.end(), press.begin(), press.end());
    xte.push_back("usleep 30000");
  }
  ASSERT_TRUE(RunCommand(xte, env));

  std::string text;
  EXPECT_TRUE(ReadAll(output.read_fd, text, Clock::now() + 10s)) << "the program did not end after Esc Esc";
  EXPECT_EQ(KeyLines(text), (std::vector<std::string>{"key 54 shift 1", "key 0 77 shift 0", "key 13 shift 4",
                                                      "key 13 shift 0", "key 0 120 shift 8", "key 0 67 shift 0",
                                                      "key 0 112 shift 8", "key 27 shift 0", "key 27 shift 0"}));
  EXPECT_EQ(korvidex.Wait(5s), std::optional<int>(0));
}

}  // namespace
}  // namespace korvidex
