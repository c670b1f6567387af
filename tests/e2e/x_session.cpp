/*
 * Starts programs as child processes, drives their windows on a private Xvfb display and compares
 * what they show with pictures of the emulated screen. A server start takes one of a few
 * machine-wide slots, launches Xvfb and builds the environment its clients are run with. From then
 * on a window is found and focused, a key script is translated to xte commands and sent, and the
 * window is dumped with xwd and parsed to RGB. ScaleBack and SameImage compare such a picture
 * pixel by pixel at emulated size, while ShowsSharply judges it at window size. Child, Pipe and
 * ReadAll carry the process work underneath, with deadlines so that a stuck program cannot hang a
 * test. The server must be started before the window manager or a window call, since these need
 * the display in env_.
 */
#include "x_session.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

// Last: its macros (None, Bool, Status) would otherwise reach the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace korvidex::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Walks PATH entry by entry and returns the first candidate that access reports as executable.
// Without a PATH variable the two usual system folders are searched.
std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The test is <= so that an empty entry after a trailing colon is still tried; an empty entry
  // gives the bare name, which means the current folder.
  while (start <= dirs.size()) {
    // For the last entry find gives npos, which min turns into the end of the string; start then
    // becomes size + 1 and the loop ends.
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return std::nullopt;
}

// Launches argv[0] with exactly the variables in env, so nothing of the test's own environment
// leaks in. argv must not be empty, and the object should hold no running process, because pid_ is
// overwritten. A negative stdout_fd discards the output.
bool Child::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdout_fd,
                  Noise noise) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is empty, so a child that reads it gets end of file instead of waiting on the
  // test's terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdout_fd >= 0) {
    // The copy made by dup2 does not carry the close-on-exec flag, so the child keeps descriptor 1
    // while the Pipe's own descriptors vanish at exec.
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (noise == Noise::Drop) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The file actions run in the order they were added, so this must come after descriptor 1 is set
  // up: standard error then goes wherever standard output went.
  if (noise == Noise::WithOutput) posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The pointers refer to the strings in argv and env, which outlive the call. Both arrays must
  // end with a null pointer, as exec requires.
  std::vector<char*> args, vars;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  vars.push_back(nullptr);
  const int failed = posix_spawnp(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), vars.data());
  posix_spawn_file_actions_destroy(&actions);
  // The value of pid_ is unspecified after a failed spawn; -1 makes Wait, Running and Stop treat
  // the object as having no process.
  if (failed != 0) pid_ = -1;
  return pid_ > 0;
}

// Polls every 10 ms until the child ends or the time is up. The result is the exit status, or 128
// plus the signal number: a child ended by SIGTERM (15) gives 143. Nothing is returned both on a
// timeout and when there is no process to wait for.
std::optional<int> Child::Wait(Clock::duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Once reaped, the number may be given to another process, so it is forgotten here and Stop
      // cannot signal a stranger.
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

// Asks without blocking. A child found to have ended is reaped here and its status dropped, so a
// later Wait returns nothing; call Wait first where the status matters.
bool Child::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

// Asks with SIGTERM, waiting 300 ms and then 2 s, before forcing the end with SIGKILL. Each Wait
// that succeeds also clears pid_, so a second Stop does nothing.
void Child::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (Wait(300ms)) return;
  kill(pid_, SIGTERM);
  if (Wait(2s)) return;
  kill(pid_, SIGKILL);
  Wait(2s);
}

Pipe::Pipe() {
  int fds[2];
  // Close-on-exec keeps both ends out of spawned children, apart from the copies made for them. A
  // stray copy of the write end in a child would keep the reader from seeing end of file.
  if (pipe2(fds, O_CLOEXEC) == 0) read_fd = fds[0], write_fd = fds[1];
}

Pipe::~Pipe() {
  CloseWrite();
  if (read_fd >= 0) close(read_fd);
}

// The parent calls this right after a spawn: the read end reports end of file only when every copy
// of the write end is closed, the parent's included. Resetting write_fd lets the destructor call
// it again without closing a reused number.
void Pipe::CloseWrite() {
  if (write_fd >= 0) close(write_fd);
  write_fd = -1;
}

// Appends to out until the writers are gone or the deadline passes. True means end of file or a
// read error, false means out of time; what arrived before then stays in out either way.
bool ReadAll(int fd, std::string& out, Clock::time_point deadline) {
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, and the deadline check at the top decides
    // whether to stop.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

// Gives the standard output of a command that ended with status 0; a failed start, a timeout or
// another status gives nothing. Standard error is dropped. The call can take up to 5 s longer than
// timeout, for the wait after the output has closed.
std::optional<std::string> RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                      Clock::duration timeout) {
  Pipe out;
  Child child;
  if (!child.Start(argv, env, out.write_fd, Child::Noise::Drop)) return std::nullopt;
  out.CloseWrite();
  std::string text;
  // The pipe is emptied before the wait: a child that writes more than the pipe holds would block
  // and never exit if it were waited for first.
  if (!ReadAll(out.read_fd, text, Clock::now() + timeout)) return std::nullopt;
  const std::optional<int> status = child.Wait(5s);
  if (!status || *status != 0) return std::nullopt;
  return text;
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "korvidex-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards. On failure path_
  // stays empty, which XServer::Start checks for.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code form does not throw on a file that cannot be removed, which matters in a
  // destructor. An empty path means no folder was made.
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

namespace {

// The next header number of a PNM file, past blanks and comments.
std::optional<int> PnmNumber(std::string_view bytes, size_t& at) {
  // Goes round once more after each comment, since blanks and further comments may follow it.
  for (;;) {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    if (at < bytes.size() && bytes[at] == '#') {
      while (at < bytes.size() && bytes[at] != '\n') ++at;
      continue;
    }
    break;
  }
  int value = 0;
  const size_t first = at;
  // The bound stops the digits before value can overflow an int: at most 999999 comes out, and
  // further digits are left for the next call.
  while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])) && value < 100000) {
    value = value * 10 + (bytes[at] - '0');
    ++at;
  }
  // No digit at this place, or the end of the bytes, is a malformed header rather than a zero.
  if (at == first) return std::nullopt;
  return value;
}

}  // namespace

std::optional<RgbImage> DecodePngFile(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  RgbImage decoded;
  bool readable = png_image_begin_read_from_file(&image, path.c_str()) != 0;
  if (readable) {
    // Must be set between the two calls: the first fills in the file's own format, and this one
    // asks for conversion to three bytes a pixel. PNG_IMAGE_SIZE below depends on it too.
    image.format = PNG_FORMAT_RGB;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    readable = png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) != 0;
  }
  // Reached on success and failure alike, so that whatever libpng still holds for the image is
  // released before the result is decided.
  png_image_free(&image);
  if (!readable) return std::nullopt;
  return decoded;
}

// Accepts binary PPM with 8-bit channels and nothing else. Bytes after the pixels are ignored, but
// too few of them reject the picture.
std::optional<RgbImage> ParsePpm(std::string_view bytes) {
  if (bytes.substr(0, 2) != "P6") return std::nullopt;
  size_t at = 2;
  const std::optional<int> width = PnmNumber(bytes, at);
  const std::optional<int> height = PnmNumber(bytes, at);
  const std::optional<int> maxval = PnmNumber(bytes, at);
  if (!width || !height || !maxval || *maxval != 255 || *width <= 0 || *height <= 0) return std::nullopt;
  ++at;  // the single blank after the header
  const size_t size = static_cast<size_t>(*width) * static_cast<size_t>(*height) * 3;
  if (bytes.size() < at + size) return std::nullopt;
  RgbImage image{*width, *height, {}};
  image.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  return image;
}

// Finds the largest centred 4:3 picture in the window and samples it once per emulated pixel. A
// 1000x600 window would need a height of 750, so the height limits it: the picture is 800x600 with
// 100 columns of border on each side.
RgbImage ScaleBack(const RgbImage& window, int width, int height) {
  int picture_w = window.width, picture_h = window.width * 3 / 4;
  if (picture_h > window.height) picture_h = window.height, picture_w = window.height * 4 / 3;
  const int left = (window.width - picture_w) / 2;
  const int top = (window.height - picture_h) / 2;
  RgbImage screen{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 3)};
  for (int y = 0; y < height; ++y) {
    // The half takes the middle of the emulated pixel, away from edges where neighbours may be
    // blended. With 400 rows shown over 960, row 0 is read from window row floor(0.5 * 960 / 400)
    // = 1.
    const int wy = top + static_cast<int>(std::floor((y + 0.5) * picture_h / height));
    for (int x = 0; x < width; ++x) {
      const int wx = left + static_cast<int>(std::floor((x + 0.5) * picture_w / width));
      const size_t from = (static_cast<size_t>(wy) * static_cast<size_t>(window.width) + static_cast<size_t>(wx)) * 3;
      const size_t to = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
      std::copy_n(window.rgb.begin() + static_cast<std::ptrdiff_t>(from), 3,
                  screen.rgb.begin() + static_cast<std::ptrdiff_t>(to));
    }
  }
  return screen;
}

namespace {

// The emulated pixels (first and last index) that the window span [from, to) of a picture
// `picture` window pixels long over `emulated` pixels touches.
std::pair<int, int> EmulatedSpan(int from, int to, int picture, int emulated) {
  // Plain division rounds toward zero, but positions left of or above the picture are negative and
  // must round down; the clamp below then brings them to the first pixel.
  auto floor_div = [](long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  const long first = floor_div(long{from} * emulated, picture);
  // to is exclusive, hence the -1. With 640 pixels shown over 1920, the span [3, 6) gives first 1
  // and last 3839 / 1920 = 1, a single pixel. With 640 over 1280, [9, 12) gives 4 and 5.
  const long last = floor_div(long{to} * emulated - 1, picture);
  return {static_cast<int>(std::clamp<long>(first, 0, emulated - 1)),
          static_cast<int>(std::clamp<long>(last, 0, emulated - 1))};
}

}  // namespace

::testing::AssertionResult ShowsSharply(const RgbImage& window, const RgbImage& screen) {
  // The same 4:3 fit as in ScaleBack; the two must stay equal, or a window that passes one check
  // would be measured against another rectangle here. Unlike ScaleBack, this looks at every window
  // pixel, the borders included.
  int picture_w = window.width, picture_h = window.width * 3 / 4;
  if (picture_h > window.height) picture_h = window.height, picture_w = window.height * 4 / 3;
  const int left = (window.width - picture_w) / 2;
  const int top = (window.height - picture_h) / 2;
  auto at = [](const RgbImage& image, int x, int y, int channel) {
    return image.rgb[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3 +
                     static_cast<size_t>(channel)];
  };
  int wrong = 0, first_x = 0, first_y = 0;
  for (int wy = 0; wy < window.height; ++wy) {
    for (int wx = 0; wx < window.width; ++wx) {
      bool fits = true;
      const bool inside = wx >= left && wx < left + picture_w && wy >= top && wy < top + picture_h;
      // Outside the picture the window must be pure black.
      if (!inside) {
        for (int c = 0; c < 3; ++c) fits = fits && at(window, wx, wy, c) == 0;
      } else {
        // The emulated pixels within one window pixel of this one: with one of them, its
        // colour exactly; with several, a mix of theirs.
        const auto [x0, x1] = EmulatedSpan(wx - 1 - left, wx + 2 - left, picture_w, screen.width);
        const auto [y0, y1] = EmulatedSpan(wy - 1 - top, wy + 2 - top, picture_h, screen.height);
        for (int c = 0; c < 3; ++c) {
          // Starts as an empty range that the loops widen to the lowest and highest value of this
          // channel. Where one emulated pixel is in reach, low equals high and the match must be
          // exact.
          uint8_t low = 255, high = 0;
          for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) low = std::min(low, at(screen, x, y, c)), high = std::max(high, at(screen, x, y, c));
          }
          const uint8_t value = at(window, wx, wy, c);
          fits = fits && value >= low && value <= high;
        }
      }
      // Counts each misfit but keeps the place of the first one, for the message.
      if (!fits && wrong++ == 0) first_x = wx, first_y = wy;
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " window pixels of " << window.width << "x" << window.height
                                       << " are not the emulated screen shown sharply in 4:3, the first at ("
                                       << first_x << ", " << first_y << ")";
}

::testing::AssertionResult SameImage(const RgbImage& expected, const RgbImage& actual) {
  // The sizes are settled first because the loop below uses one index into both pixel buffers.
  if (expected.width != actual.width || expected.height != actual.height) {
    return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                         << expected.width << "x" << expected.height;
  }
  int differing = 0, first_x = 0, first_y = 0;
  for (size_t i = 0; i + 2 < expected.rgb.size(); i += 3) {
    if (!std::equal(expected.rgb.begin() + static_cast<std::ptrdiff_t>(i),
                    expected.rgb.begin() + static_cast<std::ptrdiff_t>(i + 3),
                    actual.rgb.begin() + static_cast<std::ptrdiff_t>(i))) {
      if (differing++ == 0) {
        // i counts bytes, three to a pixel. At width 640, i = 1926 is pixel 642, which is column 2
        // of row 1.
        first_x = static_cast<int>(i / 3) % expected.width;
        first_y = static_cast<int>(i / 3) / expected.width;
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, the first at (" << first_x << ", " << first_y
                                       << ")";
}

// Writes the format that ParsePpm reads back: a P6 header with maximum 255 and then the raw bytes,
// which is why the stream is opened as binary.
void WritePpm(const fs::path& path, const RgbImage& image) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
}

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return lower;
}

// The X key name of a key-script key name, or nothing.
std::optional<std::string> KeyName(const std::string& name) {
  // The script names are in lower case because the caller has already passed the token through
  // Lower.
  static const std::pair<const char*, const char*> kNamed[] = {
      {"enter", "Return"}, {"esc", "Escape"},   {"tab", "Tab"},   {"backspace", "BackSpace"},
      {"space", "space"},  {"up", "Up"},         {"down", "Down"}, {"left", "Left"},
      {"right", "Right"},  {"home", "Home"},     {"end", "End"},   {"pgup", "Prior"},
      {"pgdn", "Next"},    {"ins", "Insert"},    {"del", "Delete"}};
  for (const auto& [script, x] : kNamed) {
    if (name == script) return std::string(x);
  }
  // An upper-case letter cannot get here; a script asks for one with a shift modifier or inside
  // quoted text.
  if (name.size() == 1 && (std::islower(static_cast<unsigned char>(name[0])) ||
                           std::isdigit(static_cast<unsigned char>(name[0])))) {
    return name;
  }
  if (name.size() == 3 && name.rfind("kp", 0) == 0 && std::isdigit(static_cast<unsigned char>(name[2]))) {
    return "KP_" + name.substr(2);
  }
  if (name.size() >= 2 && name[0] == 'f') {
    const std::string number = name.substr(1);
    // Listing the numbers admits f1 to f10 exactly, so f11, f01 and f1x fall through to no key.
    if (number == "1" || number == "2" || number == "3" || number == "4" || number == "5" || number == "6" ||
        number == "7" || number == "8" || number == "9" || number == "10") {
      return "F" + number;
    }
  }
  return std::nullopt;
}

// The X key name and whether Shift is needed, for one typed character (a US keyboard,
// which is what Xvfb starts with).
std::optional<std::pair<std::string, bool>> CharacterKey(char ch) {
  // The two strings run in parallel: a shifted character and the unshifted one on its key share an
  // index. '?' is found at the place of '/', which the table below names slash, so it is typed as
  // Shift with slash. Keep both strings the same length and order.
  static const std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
  static const std::string_view kBase = "`1234567890-=[]\\;',./";
  static const std::pair<char, const char*> kSymbols[] = {
      {'`', "grave"},        {'-', "minus"},     {'=', "equal"},     {'[', "bracketleft"},
      {']', "bracketright"}, {'\\', "backslash"}, {';', "semicolon"}, {'\'', "apostrophe"},
      {',', "comma"},        {'.', "period"},     {'/', "slash"},     {' ', "space"}};
  bool shift = false;
  if (std::isupper(static_cast<unsigned char>(ch))) {
    shift = true;
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  } else if (const size_t at = kShifted.find(ch); at != std::string_view::npos) {
    shift = true;
    ch = kBase[at];
  }
  if (std::islower(static_cast<unsigned char>(ch)) || std::isdigit(static_cast<unsigned char>(ch))) {
    return std::pair{std::string(1, ch), shift};
  }
  for (const auto& [symbol, name] : kSymbols) {
    if (symbol == ch) return std::pair{std::string(name), shift};
  }
  return std::nullopt;
}

// Holds the modifiers down around the key and lets them go in reverse order, as a hand would. The
// pause of 30000 microseconds after each key leaves the program 30 ms before the next one.
void Press(std::vector<std::string>& out, const std::vector<std::string>& modifiers, const std::string& key) {
  for (const std::string& m : modifiers) out.push_back("keydown " + m);
  out.push_back("key " + key);
  for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) out.push_back("keyup " + *m);
  out.push_back("usleep 30000");
}

}  // namespace

// Translates a key script to xte commands. It holds key names with modifiers such as Ctrl+B,
// quoted text, wait:SECONDS and # comments. The first thing that cannot be translated ends the
// work with a message in error, and no partial list is returned.
std::optional<std::vector<std::string>> XteForKeyScript(std::string_view script, std::string& error) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < script.size()) {
    const char ch = script[at];
    if (std::isspace(static_cast<unsigned char>(ch))) {
      ++at;
      continue;
    }
    // A # starts a comment only where a new item could start; inside a word or quoted text it is
    // an ordinary character.
    if (ch == '#') {
      while (at < script.size() && script[at] != '\n') ++at;
      continue;
    }
    if (ch == '"') {
      for (++at; at < script.size() && script[at] != '"'; ++at) {
        char typed = script[at];
        // A backslash makes the next character literal, so quoted text can hold a quote or a
        // backslash.
        if (typed == '\\' && at + 1 < script.size()) typed = script[++at];
        const auto key = CharacterKey(typed);
        if (!key) {
          error = std::string("no X key types '") + typed + "'";
          return std::nullopt;
        }
        Press(out, key->second ? std::vector<std::string>{"Shift_L"} : std::vector<std::string>{}, key->first);
      }
      // The loop also stops at the end of the script, so this tells a closing quote from a missing
      // one.
      if (at >= script.size()) {
        error = "unterminated text";
        return std::nullopt;
      }
      ++at;
      continue;
    }
    size_t end = at;
    while (end < script.size() && !std::isspace(static_cast<unsigned char>(script[end]))) ++end;
    const std::string token = Lower(script.substr(at, end - at));
    at = end;
    if (token.rfind("wait:", 0) == 0) {
      char* rest = nullptr;
      const double seconds = std::strtod(token.c_str() + 5, &rest);
      // The whole rest of the token must be a number, from 0 to 60 seconds. wait:0.5 becomes
      // "usleep 500000".
      if (rest == token.c_str() + 5 || *rest != '\0' || seconds < 0 || seconds > 60) {
        error = "bad wait " + token;
        return std::nullopt;
      }
      out.push_back("usleep " + std::to_string(static_cast<long>(seconds * 1e6)));
      continue;
    }
    std::vector<std::string> modifiers;
    std::string key = token;
    // Takes modifiers off the front while something follows the plus sign. ctrl+lshift+a leaves
    // the key a with Control_L and Shift_L held, in that order.
    for (size_t plus = key.find('+'); plus != std::string::npos && plus + 1 < key.size(); plus = key.find('+')) {
      const std::string modifier = key.substr(0, plus);
      key = key.substr(plus + 1);
      if (modifier == "ctrl") {
        modifiers.push_back("Control_L");
      } else if (modifier == "alt") {
        modifiers.push_back("Alt_L");
      } else if (modifier == "lshift") {
        modifiers.push_back("Shift_L");
      } else if (modifier == "rshift") {
        modifiers.push_back("Shift_R");
      } else {
        error = "unknown modifier in " + token;
        return std::nullopt;
      }
    }
    const std::optional<std::string> name = KeyName(key);
    if (!name) {
      error = "no window key for " + token;
      return std::nullopt;
    }
    Press(out, modifiers, *name);
  }
  return out;
}

WindowSlot::~WindowSlot() {
  if (fd_ >= 0) close(fd_);  // the lock goes with the descriptor
}

// Limits how many window tests run at once on this machine, across processes: each holder keeps an
// exclusive lock on one of four files. It gives up after 180 s.
bool WindowSlot::Take() {
  constexpr int kSlots = 4;
  const fs::path folder = fs::temp_directory_path() / "korvidex-window-slots";
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  const auto deadline = Clock::now() + 180s;
  while (Clock::now() < deadline) {
    for (int slot = 0; slot < kSlots; ++slot) {
      const std::string path = (folder / std::to_string(slot)).string();
      // Close-on-exec matters here: a flock lock lives as long as any copy of the descriptor, so
      // an Xvfb that inherited it could hold the slot after the test has gone. The files
      // themselves stay behind and are reused.
      const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (fd < 0) continue;
      // LOCK_NB makes a taken slot fail at once, so that the next one can be tried.
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        return true;
      }
      close(fd);
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// Brings up Xvfb and fills env_, which the other calls and the tested programs depend on. On
// failure error says which step went wrong. The slot is taken before the server starts, so waiting
// for a turn costs no running server.
bool XServer::Start(std::string& error, int width, int height) {
  const std::optional<std::string> xvfb = FindOnPath("Xvfb");
  if (!xvfb) {
    error = "Xvfb is not installed";
    return false;
  }
  if (home_.path().empty()) {
    error = "no temporary folder";
    return false;
  }
  if (!slot_.Take()) {
    error = "no window test place came free in time";
    return false;
  }
  // Xvfb picks a free display number itself and writes it to the descriptor we give it.
  Pipe display_pipe;
  // Clears close-on-exec on this one end so that Xvfb inherits it under the same number, which is
  // passed to it as text.
  fcntl(display_pipe.write_fd, F_SETFD, 0);
  if (!server_.Start({*xvfb, "-displayfd", std::to_string(display_pipe.write_fd), "-screen", "0",
                      std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
                     {"PATH=/usr/bin:/bin"}, -1, Child::Noise::Drop)) {
    error = "Xvfb could not be started";
    return false;
  }
  // With our copy closed, an Xvfb that dies early shows up as end of file instead of using up the
  // 10 s.
  display_pipe.CloseWrite();
  std::string number;
  const auto deadline = Clock::now() + 10s;
  // The number counts as complete only with its newline, since a read may return just part of it.
  while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd p{display_pipe.read_fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(display_pipe.read_fd, buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  if (number.find('\n') == std::string::npos) {
    error = "Xvfb did not start";
    return false;
  }
  const char* path = std::getenv("PATH");
  // The fresh home folder keeps settings and saved data away from the user's own, and the dummy
  // driver lets SDL programs run without a sound card.
  env_ = {"DISPLAY=:" + number.substr(0, number.find('\n')), "HOME=" + home_.path(),
          std::string("PATH=") + (path ? path : "/usr/bin:/bin"), "SDL_AUDIODRIVER=dummy"};
  return true;
}

void XServer::Stop() {
  // The window manager is a client of the server, so it goes first.
  window_manager_.Stop();
  server_.Stop();
}

// Needs a started server, because evilwm finds its display through env_. Success means that evilwm
// has announced itself on the root window, not merely that its process runs.
bool XServer::StartWindowManager(std::string& error) {
  const std::optional<std::string> evilwm = FindOnPath("evilwm");
  if (!evilwm) {
    error = "evilwm is not installed; scripts/install-deps installs it";
    return false;
  }
  // The X server's own font: the machine may have no other.
  if (!window_manager_.Start({*evilwm, "-fn", "fixed"}, env_, -1, Child::Noise::Drop)) {
    error = "evilwm could not be started";
    return false;
  }
  // It has taken over once it has said which window manager runs here.
  const auto deadline = Clock::now() + 5s;
  while (Clock::now() < deadline) {
    if (!window_manager_.Running()) break;
    const std::optional<std::string> said = Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
    // xprop prints "window id" only when the property is set; before that it reports that there is
    // none, and the loop asks again.
    if (said && said->find("window id") != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  }
  error = "evilwm did not start";
  return false;
}

// Waits up to 30 s for a window whose title matches name, then up to 5 s for it to hold the
// keyboard focus. The id returned is the decimal text of xdotool, which Capture, WaitForTitle and
// RequestClose take as it is.
std::optional<std::string> XServer::FocusWindow(const std::string& name, Child& program, std::string& error) const {
  std::string window;
  const auto window_deadline = Clock::now() + 30s;  // a busy machine can take long to start one
  while (window.empty() && Clock::now() < window_deadline) {
    if (!program.Running()) {
      error = "the program ended before its window appeared";
      return std::nullopt;
    }
    const std::optional<std::string> found = Run({"xdotool", "search", "--name", name});
    // xdotool prints one id per line; the first is used when several windows match.
    if (found && !found->empty()) window = found->substr(0, found->find('\n'));
    if (window.empty()) std::this_thread::sleep_for(100ms);
  }
  if (window.empty()) {
    error = "no window appeared";
    return std::nullopt;
  }
  // Without a window manager nothing gives the window the keyboard; give it ourselves.
  const auto focus_deadline = Clock::now() + 5s;
  // The request is repeated until the server confirms it, since a window that is not yet viewable
  // cannot take the focus.
  do {
    Run({"xdotool", "windowfocus", window});
    std::this_thread::sleep_for(50ms);
    const std::optional<std::string> focus = Run({"xdotool", "getwindowfocus"});
    if (focus && focus->substr(0, focus->find('\n')) == window) return window;
  } while (Clock::now() < focus_deadline);
  error = "the window did not get the keyboard";
  return std::nullopt;
}

// Runs xte once per piece and in order, so 250 commands go as 100, 100 and 50. A failed piece
// stops the rest, with the earlier keys already typed. An empty list succeeds without running
// anything.
bool XServer::SendKeys(const std::vector<std::string>& xte_commands) const {
  // xte takes its commands as arguments; long scripts go in pieces.
  constexpr size_t kPiece = 100;
  for (size_t first = 0; first < xte_commands.size(); first += kPiece) {
    std::vector<std::string> argv = {"xte"};
    const size_t last = std::min(first + kPiece, xte_commands.size());
    argv.insert(argv.end(), xte_commands.begin() + static_cast<std::ptrdiff_t>(first),
                xte_commands.begin() + static_cast<std::ptrdiff_t>(last));
    if (!Run(argv)) return false;
  }
  return true;
}

std::optional<RgbImage> ParseXwd(std::string_view bytes) {
  auto word = [&](size_t index) -> uint32_t {
    const size_t at = 4 * index;
    uint32_t value = 0;
    // The header words are stored most significant byte first, whatever the byte order of the
    // pixels.
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
  };
  // The length is checked before the first call of word, which does no bounds check of its own;
  // 100 bytes cover the 25 words of the fixed header. 7 is the version of the XWD format.
  if (bytes.size() < 100 || word(1) != 7) return std::nullopt;
  const uint32_t header_size = word(0), format = word(2), width = word(4), height = word(5);
  const uint32_t byte_order = word(7), bits_per_pixel = word(11), bytes_per_line = word(12);
  const uint32_t masks[3] = {word(14), word(15), word(16)};
  const uint32_t colours = word(19);
  // Only what an X server of 24-bit colour gives: whole pixels of 32 bits, masked channels.
  constexpr uint32_t kZPixmap = 2;
  if (format != kZPixmap || bits_per_pixel != 32 || width == 0 || height == 0 || width > 8192 || height > 8192 ||
      bytes_per_line < 4 * width) {
    return std::nullopt;
  }
  // The pixels follow the header, whose size includes the window name, and a colour table of 12
  // bytes an entry. With 256 entries the table alone takes 3072 bytes.
  const size_t data = size_t{header_size} + 12 * size_t{colours};
  if (bytes.size() < data + size_t{bytes_per_line} * height) return std::nullopt;
  RgbImage image{static_cast<int>(width), static_cast<int>(height), std::vector<uint8_t>(size_t{width} * height * 3)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Rows are bytes_per_line apart, which may be more than 4 * width when they are padded.
      const size_t at = data + size_t{y} * bytes_per_line + 4 * size_t{x};
      uint32_t pixel = 0;
      for (size_t i = 0; i < 4; ++i) {
        const uint32_t byte = static_cast<uint8_t>(bytes[at + i]);
        pixel |= byte_order == 0 ? byte << (8 * i) : byte << (8 * (3 - i));  // 0: least significant first
      }
      for (size_t c = 0; c < 3; ++c) {
        // Moves the channel down to bit 0. With mask 0xFF0000, the pixel 0x123456 gives 0x120000
        // and, after 16 shifts, 0x12.
        uint32_t mask = masks[c], value = pixel & mask;
        while (mask != 0 && (mask & 1) == 0) mask >>= 1, value >>= 1;
        image.rgb[(size_t{y} * width + x) * 3 + c] = static_cast<uint8_t>(value);
      }
    }
  }
  return image;
}

// The dump has one fixed name in the server's home folder and is replaced by each capture. A dump
// that cannot be read comes out as no bytes, which ParseXwd turns down.
std::optional<RgbImage> XServer::Capture(const std::string& window) const {
  const std::string dump = home_.path() + "/window.xwd";
  if (!Run({"xwd", "-silent", "-id", window, "-out", dump})) return std::nullopt;
  std::ifstream in(dump, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ParseXwd(bytes);
}

// Checks at least once, even with a timeout of zero. title holds the last title seen, so a caller
// can report it after a failure; it is empty if the name could not be read.
bool XServer::WaitForTitle(const std::string& window, std::string_view text, std::string& title,
                           Clock::duration timeout) const {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    title = Run({"xdotool", "getwindowname", window}).value_or("");
    if (title.find(text) != std::string::npos) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// Sends the message a window manager sends for its close button, so the program can end in its own
// way, unlike with Child::Stop. True means that the message was sent, not that the program has
// closed. window must be a number, as FocusWindow returns it; std::stoul throws on anything else.
bool XServer::RequestClose(const std::string& window, std::string& error) const {
  // The X library is loaded for this one message, so that the tests need no link to it.
  void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    error = "the X library could not be loaded";
    return false;
  }
  using OpenDisplay = Display* (*)(const char*);
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using SendEvent = Status (*)(Display*, Window, Bool, long, XEvent*);
  using Flush = int (*)(Display*);
  using CloseDisplay = int (*)(Display*);
  const auto open_display = reinterpret_cast<OpenDisplay>(dlsym(library, "XOpenDisplay"));
  const auto intern_atom = reinterpret_cast<InternAtom>(dlsym(library, "XInternAtom"));
  const auto send_event = reinterpret_cast<SendEvent>(dlsym(library, "XSendEvent"));
  const auto flush = reinterpret_cast<Flush>(dlsym(library, "XFlush"));
  const auto close_display = reinterpret_cast<CloseDisplay>(dlsym(library, "XCloseDisplay"));
  bool sent = false;
  std::string display_name;
  // The display is taken from env_ and not from the test's own environment, so the message reaches
  // this server and not the user's desktop.
  for (const std::string& variable : env_) {
    if (variable.rfind("DISPLAY=", 0) == 0) display_name = variable.substr(8);
  }
  Display* display = open_display && intern_atom && send_event && flush && close_display && !display_name.empty()
                         ? open_display(display_name.c_str())
                         : nullptr;
  if (display == nullptr) {
    error = "the X server could not be reached";
  } else {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(std::stoul(window));
    event.xclient.message_type = intern_atom(display, "WM_PROTOCOLS", False);
    // Format 32 means the data is passed as longs: the protocol atom first, then the time stamp.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(intern_atom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    sent = send_event(display, event.xclient.window, False, NoEventMask, &event) != 0;
    flush(display);
    close_display(display);
    if (!sent) error = "the close request could not be sent";
  }
  // Comes after the display is closed, because the function pointers lead into the library.
  dlclose(library);
  return sent;
}

// Tells whether the pointer's present picture has any visible pixel. No value means that it could
// not be found out, with the reason in error; that is different from false, a wholly transparent
// pointer.
std::optional<bool> XServer::PointerShown(std::string& error) const {
  // Loaded like the X library above: the tests need no link to either.
  void* x_library = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
  void* fixes_library = dlopen("libXfixes.so.3", RTLD_NOW | RTLD_LOCAL);
  std::optional<bool> shown;
  using OpenDisplay = Display* (*)(const char*);
  using CloseDisplay = int (*)(Display*);
  using Free = int (*)(void*);
  using GetCursorImage = XFixesCursorImage* (*)(Display*);
  if (x_library == nullptr || fixes_library == nullptr) {
    error = "the X libraries could not be loaded";
  } else {
    const auto open_display = reinterpret_cast<OpenDisplay>(dlsym(x_library, "XOpenDisplay"));
    const auto close_display = reinterpret_cast<CloseDisplay>(dlsym(x_library, "XCloseDisplay"));
    const auto free_data = reinterpret_cast<Free>(dlsym(x_library, "XFree"));
    const auto get_cursor_image = reinterpret_cast<GetCursorImage>(dlsym(fixes_library, "XFixesGetCursorImage"));
    std::string display_name;
    for (const std::string& variable : env_) {
      if (variable.rfind("DISPLAY=", 0) == 0) display_name = variable.substr(8);
    }
    Display* display = open_display && close_display && free_data && get_cursor_image && !display_name.empty()
                           ? open_display(display_name.c_str())
                           : nullptr;
    if (display == nullptr) {
      error = "the X server could not be reached";
    } else {
      if (XFixesCursorImage* image = get_cursor_image(display)) {
        bool any = false;
        // Each pixel is ARGB in the low 32 bits of a long, so bits 24 to 31 are its opacity. One
        // pixel that is not fully transparent is enough.
        for (size_t i = 0; i < size_t{image->width} * image->height; ++i) any = any || (image->pixels[i] >> 24 & 0xFF) != 0;
        shown = any;
        free_data(image);
      } else {
        error = "the X server gave no pointer picture";
      }
      close_display(display);
    }
  }
  // Either library may have failed to load, so each handle is checked, and they are closed in the
  // reverse order of loading.
  if (fixes_library != nullptr) dlclose(fixes_library);
  if (x_library != nullptr) dlclose(x_library);
  return shown;
}

}  // namespace korvidex::e2e
