/*
 * Drives RunSteps with small scripted steps instead of the real editor, recording the places it
 * visits, the failure codes it reports and the messages it pauses on. The fixture's step throws
 * once at its starting place, and the tests then look at where control goes with and without a
 * designated handler. The last test supplies its own loop to check the predicate that ends a run.
 */
#include "editor/step_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/dos_error.h"
#include "editor/editor_fixture.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

// Reads the message box line each time an error text pauses on screen.
class MessageReadingHost : public HeadlessHost {
 public:
  void Pace(double seconds) override {
    // The text has to be read while the pause is on, since the box may be gone once the run
    // returns. Before anything has been presented there is no screen to read.
    if (const Screen* screen = last_presented()) messages.push_back(TextAt(*screen, 23, 10, 21));
    HeadlessHost::Pace(seconds);
  }
  std::vector<std::string> messages;
};

class StepLoopTest : public ::testing::Test {
 protected:
  StepLoopTest() : machine(host), editor(std::make_unique<Editor>(machine)) {
    editor->cursor_cell = Cell{14, 22};
    editor->saved_cursor_cell = editor->cursor_cell;
    RedrawEditorScreen(*editor);
  }

  // A step that fails with code 53 at the loop top and otherwise ends the run.
  Resume Run() {
    // The place is recorded before the throw, so the failed visit counts too. The empty third
    // member leaves the run without a stopping predicate, and it ends through Quit.
    const StepLoop loop{[this](Editor&, Resume where) -> Resume {
                          visited.push_back(where);
                          if (where == Resume::Directory) throw DosError{53};
                          return Resume::Quit;
                        },
                        [this](int code) { failures.push_back(code); }, {}};
    return RunSteps(*editor, Resume::Directory, loop);
  }

  MessageReadingHost host;
  Machine machine;
  std::unique_ptr<Editor> editor;
  std::vector<Resume> visited;
  std::vector<int> failures;
};

Resume ResumeAtRedraw(Editor&, int) { return Resume::Redraw; }

TEST_F(StepLoopTest, AFailureGoesToTheHandlerInForceAndControlToWhereItResumes) {
  // The handler's return value picks the next step, so the run goes from Directory to Redraw, and
  // no message pauses on screen.
  DesignateHandler(*editor, &ResumeAtRedraw, "test");
  EXPECT_EQ(Run(), Resume::Quit);
  EXPECT_EQ(failures, std::vector<int>{53});
  EXPECT_EQ(visited, (std::vector<Resume>{Resume::Directory, Resume::Redraw}));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(StepLoopTest, AFailureWithNoHandlerInForceIsShownAndEditingGoesOnAtTheLoopTop) {
  EXPECT_EQ(Run(), Resume::Quit);
  EXPECT_EQ(visited, (std::vector<Resume>{Resume::Directory, Resume::LoopTop}));
  EXPECT_EQ(host.messages, std::vector<std::string>{"   file not found    "});
}

TEST_F(StepLoopTest, TheRunStopsBeforeThePlaceTheCallerDoesNotServe) {
  const StepLoop loop{[this](Editor&, Resume where) {
                        visited.push_back(where);
                        // The predicate refuses BitmapTop, so it comes back as the result without
                        // a second call of the step; had the step been called again, visited would
                        // hold two entries.
                        return Resume::BitmapTop;
                      },
                      {}, [](Resume next) { return next != Resume::BitmapTop; }};
  EXPECT_EQ(RunSteps(*editor, Resume::LoopTop, loop), Resume::BitmapTop);
  EXPECT_EQ(visited, std::vector<Resume>{Resume::LoopTop});
}

}  // namespace
}  // namespace korvidex::testing
