#pragma once

// Whole-program runs in a real window: an X server of our own (Xvfb), the program in it,
// real X key events (xte), and the window's picture read back (xwd).
//
//   XServer x;
//   if (!x.Start(error)) ...                     // Xvfb on a display it picks itself
//   Child program;  program.Start({korvidex, "--data", dir}, x.env());
//   std::optional<std::string> window = x.FocusWindow("KORVIDEX", program, error);
//   x.SendKeys(*XteForKeyScript("Enter \"abc\" RShift+KP6", error));
//   std::optional<RgbImage> shot = x.Capture(*window);
//   RgbImage screen = ScaleBack(*shot, 320, 200);
//
// Every child is ended and reaped when its object goes, however the test leaves, and every
// wait is bounded.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvidex::e2e {

using Clock = std::chrono::steady_clock;

std::optional<std::string> FindOnPath(const std::string& name);

// A child process that is always ended and reaped, however the test leaves.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Stop(); }

  // Starts argv[0] (looked up on PATH) with `env`; its standard output goes to `stdout_fd`
  // (or /dev/null when -1); its standard error stays the test's (`Noise::Keep`), goes to
  // /dev/null (`Noise::Drop`) or joins its standard output (`Noise::WithOutput`).
  // Descriptors not marked close-on-exec stay open in it.
  enum class Noise { Keep, Drop, WithOutput };
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdout_fd = -1,
             Noise noise = Noise::Keep);
  // The exit status once the child has ended within `timeout`, else nothing.
  std::optional<int> Wait(Clock::duration timeout);
  bool Running();
  // Asks the child to end (twice, since the window takes a first close request as a
  // question), then kills it if it does not.
  void Stop();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

struct Pipe {
  int read_fd = -1, write_fd = -1;
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void CloseWrite();
};

// Reads from `fd` until end of file or `deadline`; false on timeout.
bool ReadAll(int fd, std::string& out, Clock::time_point deadline);

// Runs a helper command to its end (bounded by `timeout`) and gives its standard output;
// nothing when it fails or runs too long.
std::optional<std::string> RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                      Clock::duration timeout = std::chrono::seconds(10));

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// An 8-bit RGB picture, row after row.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// A binary PPM (P6, maxval 255) as pngtopnm writes it; nothing for anything else.
std::optional<RgbImage> ParsePpm(std::string_view bytes);
// The pixels of a PNG file of any colour type, as RGB; nothing when it cannot be read.
std::optional<RgbImage> DecodePngFile(const std::string& path);
// A window dump as xwd writes it from a server of 24-bit colour; nothing for anything else.
std::optional<RgbImage> ParseXwd(std::string_view bytes);
// The emulated screen (`width` x `height`) back from a window picture: the window shows it
// as the largest centred 4:3 rectangle, and each emulated pixel is read at its centre, which
// every enlargement step keeps inside that pixel's own colour.
RgbImage ScaleBack(const RgbImage& window, int width, int height);
// Whether a window picture shows `screen` (emulated size) as ScaleBack reads it, and sharply:
// the largest centred 4:3 rectangle holds the picture and the rest is black; every window
// pixel farther than one pixel from the edge of the emulated pixel it lies in has exactly
// that pixel's colour, and the pixels along an edge are a mix of the colours on either side.
::testing::AssertionResult ShowsSharply(const RgbImage& window, const RgbImage& screen);
// Exact comparison, naming the first differing pixel and how many differ.
::testing::AssertionResult SameImage(const RgbImage& expected, const RgbImage& actual);
// Writes a picture as a binary PPM, for review after a failure.
void WritePpm(const std::filesystem::path& path, const RgbImage& image);

// Translates a key script into xte commands: each key pressed with its modifiers held,
// spaced out as a person types (X takes a release followed within 2 ms by a press of the
// same key for auto-repeat), `wait:S` as a pause. Tokens that only a headless run can carry
// out (`clock:`, `screenshot:`) and unknown ones are refused with a reason.
std::optional<std::vector<std::string>> XteForKeyScript(std::string_view script, std::string& error);

// One of a few places for a window test on this machine, held until the object goes. Many
// X servers with a window program each, started at once on a busy machine, can take tens of
// seconds to show their windows; a few at a time show them at once.
class WindowSlot {
 public:
  WindowSlot() = default;
  WindowSlot(const WindowSlot&) = delete;
  WindowSlot& operator=(const WindowSlot&) = delete;
  ~WindowSlot();
  // Waits (bounded) until a place is free; false when none came free in time.
  bool Take();

 private:
  int fd_ = -1;
};

// Xvfb on a display number it picks itself, with a home folder of its own for the programs
// started in it.
class XServer {
 public:
  XServer() = default;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // False with a reason when Xvfb cannot be started.
  bool Start(std::string& error, int width = 1600, int height = 1200);
  // Ends the X server (and its window manager) now, as a crashed or ended session does to
  // the programs in it.
  void Stop();
  // A small window manager (evilwm) in this server, for what only a window manager does:
  // making a window fullscreen when it asks. False with a reason when it cannot be started.
  bool StartWindowManager(std::string& error);
  // DISPLAY, HOME, PATH and a silent audio driver, for programs started in this server.
  const std::vector<std::string>& env() const { return env_; }
  const std::string& home() const { return home_.path(); }
  std::optional<std::string> Run(const std::vector<std::string>& argv) const { return RunCommand(argv, env_); }

  // Waits for a window with this name and gives it the keyboard (there is no window manager
  // to do it). Fails when `program` ends first or nothing appears in time.
  std::optional<std::string> FocusWindow(const std::string& name, Child& program, std::string& error) const;
  bool SendKeys(const std::vector<std::string>& xte_commands) const;
  // The window's picture as it is on the X server now.
  std::optional<RgbImage> Capture(const std::string& window) const;
  // Waits, within `timeout`, until the window's title holds `text` (needs xdotool), and
  // gives the title it saw last. The program sets its title when it has handled what came
  // before, so this is how a test knows that its keys have arrived.
  bool WaitForTitle(const std::string& window, std::string_view text, std::string& title,
                    Clock::duration timeout = std::chrono::seconds(5)) const;
  // Asks the window to close, as a window manager's close button does: a WM_DELETE_WINDOW
  // message. There is no window manager here and no command-line tool sends one, so it is
  // sent through the X library itself. False with a reason when it could not be sent.
  bool RequestClose(const std::string& window, std::string& error) const;
  // Whether the pointer shows now: the picture the server draws for it has any pixel that is
  // not fully transparent. Nothing, with a reason, when that cannot be asked.
  std::optional<bool> PointerShown(std::string& error) const;
  // Ends the X server under the programs shown in it, as a lost display connection does.
  void EndServer() { server_.Stop(); }

 private:
  WindowSlot slot_;  // given up last, once the server has ended
  Child server_;
  Child window_manager_;  // ended before the server, as members go in reverse order
  TempDir home_;
  std::vector<std::string> env_;
};

}  // namespace korvidex::e2e
