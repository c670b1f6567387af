// The window program on a machine that lacks a display or a sound card: it says so in one
// line, or nothing at all, instead of hanging invisibly or filling the terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/x_session.h"

namespace korvidex::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kBinary = KORVIDEX_BINARY_DIR "/korvidex";

// What the program wrote to standard output and error, and how it ended.
struct Ended {
  std::string output;
  std::optional<int> status;
  Clock::duration took{};
};

Ended RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  Ended ended;
  Pipe out;
  Child program;
  const auto start = Clock::now();
  if (!program.Start(argv, env, out.write_fd, Child::Noise::WithOutput)) return ended;
  out.CloseWrite();
  ReadAll(out.read_fd, ended.output, Clock::now() + 10s);
  ended.status = program.Wait(5s);
  ended.took = Clock::now() - start;
  return ended;
}

// A display number that no X server on this machine listens on.
std::string UnusedDisplay() {
  int number = 900;
  std::error_code ignored;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number), ignored)) ++number;
  return ":" + std::to_string(number);
}

TEST(WindowWithoutDisplay, ADisplayWithoutAServerIsReportedInOneLineWithTheHeadlessHint) {
  TempDir home;
  const char* path = std::getenv("PATH");
  const Ended ended = RunToEnd({kBinary, "--data", home.path() + "/data"},
                               {"DISPLAY=" + UnusedDisplay(), "HOME=" + home.path(),
                                std::string("PATH=") + (path ? path : "/usr/bin:/bin"), "SDL_AUDIODRIVER=dummy"});

  EXPECT_EQ(ended.status, std::optional<int>(1)) << ended.output;
  EXPECT_LT(ended.took, 2s);
  EXPECT_EQ(std::count(ended.output.begin(), ended.output.end(), '\n'), 1) << ended.output;
  EXPECT_NE(ended.output.find("cannot open a window"), std::string::npos) << ended.output;
  EXPECT_NE(ended.output.find("--headless --keys FILE"), std::string::npos) << ended.output;
}

TEST(WindowWithoutSoundCard, TheFirstBeepPrintsNothing) {
  if (!FindOnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  XServer x;
  std::string error;
  ASSERT_TRUE(x.Start(error)) << error;
  // The server's environment, but with the sound driver SDL would really choose.
  std::vector<std::string> env;
  for (const std::string& variable : x.env()) {
    if (variable.rfind("SDL_AUDIODRIVER=", 0) != 0) env.push_back(variable);
  }
  TempDir data;
  Pipe out;
  Child program;
  ASSERT_TRUE(program.Start({kBinary, "--data", data.path() + "/data"}, env, out.write_fd, Child::Noise::WithOutput));
  out.CloseWrite();
  ASSERT_TRUE(x.FocusWindow("KORVIDEX", program, error)) << error;

  // Loading a drawing that is not there shows "file not found" with a beep.
  const std::optional<std::vector<std::string>> keys =
      XteForKeyScript("Enter Enter Enter Enter Enter F3 \"nothere\" Enter", error);
  ASSERT_TRUE(keys) << error;
  ASSERT_TRUE(x.SendKeys(*keys));
  std::this_thread::sleep_for(2500ms);
  ASSERT_TRUE(program.Running());
  program.Stop();

  std::string output;
  ReadAll(out.read_fd, output, Clock::now() + 5s);
  EXPECT_EQ(output, "");
}

}  // namespace
}  // namespace korvidex::e2e
