/*
 * Feeds key scripts to a Machine through a headless host and checks what a running program would
 * see. Reading uses up the script step by step, so the order of the calls is part of what is
 * tested. Time is virtual: Idle and Pace move the host's clock, and expected times are noon plus
 * the seconds passed.
 */
#include "platform/headless_host.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace korvidex {
namespace {

// 43200 seconds after midnight, where the host's clock stands before a script or a wait moves it.
constexpr double kNoon = 12 * 3600.0;

TEST(HeadlessHost, HandsOverOneKeyPerPollWithItsShiftStateAndKeepsTheClock) {
  TestMachine t;
  t.Keys("a RShift+KP6 Ctrl+M");
  EXPECT_EQ(t.machine.ReadKey(), KeyText::Character('a'));
  // The rest of the script must not be queued ahead: the shift state checked next belongs to the
  // key just read, and would be lost if the following key had already arrived.
  EXPECT_FALSE(t.machine.keyboard.HasKey());
  EXPECT_EQ(t.machine.ShiftState(), 0);
  EXPECT_EQ(t.machine.ReadKey(), KeyText::Character('6'));
  EXPECT_EQ(t.machine.ShiftState(), shift::kRightShift);
  t.machine.Idle(5.0);  // a key is ready: no time passes
  EXPECT_EQ(t.machine.ReadKey(), KeyText::Character(13));
  EXPECT_EQ(t.machine.ShiftState(), shift::kCtrl);
  EXPECT_DOUBLE_EQ(t.host.SecondsSinceMidnight(), kNoon);
  EXPECT_TRUE(t.host.ScriptFinished());
}

TEST(HeadlessHost, TypedTextArrivesOneKeyPerPollWithShiftForCapitals) {
  TestMachine t;
  t.Keys("\"aB!\" Esc");
  EXPECT_EQ(t.machine.ReadKey(), KeyText::Character('a'));
  EXPECT_EQ(t.machine.ShiftState(), 0);
  EXPECT_FALSE(t.machine.keyboard.HasKey());
  EXPECT_EQ(t.machine.ReadKey(), KeyText::Character('B'));
  EXPECT_EQ(t.machine.ShiftState(), shift::kLeftShift);
  EXPECT_EQ(t.machine.ReadKey(), KeyText::Character('!'));
  EXPECT_EQ(t.machine.ShiftState(), shift::kLeftShift);
  EXPECT_FALSE(t.host.ScriptFinished());
  EXPECT_EQ(t.machine.ReadKey(), KeyText::Character(27));
  EXPECT_TRUE(t.host.ScriptFinished());
}

TEST(HeadlessHost, AKeyThatGivesNothingIsPressedWithoutDeliveringAKey) {
  TestMachine t;
  t.Keys("KP5 a");
  // The keypad 5 without Ctrl has no key text, so its press takes up one whole poll and the 'a'
  // comes only with the next.
  EXPECT_TRUE(t.machine.ReadKey().Empty());
  EXPECT_EQ(t.machine.ReadKey(), KeyText::Character('a'));
}

TEST(HeadlessHost, EndOfScriptEndsTheRunWhenTheProgramNextWaits) {
  TestMachine t;
  t.Keys("Esc");
  EXPECT_EQ(t.machine.WaitKey(), KeyText::Character(27));
  // Polling past the end of the script is allowed and gives an empty key; only a call that waits
  // throws, since nothing more could ever wake it.
  EXPECT_TRUE(t.machine.ReadKey().Empty());
  EXPECT_THROW(t.machine.Idle(1.0), RunEnded);
  EXPECT_THROW(t.machine.WaitKey(), RunEnded);
}

TEST(HeadlessHost, WaitHoldsTheNextKeyUntilThatMuchVirtualTimeHasPassed) {
  TestMachine t;
  t.Keys("wait:2 x");
  EXPECT_TRUE(t.machine.ReadKey().Empty());
  t.machine.Idle(0.75);
  EXPECT_DOUBLE_EQ(t.host.SecondsSinceMidnight(), kNoon + 0.75);
  EXPECT_TRUE(t.machine.ReadKey().Empty());
  // Only 1.25 of the 10 seconds pass, because 0.75 of the 2 are already gone.
  t.machine.Idle(10.0);  // wakes at the end of the wait, not at the timeout
  EXPECT_DOUBLE_EQ(t.host.SecondsSinceMidnight(), kNoon + 2.0);
  EXPECT_EQ(t.machine.ReadKey(), KeyText::Character('x'));
}

TEST(HeadlessHost, PacingCountsTowardsAWait) {
  TestMachine t;
  t.Keys("wait:1 x");
  EXPECT_TRUE(t.machine.ReadKey().Empty());
  t.machine.Pace(0.6);
  EXPECT_TRUE(t.machine.ReadKey().Empty());
  // Pace is not cut short as Idle is: 0.6 + 0.6 passes the 1 second of the wait, and the clock
  // then reads noon plus 1.2, not plus 1.0.
  t.machine.Pace(0.6);
  EXPECT_EQ(t.machine.ReadKey(), KeyText::Character('x'));
  EXPECT_DOUBLE_EQ(t.host.SecondsSinceMidnight(), kNoon + 1.2);
}

TEST(HeadlessHost, ClockTokenSetsTheClockAndTheClockRestartsAtMidnight) {
  TestMachine t;
  t.Keys("clock:86399.5 a wait:1 b");
  EXPECT_EQ(t.machine.ReadKey(), KeyText::Character('a'));
  EXPECT_DOUBLE_EQ(t.host.SecondsSinceMidnight(), 86399.5);
  // One second after 86399.5 is 86400.5, which is past the end of the day and so reads as 0.5.
  EXPECT_EQ(t.machine.WaitKey(), KeyText::Character('b'));
  EXPECT_NEAR(t.host.SecondsSinceMidnight(), 0.5, 1e-9);
}

TEST(HeadlessHost, ScreenshotIsTheScreenShownWhenTheProgramNextWaits) {
  TempFolder folder;
  const std::filesystem::path shot = folder / "shot.pgm";
  TestMachine t;
  t.Keys("a screenshot:" + shot.string() + " b");
  t.machine.screen.SetScreenMode(ScreenMode::Graphics640);
  EXPECT_EQ(t.machine.ReadKey(), KeyText::Character('a'));
  // Plotted after 'a' was read, when the screenshot is next in the script, so its presence in the
  // file shows that the picture is taken at the wait and not earlier.
  t.machine.screen.PlotPixel(3, 0, 1);
  // The key after the screenshot is held back until the program has waited once.
  EXPECT_TRUE(t.machine.ReadKey().Empty());
  EXPECT_FALSE(std::filesystem::exists(shot));
  t.machine.Idle(1.0);
  // The Idle that writes the file returns without using any of its second.
  EXPECT_DOUBLE_EQ(t.host.SecondsSinceMidnight(), kNoon);
  const std::vector<uint8_t> bytes = ReadFileBytes(shot);
  const std::string header = "P5\n640 200\n1\n";
  ASSERT_EQ(bytes.size(), header.size() + 640 * 200);
  // A pixel is one byte, so (3, 0) lies 3 bytes after the header; its neighbour is checked too, to
  // catch a shift by one.
  EXPECT_EQ(bytes[header.size() + 3], 1);
  EXPECT_EQ(bytes[header.size() + 2], 0);
  EXPECT_EQ(t.machine.ReadKey(), KeyText::Character('b'));
  EXPECT_EQ(t.host.screenshot_failures(), 0);
}

TEST(HeadlessHost, ScreenshotThatCannotBeWrittenIsCountedAndTheRunGoesOn) {
  TestMachine t;
  t.Keys("screenshot:/nonexistent-folder/x.png a");
  EXPECT_EQ(t.machine.WaitKey(), KeyText::Character('a'));
  EXPECT_EQ(t.host.screenshot_failures(), 1);
  EXPECT_NE(t.host.screenshot_error().find("x.png"), std::string::npos);
}

TEST(HeadlessHost, LoadScriptRefusesABadScriptAndKeepsTheOldOne) {
  HeadlessHost host;
  KeyScriptError error;
  ASSERT_TRUE(host.LoadScript("a", error));
  EXPECT_FALSE(host.LoadScript("b\nc Bogus", error));
  EXPECT_EQ(error.line, 2);
  EXPECT_EQ(error.column, 3);
  Machine machine{host};
  EXPECT_EQ(machine.ReadKey(), KeyText::Character('a'));
  EXPECT_TRUE(machine.ReadKey().Empty());
}

}  // namespace
}  // namespace korvidex
