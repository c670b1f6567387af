/*
 * Checks how key scripts turn into steps: key presses, quoted text, waits, clock settings and
 * screenshots. A good script fills the vector of steps, and a bad one reports a line, a column and
 * a message and leaves the vector alone. Tables hold one token or one faulty script per case.
 * ParseKeyScript makes one step of each typed character, while ParseKeyScriptKeepingText keeps a
 * quoted text whole, so that its length does not multiply the steps.
 */
#include "platform/key_script.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvidex {
namespace {

// A failed parse is reported without ending the test, so callers assert the number of steps before
// they index them.
std::vector<ScriptStep> Parse(std::string_view text) {
  std::vector<ScriptStep> steps;
  KeyScriptError error;
  EXPECT_TRUE(ParseKeyScript(text, steps, error)) << text << ": " << error.message;
  return steps;
}

struct KeyCase {
  const char* token;
  KeyText key;
  uint8_t shift_state;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << "key " << c.token; }

// Takes an int so that the table can hold plain numbers and character literals without a cast in
// each row.
KeyText Ch(int ch) { return KeyText::Character(static_cast<uint8_t>(ch)); }
KeyText Scan(int scan) { return KeyText::Extended(static_cast<uint8_t>(scan)); }

class KeyTokenTest : public ::testing::TestWithParam<KeyCase> {};

// Key and shift state are checked apart because different tokens can give the same key: Enter and
// Ctrl+M both give character 13 and differ only in the Ctrl bit.
TEST_P(KeyTokenTest, GivesThePcKeyTextAndShiftState) {
  const KeyCase& c = GetParam();
  const std::vector<ScriptStep> steps = Parse(c.token);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].kind, ScriptStep::Kind::Key);
  EXPECT_EQ(steps[0].key, c.key) << "bytes " << int(steps[0].key.bytes[0]) << " " << int(steps[0].key.bytes[1]);
  EXPECT_EQ(steps[0].shift_state, c.shift_state);
}

// Ctrl with a letter gives its place in the alphabet, so B is 2 and Z is 26. Function keys count
// up from a base for each modifier: F1 is 59 and F10 is 68, but Ctrl+F10 is 103 and Alt+F1 is 104.
// Keypad keys act as cursor keys unless Shift turns them into digits, and KP5 alone gives an empty
// key. A bare Z types 'z', since a capital needs a Shift token. Names are matched in any case.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTokenTest,
    ::testing::Values(
        KeyCase{"Enter", Ch(13), 0}, KeyCase{"Ctrl+M", Ch(13), shift::kCtrl},
        KeyCase{"Ctrl+LShift+M", Ch(13), shift::kCtrl | shift::kLeftShift}, KeyCase{"Esc", Ch(27), 0},
        KeyCase{"Tab", Ch(9), 0}, KeyCase{"Ctrl+I", Ch(9), shift::kCtrl}, KeyCase{"Backspace", Ch(8), 0},
        KeyCase{"Space", Ch(32), 0}, KeyCase{"Up", Scan(72), 0}, KeyCase{"Down", Scan(80), 0},
        KeyCase{"Left", Scan(75), 0}, KeyCase{"Right", Scan(77), 0}, KeyCase{"Home", Scan(71), 0},
        KeyCase{"End", Scan(79), 0}, KeyCase{"PgUp", Scan(73), 0}, KeyCase{"PgDn", Scan(81), 0},
        KeyCase{"Ins", Scan(82), 0}, KeyCase{"Del", Scan(83), 0}, KeyCase{"F1", Scan(59), 0},
        KeyCase{"F10", Scan(68), 0}, KeyCase{"LShift+F1", Scan(84), shift::kLeftShift},
        KeyCase{"Ctrl+F10", Scan(103), shift::kCtrl}, KeyCase{"Alt+F1", Scan(104), shift::kAlt},
        KeyCase{"Alt+F9", Scan(112), shift::kAlt}, KeyCase{"KP8", Scan(72), 0}, KeyCase{"KP2", Scan(80), 0},
        KeyCase{"KP4", Scan(75), 0}, KeyCase{"KP6", Scan(77), 0}, KeyCase{"KP7", Scan(71), 0},
        KeyCase{"KP1", Scan(79), 0}, KeyCase{"KP9", Scan(73), 0}, KeyCase{"KP3", Scan(81), 0},
        KeyCase{"KP0", Scan(82), 0}, KeyCase{"KP5", KeyText{}, 0}, KeyCase{"Ctrl+KP5", Scan(143), shift::kCtrl}, KeyCase{"RShift+KP6", Ch('6'), shift::kRightShift},
        KeyCase{"LShift+KP2", Ch('2'), shift::kLeftShift}, KeyCase{"a", Ch('a'), 0}, KeyCase{"Z", Ch('z'), 0},
        KeyCase{"7", Ch('7'), 0}, KeyCase{"LShift+a", Ch('A'), shift::kLeftShift},
        KeyCase{"RShift+1", Ch('!'), shift::kRightShift}, KeyCase{"Ctrl+B", Ch(2), shift::kCtrl},
        KeyCase{"Ctrl+z", Ch(26), shift::kCtrl}, KeyCase{"Alt+W", Scan(17), shift::kAlt},
        KeyCase{"Alt+q", Scan(16), shift::kAlt}, KeyCase{"Alt+M", Scan(50), shift::kAlt},
        KeyCase{"Alt+C", Scan(46), shift::kAlt}, KeyCase{"Alt+1", Scan(120), shift::kAlt},
        KeyCase{"Alt+8", Scan(127), shift::kAlt}, KeyCase{"Alt+0", Scan(129), shift::kAlt},
        KeyCase{"ctrl+alt+x", Scan(45), shift::kCtrl | shift::kAlt}, KeyCase{"ENTER", Ch(13), 0},
        KeyCase{"pgdn", Scan(81), 0}, KeyCase{"LShift+RShift+b", Ch('B'), shift::kLeftShift | shift::kRightShift}),
    ParamName());

TEST(KeyScript, TextTypesEachCharacterWithLeftShiftForCapitalsAndShiftedSymbols) {
  const std::vector<ScriptStep> steps = Parse(R"("aB 1!\"\\")");
  const std::string typed = "aB 1!\"\\";
  ASSERT_EQ(steps.size(), typed.size());
  for (size_t i = 0; i < typed.size(); ++i) {
    EXPECT_EQ(steps[i].key, KeyText::Character(static_cast<uint8_t>(typed[i]))) << i;
  }
  const std::vector<uint8_t> shifts = {0, shift::kLeftShift, 0, 0, shift::kLeftShift, shift::kLeftShift, 0};
  for (size_t i = 0; i < shifts.size(); ++i) EXPECT_EQ(steps[i].shift_state, shifts[i]) << i;
}

// A comment runs to the end of its line, so the Enter inside it makes no step and four remain.
// Keywords are read in any case, as CLOCK shows, but the path after "screenshot:" keeps its own.
TEST(KeyScript, TimingAndScreenshotTokensAndComments) {
  const std::vector<ScriptStep> steps =
      Parse("# start\nwait:2.5 Esc # the rest is a comment Enter\n  CLOCK:86399 screenshot:out/Shot.PNG\n");
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].kind, ScriptStep::Kind::Wait);
  EXPECT_DOUBLE_EQ(steps[0].seconds, 2.5);
  EXPECT_EQ(steps[1].key, KeyText::Character(27));
  EXPECT_EQ(steps[2].kind, ScriptStep::Kind::Clock);
  EXPECT_DOUBLE_EQ(steps[2].seconds, 86399.0);
  EXPECT_EQ(steps[3].kind, ScriptStep::Kind::Screenshot);
  EXPECT_EQ(steps[3].path, "out/Shot.PNG");
}

// The upper limit is inclusive for a wait, and 0 is allowed; the error table below refuses
// 86400.01. A clock time must stay under 86400.
TEST(KeyScript, AWaitOfADayAtMostIsAccepted) {
  const std::vector<ScriptStep> steps = Parse("wait:86400 wait:0");
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_DOUBLE_EQ(steps[0].seconds, 86400.0);
}

// Quoted text lands in the step's path field with its escapes already resolved. Such a step covers
// many keys, so the shift state is asked for each character through TypedShiftState.
TEST(KeyScript, KeptTextIsOneStepWhateverItsLength) {
  const std::string typed(100000, 'Q');
  std::vector<ScriptStep> steps;
  KeyScriptError error;
  ASSERT_TRUE(ParseKeyScriptKeepingText("Esc \"" + typed + "\" \"a\\\"b\" Enter", steps, error)) << error.message;
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[1].kind, ScriptStep::Kind::Text);
  EXPECT_EQ(steps[1].path, typed);
  EXPECT_EQ(steps[2].path, "a\"b");
  EXPECT_EQ(TypedShiftState('Q'), shift::kLeftShift);
  EXPECT_EQ(TypedShiftState('q'), 0);
}

struct BadCase {
  const char* script;
  int line;
  int column;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.script; }

class BadScriptTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadScriptTest, ReportsLineAndColumnAndKeepsTheStepsUntouched) {
  const BadCase& c = GetParam();
  // Starts with one step in it, so the size check at the end catches a parser that clears the
  // vector or adds to it before it fails.
  std::vector<ScriptStep> steps(1);
  KeyScriptError error;
  EXPECT_FALSE(ParseKeyScript(c.script, steps, error));
  EXPECT_EQ(error.line, c.line) << c.script;
  EXPECT_EQ(error.column, c.column) << c.script;
  EXPECT_FALSE(error.message.empty());
  EXPECT_EQ(steps.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Errors, BadScriptTest,
                         ::testing::Values(BadCase{"Enter Foo", 1, 7}, BadCase{"Esc\n  F11", 2, 3},
                                           BadCase{"Shift+a", 1, 1}, BadCase{"Ctrl+", 1, 1},
                                           BadCase{"Ctrl+Ctrl+a", 1, 1}, BadCase{"Alt+KP6", 1, 1},
                                           BadCase{"Ctrl+5", 1, 1}, BadCase{"ab", 1, 1},
                                           BadCase{"wait:", 1, 1}, BadCase{"wait:-1", 1, 1},
                                           BadCase{"clock:86400", 1, 1}, BadCase{"Esc\n  wait:86400.01", 2, 3},
                                           BadCase{"screenshot:a.bmp", 1, 1},
                                           BadCase{"Esc \"abc", 1, 5}, BadCase{"\"a\\n\"", 1, 3},
                                           BadCase{"\"a\"b", 1, 4}, BadCase{"a\"b\"", 1, 2},
                                           BadCase{"# x\n\n   \"\xC3\xA9\"", 3, 5}),
                         ParamName());

}  // namespace
}  // namespace korvidex
