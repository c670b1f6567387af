// The editor in a real window, driven by real X key events, shows what the headless run of
// the same keys shows; and `make run` opens it, or says in one line how to run headless.

#include <gtest/gtest.h>

#include <string>

#include "e2e/program_run.h"
#include "e2e/window_run.h"
#include "e2e/x_session.h"

namespace korvidex::e2e {
namespace {

const std::string kRunWindow = KORVIDEX_TEST_DIR "/../../scripts/run-window";

TEST(WindowRun, EditingSessionShowsTheHeadlessScreenInBothBlinkPhases) {
  if (!FindOnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  XServer x;
  std::string error;
  ASSERT_TRUE(x.Start(error)) << error;

  const WindowAndHeadless run(x, ReadFileText(KORVIDEX_TEST_DIR "/scripts/editor_session.keys"), "editor-session");

  EXPECT_TRUE(run.SameFinalScreen());
}

TEST(MakeRun, OpensTheTitleScreenAndEnterAtEveryQuestionReachesTheEditorWithTheShippedSets) {
  if (!FindOnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  XServer x;
  std::string error;
  ASSERT_TRUE(x.Start(error)) << error;

  const WindowAndHeadless run(x, "Enter Enter Enter Enter Enter", "make-run", WindowAndHeadless::Launch::MakeRun);

  EXPECT_TRUE(run.SameFinalScreen());
  EXPECT_EQ(ReadFileText(run.window_drive_a() / "KRV-CHR.DAE"), ReadFileText(run.headless_drive_a() / "KRV-CHR.DAE"))
      << "the default data folder got the shipped files";
}

TEST(MakeRun, WithoutADisplaySaysSoInOneLineWithTheHeadlessCommand) {
  const std::optional<std::string> said =
      RunCommand({"bash", kRunWindow, KORVIDEX_BINARY_DIR "/korvidex"}, {"PATH=/usr/bin:/bin"});

  ASSERT_TRUE(said) << "run-window failed";
  EXPECT_EQ(said->find('\n'), said->size() - 1) << *said;
  EXPECT_NE(said->find("No display"), std::string::npos) << *said;
  EXPECT_NE(said->find(KORVIDEX_BINARY_DIR "/korvidex --headless --keys FILE"), std::string::npos) << *said;
}

}  // namespace
}  // namespace korvidex::e2e
