/*
 * Drives the editor's answer to a window close through a scripted host. The machine's close
 * handler turns a reported close into queued keys, which the tests read back, or the close quits
 * at once and throws RunEnded. The host's clock is set by hand, so the tests decide how far apart
 * two closes lie.
 */
#include "editor/close_request.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/editor_fixture.h"

namespace korvidex::testing {
namespace {

class CloseRequestPolicyTest : public EditorTest {
 protected:
  CloseRequestPolicyTest() { machine.SetCloseHandler([this] { AnswerCloseRequest(*editor); }); }
  // The handler captures this and the editor is destroyed before the machine, so it has to go
  // first.
  ~CloseRequestPolicyTest() override { machine.SetCloseHandler({}); }

  // Reports a close, then reads every key it left in the buffer.
  std::vector<KeyText> Close() {
    host.ReportCloseRequest();
    std::vector<KeyText> keys;
    for (KeyText key = machine.ReadKey(); !key.Empty(); key = machine.ReadKey()) keys.push_back(key);
    return keys;
  }

  const std::vector<KeyText> kLeaveAndAsk{KeyText::Character(key::kEsc), KeyText::Character(key::kEsc),
                                          KeyText::Character(key::kEsc), KeyText::Character(key::kEsc),
                                          KeyText::Extended(key::kF10)};
};

TEST_F(CloseRequestPolicyTest, ACloseLeavesAnyModeAndRaisesTheExitQuestions) {
  EXPECT_EQ(Close(), kLeaveAndAsk);
}

TEST_F(CloseRequestPolicyTest, ASecondCloseBeforeTheQuestionsShowQuitsOnlyWithinTheRepeatTime) {
  host.SetClock(100.0);
  ASSERT_EQ(Close(), kLeaveAndAsk);
  host.SetClock(100.0 + kCloseRepeatSeconds - 0.5);
  EXPECT_THROW(Close(), RunEnded);

  // The keys of a close went somewhere that raised no questions: much later, a close asks again.
  host.SetClock(100.0 + kCloseRepeatSeconds + 0.5);
  // Only a second after the close that quit, yet it asks: the repeat time counts from the first
  // close.
  EXPECT_EQ(Close(), kLeaveAndAsk);
}

TEST_F(CloseRequestPolicyTest, TheRepeatTimeRunsOnPastMidnight) {
  host.SetClock(24 * 3600.0 - 1.0);
  ASSERT_EQ(Close(), kLeaveAndAsk);
  // The clock falls from 86399 to 0.5, which is 1.5 seconds later and not a negative time.
  host.SetClock(0.5);
  EXPECT_THROW(Close(), RunEnded);
}

TEST_F(CloseRequestPolicyTest, OnlyQuestionsRaisedByACloseLetTheNextCloseQuit) {
  {
    const ExitQuestionsShown asked_by_f10(*editor);
    EXPECT_EQ(Close(), kLeaveAndAsk);
  }
  {
    // Opened after a close, so the next close quits even a minute on; the guard above opened with
    // none before it.
    const ExitQuestionsShown asked_by_close(*editor);
    host.SetClock(host.SecondsSinceMidnight() + 60.0);
    EXPECT_THROW(Close(), RunEnded);
  }
}

// Keys typed just before the close fill the key buffer in the same poll.
class TypingThenClosingHost : public HeadlessHost {
 public:
  void PumpInput(Keyboard& keyboard) override {
    while (keyboard.FreeSlots() > kKeysToLeaveAnyMode) keyboard.Push(KeyText::Character('a'), 0);
    ReportCloseRequest();
  }
};

TEST(CloseRequestPolicy, ACloseThatFindsNoRoomInTheKeyBufferIsDropped) {
  TypingThenClosingHost host;
  Machine machine(host);
  auto editor = std::make_unique<Editor>(machine);
  machine.SetCloseHandler([&editor] { AnswerCloseRequest(*editor); });

  int typed = 0;
  // The second condition lets the loop start while the buffer is still empty.
  while (machine.keyboard.HasKey() || typed == 0) {
    EXPECT_EQ(machine.ReadKey(), KeyText::Character('a'));
    ++typed;
  }
  EXPECT_FALSE(editor->close_request.questions_pending);
  // The lambda refers to the local editor, which is destroyed before the machine.
  machine.SetCloseHandler({});
}

TEST_F(CloseRequestPolicyTest, WithoutAProgramToAskACloseEndsTheRun) {
  machine.SetCloseHandler({});
  EXPECT_THROW(Close(), RunEnded);
}

TEST_F(CloseRequestPolicyTest, ALostDisplayEndsTheRunAtTheNextKeyPoll) {
  host.ReportDisplayLost();
  EXPECT_THROW(machine.ReadKey(), RunEnded);
}

}  // namespace
}  // namespace korvidex::testing
