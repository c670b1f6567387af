// The editor in a real window, driven by real X key events, shows what the headless run of
// the same keys shows; and `make run` opens it, or says in one line how to run headless.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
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

// The message names the README's section on key scripts, and an example script that is there
// and runs headless to its end.
TEST(MakeRun, WithoutADisplayPointsAtTheKeyScriptSectionAndAnExampleThatRuns) {
  const std::optional<std::string> said =
      RunCommand({"bash", kRunWindow, KORVIDEX_BINARY_DIR "/korvidex"}, {"PATH=/usr/bin:/bin"});
  ASSERT_TRUE(said) << "run-window failed";

  const std::string readme = ReadFileText(KORVIDEX_TEST_DIR "/../../README.md");
  const std::string section = "Running without a window";
  EXPECT_NE(said->find("\"" + section + "\""), std::string::npos) << *said;
  EXPECT_NE(readme.find("### " + section + "\n"), std::string::npos) << "the README has that section";

  const std::string before = "for example ";
  const size_t at = said->find(before);
  ASSERT_NE(at, std::string::npos) << *said;
  const size_t start = at + before.size();
  const std::filesystem::path example = said->substr(start, said->find(')', start) - start);
  ASSERT_TRUE(std::filesystem::exists(example)) << example;
  // Run where it may write the pictures it names.
  const TempFolder work;
  EXPECT_TRUE(RunCommand({"bash", "-c", "cd \"$0\" && exec \"$1\" --headless --keys \"$2\" --data data", work.path().string(),
                          KORVIDEX_BINARY_DIR "/korvidex", example.string()},
                         {"PATH=/usr/bin:/bin"}))
      << "the example ends with status 0";
  EXPECT_TRUE(std::filesystem::exists(work / "data" / "A" / "KRV-ART.RCF")) << "the example saved its drawing";
}

}  // namespace
}  // namespace korvidex::e2e
