// One scripted session per mode in the real window, driven by real X key events: each ends
// with the window's picture compared with the headless run of the same keys, in both blink
// phases, and with every file the two runs wrote compared byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/shipped_disk.h"

#include "e2e/program_run.h"
#include "e2e/window_run.h"
#include "e2e/x_session.h"
#include "support/test_support.h"

namespace korvidex::e2e {
namespace {

struct Session {
  const char* name;
  // A script in tests/e2e/scripts, or keys given here.
  const char* script_file;
  const char* keys;
};

void PrintTo(const Session& c, std::ostream* os) { *os << c.name; }

std::string Script(const Session& session) {
  if (session.script_file == nullptr) return session.keys;
  return ReadFileText(std::string(KORVIDEX_TEST_DIR "/scripts/") + session.script_file);
}

class WindowSession : public ::testing::TestWithParam<Session> {};

TEST_P(WindowSession, ShowsTheHeadlessScreenAndWritesTheSameFiles) {
  XServer x;
  std::string error;
  if (!FindOnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(x.Start(error)) << error;

  const WindowAndHeadless run(x, Script(GetParam()), GetParam().name);

  EXPECT_TRUE(run.SameFinalScreen());
  EXPECT_TRUE(run.SameFiles());
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, WindowSession,
    ::testing::Values(
        // Typing, palette glyphs, a keypad line with a turn, help and back, an area copied
        // into another drawing, save and load.
        Session{"character", "character_session.keys", nullptr},
        // A rectangle, a fill, a circle, a shade taken back with Ctrl-O.
        Session{"bitmap", "bitmap_session.keys", nullptr},
        // A select box grown and moved, and installed.
        Session{"edit", "edit_session.keys", nullptr},
        // The sample set loaded from the directory screen.
        Session{"directory", "directory_session.keys", nullptr},
        // A corrected printout spooled into the data folder's PRINTS folder.
        Session{"print", "print_session.keys", nullptr},
        // The screen saved as a PCX file.
        Session{"pcx", "pcx_session.keys", nullptr},
        // The help screen of each mode, on the 640 x 200 screen.
        Session{"character_help", nullptr, "Enter Enter Enter Enter Enter \"R1\" F1"},
        Session{"bitmap_help", nullptr, "Enter Enter Enter Enter Enter \"R1\" Ctrl+B Right F1"},
        Session{"edit_help", nullptr, "Enter Enter Enter Enter Enter \"R1\" Ctrl+B Ctrl+E PgDn F1"},
        // Back from the bitmap help: the picture comes back with the cross drawn again.
        Session{"bitmap_help_closed", nullptr,
                "Enter Enter Enter Enter Enter \"R1\" Ctrl+B Ctrl+R Ctrl+M Right Right Down Down Ctrl+D F1 Space"}),
    ParamName());

TEST(WindowSession, ExitAfterAnInstallSavesTheUserGlyphsAsTheHeadlessRunDoes) {
  XServer x;
  std::string error;
  if (!FindOnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(x.Start(error)) << error;

  const WindowAndHeadless run(x, ReadFileText(KORVIDEX_TEST_DIR "/scripts/exit_session.keys"), "exit",
                              WindowAndHeadless::Launch::Direct, WindowAndHeadless::Ending::ProgramEnds);

  ASSERT_TRUE(run.SameFinalScreen());
  EXPECT_TRUE(run.SameFiles());
  // The exit did save: the user glyph file is no longer the shipped one.
  const ShippedFile* shipped = FindShippedFile("KRV-CHRU.DAE");
  ASSERT_NE(shipped, nullptr);
  EXPECT_NE(ReadFileBytes(run.window_drive_a() / "KRV-CHRU.DAE"),
            std::vector<uint8_t>(shipped->bytes.begin(), shipped->bytes.end()));
}

}  // namespace
}  // namespace korvidex::e2e
