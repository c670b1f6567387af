// The mouse in the real window, with real X pointer events: clicks and wheel steps show what
// the headless run of the keys they stand for shows. And the window's title carries the
// program's status line, with a note of where a saved file went for a few seconds.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/window_run.h"
#include "e2e/x_session.h"
#include "editor/status.h"
#include "support/test_support.h"

namespace korvidex::e2e {
namespace {

using namespace std::chrono_literals;

// Start-up answered, "abc" typed: the cursor stands on window cell (21, 11).
const std::string kEditing = "Enter Enter Enter Enter Enter \"abc\"";

// The window runs at scale 4: the 320 x 200 screen fills 1280 x 960, 4 x 4.8 window pixels a
// screen pixel. These are xdotool steps that click the middle of a 320-screen cell, click a
// palette entry, or turn the wheel (button 4 up, 5 down).
// `left` is where the picture starts in a window wider than 4:3.
std::vector<std::string> ClickCell(const std::string& window, int column, int row, int left = 0) {
  return {"mousemove", "--window", window, std::to_string(left + (8 * column + 4) * 4),
          std::to_string((8 * row + 4) * 24 / 5), "click", "1"};
}
std::vector<std::string> ClickPalette(const std::string& window, int palette_row) {
  return {"mousemove", "--window", window, std::to_string(314 * 4), std::to_string((9 * palette_row + 4) * 24 / 5),
          "click", "1"};
}

std::string Times(const char* key, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) (keys += ' ') += key;
  return keys;
}

class WindowMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!FindOnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(x.Start(error)) << error;
  }

  bool Xdotool(std::vector<std::string> args) const {
    args.insert(args.begin(), "xdotool");
    const bool done = x.Run(args).has_value();
    std::this_thread::sleep_for(100ms);  // one report at a time, as a hand clicks
    return done;
  }

  // The window's title once `wanted` says it is the right one, within a bounded wait.
  template <typename Wanted>
  std::string WaitForTitle(const std::string& window, Wanted wanted) const {
    std::string title;
    const auto deadline = Clock::now() + 8s;
    while (Clock::now() < deadline) {
      if (const std::optional<std::string> said = x.Run({"xdotool", "getwindowname", window})) {
        title = said->substr(0, said->find('\n'));
        if (wanted(title)) return title;
      }
      std::this_thread::sleep_for(50ms);
    }
    return title;
  }

  XServer x;
};

TEST_F(WindowMouse, ClicksAndWheelInTheCharacterModeShowWhatTheirKeysShow) {
  WindowAndHeadless run(x, kEditing, "mouse-character");
  ASSERT_TRUE(run.SameFinalScreen());
  const std::string window = *run.window();

  ASSERT_TRUE(Xdotool(ClickCell(window, 25, 4)));
  ASSERT_TRUE(Xdotool({"click", "5"}));
  ASSERT_TRUE(Xdotool({"click", "5"}));
  ASSERT_TRUE(Xdotool(ClickPalette(window, 6)));
  ASSERT_TRUE(Xdotool({"click", "4"}));
  // A click on the ruler means nothing.
  ASSERT_TRUE(Xdotool(ClickCell(window, 0, 8)));

  EXPECT_TRUE(run.ShowsHeadlessScreenOf(kEditing + Times("Right", 4) + Times("Up", 7) + " PgDn PgDn" +
                                        Times("PgDn", 4) + " PgUp"));
}

TEST_F(WindowMouse, AClickInAWiderWindowFindsItsCellAndTheBlackBandsMeanNothing) {
  WindowAndHeadless run(x, kEditing, "mouse-letterbox");
  ASSERT_TRUE(run.SameFinalScreen());
  const std::string window = *run.window();
  ASSERT_TRUE(x.Run({"xdotool", "windowmove", window, "0", "0"}));
  ASSERT_TRUE(x.Run({"xdotool", "windowsize", window, "1600", "960"}));
  // The 1280 x 960 picture stands in the middle, with black bands of 160 pixels at the sides.
  const auto deadline = Clock::now() + 5s;
  while (Clock::now() < deadline) {
    const std::optional<RgbImage> shot = x.Capture(window);
    if (shot && shot->width == 1600) break;
    std::this_thread::sleep_for(50ms);
  }

  ASSERT_TRUE(Xdotool({"mousemove", "--window", window, "60", "400", "click", "1"}));
  ASSERT_TRUE(Xdotool(ClickCell(window, 30, 20, 160)));

  EXPECT_TRUE(run.ShowsHeadlessScreenOf(kEditing + Times("Right", 9) + Times("Down", 9)));
}

TEST_F(WindowMouse, PointerHidesWhileKeysAreTypedAndShowsWhenItMoves) {
  WindowAndHeadless run(x, kEditing, "pointer-hides");
  ASSERT_TRUE(run.SameFinalScreen());
  const std::string window = *run.window();
  std::string error;
  // The state the pointer reaches within a bounded wait.
  const auto settles_at = [&](bool wanted) {
    std::optional<bool> shown;
    const auto deadline = Clock::now() + 5s;
    while (Clock::now() < deadline) {
      shown = x.PointerShown(error);
      if (!shown || *shown == wanted) break;
      std::this_thread::sleep_for(50ms);
    }
    return shown;
  };

  ASSERT_TRUE(Xdotool({"mousemove", "--window", window, "600", "400"}));
  ASSERT_EQ(settles_at(true), std::optional<bool>(true)) << error;
  ASSERT_TRUE(x.Run({"xte", "key Right"}));
  EXPECT_EQ(settles_at(false), std::optional<bool>(false)) << error;
  ASSERT_TRUE(Xdotool({"mousemove", "--window", window, "640", "420"}));
  EXPECT_EQ(settles_at(true), std::optional<bool>(true)) << error;
  EXPECT_TRUE(run.ShowsHeadlessScreenOf(kEditing + " Right")) << "moving the pointer did something";
}

TEST_F(WindowMouse, AClickInTheBitmapModeMovesTheCrossThere) {
  WindowAndHeadless run(x, kEditing + " Ctrl+B", "mouse-bitmap");
  ASSERT_TRUE(run.SameFinalScreen());

  ASSERT_TRUE(Xdotool(ClickCell(*run.window(), 10, 5)));

  EXPECT_TRUE(run.ShowsHeadlessScreenOf(kEditing + " Ctrl+B" + Times("Left", 11) + Times("Up", 6)));
}

TEST_F(WindowMouse, TitleShowsTheStatusAndForAWhileWhereASaveWent) {
  WindowAndHeadless run(x, kEditing, "title");
  ASSERT_TRUE(run.SameFinalScreen());
  const std::string window = *run.window();

  // What the program composes for the same keys, in the character mode, without a notice.
  const auto status_after = [](const std::string& keys) {
    ProgramRun same;
    same.Run(keys);
    same.editor().status.mode = StatusMode::Character;
    same.editor().status.notice.clear();
    return "KORVIDEX - " + StatusText(same.editor());
  };
  const std::string status = status_after(kEditing);
  EXPECT_NE(status.find("| col 21 row 11 | character |"), std::string::npos) << status;
  EXPECT_EQ(WaitForTitle(window, [&](const std::string& title) { return title == status; }), status);

  std::string error;
  const std::string save_keys = " F9 \"rcf\" Enter";
  const std::optional<std::vector<std::string>> save = XteForKeyScript(save_keys, error);
  ASSERT_TRUE(save) << error;
  ASSERT_TRUE(x.SendKeys(*save));
  // The saved drawing has its name at once, in the title.
  const std::string named = status_after(kEditing + save_keys);
  EXPECT_NE(named.find("drawing 1 rcf |"), std::string::npos) << named;
  const std::string saved = "KORVIDEX - Saved A/KRV-ART.RCF | " + named.substr(std::string("KORVIDEX - ").size());
  EXPECT_EQ(WaitForTitle(window, [&](const std::string& title) { return title.starts_with("KORVIDEX - Saved"); }),
            saved);
  // The note goes after about three seconds.
  EXPECT_EQ(WaitForTitle(window, [&](const std::string& title) { return !title.starts_with("KORVIDEX - Saved"); }),
            named);
}

TEST_F(WindowMouse, TitleSaysWhereTheScreenshotKeyWroteItsPicture) {
  WindowAndHeadless run(x, kEditing + " F1", "title-screenshot");
  ASSERT_TRUE(run.SameFinalScreen());

  ASSERT_TRUE(x.Run({"xte", "key F12"}));
  const std::string prefix = "KORVIDEX - Saved " + (run.window_data() / "korvidex-").string();
  const std::string title =
      WaitForTitle(*run.window(), [&](const std::string& shown) { return shown.starts_with(prefix); });
  ASSERT_TRUE(title.starts_with(prefix)) << title;
  const std::string path = title.substr(std::string("KORVIDEX - Saved ").size(), title.find(" | ") - 17);
  EXPECT_TRUE(path.ends_with(".png")) << path;
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

TEST_F(WindowMouse, ShiftF12ExportsTheActiveDrawingAsPdfAndSvgAndTheTitleSaysWhere) {
  WindowAndHeadless run(x, kEditing, "title-export");
  ASSERT_TRUE(run.SameFinalScreen());

  ASSERT_TRUE(x.Run({"xte", "keydown Shift_L", "key F12", "keyup Shift_L"}));
  const std::filesystem::path pdf = run.window_data() / "EXPORTS" / "DRAWING1.pdf";
  const std::string prefix = "KORVIDEX - Exported " + pdf.string() + " and .svg | ";
  const std::string title =
      WaitForTitle(*run.window(), [&](const std::string& shown) { return shown.starts_with(prefix); });
  EXPECT_TRUE(title.starts_with(prefix)) << title;
  EXPECT_TRUE(std::filesystem::exists(pdf));
  // The typed text is in the picture as text, and no key reached the editor.
  EXPECT_NE(ReadFileText(run.window_data() / "EXPORTS" / "DRAWING1.svg").find(">abc</text>"), std::string::npos);
  EXPECT_TRUE(run.ShowsHeadlessScreenOf(kEditing));
}

}  // namespace
}  // namespace korvidex::e2e
