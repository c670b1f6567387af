// The key test in a real window: an X server of its own (Xvfb), real X key events (xte), and
// the key texts and shift states the program reports on standard output.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/keytest.h"
#include "e2e/x_session.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

using namespace std::chrono_literals;
using e2e::Child;
using e2e::Clock;
using e2e::Pipe;
using e2e::ReadAll;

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
  e2e::XServer x;
  std::string error;
  if (!x.Start(error)) GTEST_SKIP() << error;
  ASSERT_TRUE(e2e::FindOnPath("xte")) << "xte (xautomation) is needed; scripts/install-deps installs it";
  ASSERT_TRUE(e2e::FindOnPath("xdotool")) << "xdotool is needed; scripts/install-deps installs it";
  const std::string program = KORVIDEX_BINARY_DIR "/korvidex";
  ASSERT_EQ(access(program.c_str(), X_OK), 0) << program << " is not built";

  // The desktop's NumLock is switched on before the program starts: the program turns the
  // PC's locks off itself, so the keypad must still give arrows.
  ASSERT_TRUE(x.Run({"xte", "key Num_Lock"}));

  Pipe output;
  Child korvidex;
  ASSERT_TRUE(korvidex.Start({program, "--keytest", "--data", x.home() + "/data"}, x.env(), output.write_fd));
  output.CloseWrite();
  ASSERT_TRUE(x.FocusWindow("KORVIDEX", korvidex, error)) << error;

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
  std::vector<std::string> xte;
  for (const auto& press : presses) {
    xte.insert(xte.end(), press.begin(), press.end());
    xte.push_back("usleep 30000");
  }
  ASSERT_TRUE(x.SendKeys(xte));

  std::string text;
  EXPECT_TRUE(ReadAll(output.read_fd, text, Clock::now() + 10s)) << "the program did not end after Esc Esc";
  EXPECT_EQ(KeyLines(text), (std::vector<std::string>{"key 54 shift 1", "key 0 77 shift 0", "key 13 shift 4",
                                                      "key 13 shift 0", "key 0 120 shift 8", "key 0 67 shift 0",
                                                      "key 0 112 shift 8", "key 27 shift 0", "key 27 shift 0"}));
  EXPECT_EQ(korvidex.Wait(5s), std::optional<int>(0));
}

}  // namespace
}  // namespace korvidex
