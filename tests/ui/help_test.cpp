/*
 * Opens each help page over a drawn picture, closes it with a scripted key and checks what was
 * shown and what was left behind. The keys are queued before the help is called, because it
 * returns only after one is pressed. What the page looked like is learnt through the host: a
 * screenshot taken by the script is decoded into characters, and a watching host notes the
 * palette. What remains afterwards is read from the screen and the editor.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "support/test_support.h"
#include "ui/help.h"

namespace korvidex {
namespace {

constexpr int kPageColumns = 80;
constexpr int kPageRows = 25;

// Remembers the palette the page was shown in.
class PaletteWatchingHost : public HeadlessHost {
 public:
  // Runs whenever the machine shows its screen. The page is the 640-wide screen, so the picture's
  // palette is ignored and the latest page palette wins. The call is passed on so that the
  // headless host still does its own work.
  void Present(const Screen& screen) override {
    if (screen.Mode() == ScreenMode::Graphics640) page_palette = {screen.PaletteColour(0), screen.PaletteColour(1)};
    HeadlessHost::Present(screen);
  }
  // Stays at -1 if no page was ever presented, a value that matches none of the expected palettes.
  std::array<int, 2> page_palette{-1, -1};
};

// Members are built in this order and destroyed in reverse: the machine refers to the host, and
// the editor to the machine.
struct HelpFixture {
  PaletteWatchingHost host;
  Machine machine{host};
  std::unique_ptr<Editor> editor = std::make_unique<Editor>(machine);
  Screen& screen() { return machine.screen; }
};

// A P5 screenshot of the 640 x 200 screen, read back as 25 rows of 80 characters.
std::vector<std::string> PageFromScreenshot(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  // The header is followed by one byte a pixel, row by row, with 1 as the highest value.
  const std::string header = "P5\n640 200\n1\n";
  EXPECT_GE(bytes.size(), header.size() + 640U * 200U);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(header.size())), header);
  // A short file gives no rows, so the caller's row count check stops the test.
  if (bytes.size() < header.size() + 640U * 200U) return {};
  // Draw the shot on a fresh screen, then decode its cells against the font.
  Screen shot;
  shot.SetScreenMode(ScreenMode::Graphics640);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Any non-zero byte becomes ink. Pixel (x, y) is at y * 640 + x after the header.
      if (bytes[header.size() + static_cast<size_t>(y * 640 + x)] != 0) shot.PlotPixel(x, y, 1);
    }
  }
  std::vector<std::string> page;
  for (int row = 1; row <= kPageRows; ++row) page.push_back(TextAt(shot, row, 1, kPageColumns));
  return page;
}

// The expected page, kept as UTF-8 text in which the frame, arrow and corner signs stand
// for their code page 437 characters.
std::vector<std::string> ExpectedPage(std::string_view name) {
  const std::string text = ReadFileText(std::filesystem::path(KORVIDEX_TEST_DIR) / "expected" / name);
  const std::array<std::pair<std::string_view, char>, 8> signs{{{"╔", '\xC9'},
                                                                {"═", '\xCD'},
                                                                {"╗", '\xBB'},
                                                                {"║", '\xBA'},
                                                                {"╚", '\xC8'},
                                                                {"╝", '\xBC'},
                                                                {"↑", '\x18'},
                                                                {"⌐", '\xA9'}}};
  // Starts with one open row, and each line feed opens another. A closing line feed thus leaves an
  // empty row, which is dropped at the end.
  std::vector<std::string> page(1);
  for (size_t at = 0; at < text.size();) {
    if (text[at] == '\n') {
      page.emplace_back();
      ++at;
      continue;
    }
    bool matched = false;
    for (const auto& [utf8, cp437] : signs) {
      // A sign takes several bytes in UTF-8 but one cell on the screen, so it has to become a
      // single character or the columns after it would shift.
      if (std::string_view(text).substr(at, utf8.size()) == utf8) {
        page.back().push_back(cp437);
        at += utf8.size();
        matched = true;
        break;
      }
    }
    // Other bytes are copied as they are, trailing spaces included. The rows read back are 80
    // characters long, so the rows of the file must be too.
    if (!matched) page.back().push_back(text[at++]);
  }
  if (page.back().empty()) page.pop_back();
  return page;
}

// Something in every colour over the whole 320 x 200 screen.
void DrawPicture(Screen& screen) {
  screen.SetScreenMode(ScreenMode::Graphics320);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) screen.PlotPixel(x, y, (x * 7 + y * 3 + x * y) % 4);
  }
}

// One help page: a label for failure messages, the file with its expected text, and the call that
// shows it.
struct HelpCase {
  const char* name;
  const char* expected_page;
  std::function<void(Editor&)> show;
};

const HelpCase kHelpCases[] = {
    {"character", "character_help.txt", [](Editor& editor) { (void)ShowCharacterModeHelp(editor); }},
    {"bitmap_draw", "bitmap_draw_help.txt", ShowBitmapDrawHelp},
    {"bitmap_edit", "bitmap_edit_help.txt", ShowBitmapEditHelp},
};

TEST(HelpScreens, EveryTextStandsAtItsPlaceInTheDoubleFrame) {
  for (const HelpCase& help : kHelpCases) {
    HelpFixture f;
    TempFolder folder;
    const auto shot = folder / "page.pgm";
    DrawPicture(f.screen());
    // The screenshot comes first, while the page is still up; Esc then closes it.
    f.host.AddScript("screenshot:" + shot.string() + " Esc");
    help.show(*f.editor);

    const std::vector<std::string> expected = ExpectedPage(help.expected_page);
    const std::vector<std::string> shown = PageFromScreenshot(shot);
    // Both counts are asserted because the loop below indexes the two lists together.
    ASSERT_EQ(expected.size(), static_cast<size_t>(kPageRows)) << help.name;
    ASSERT_EQ(shown.size(), expected.size()) << help.name;
    for (size_t row = 0; row < expected.size(); ++row) EXPECT_EQ(shown[row], expected[row]) << help.name << " row " << row;
    // Together these show that the help took the closing key itself: no step is left in the script
    // and no key waits for the editor.
    EXPECT_TRUE(f.host.ScriptFinished()) << help.name;
    EXPECT_FALSE(f.machine.keyboard.HasKey()) << help.name << ": the closing key is used up";
  }
}

TEST(HelpScreens, CharacterHelpRemembersTheCursorAndAsksForARedraw) {
  HelpFixture f;
  f.editor->cursor_cell = Cell{23, 7};
  // Starts at a different cell, so the check fails unless the help copies the cursor.
  f.editor->saved_cursor_cell = Cell{1, 1};
  f.host.AddScript("a");
  EXPECT_EQ(ShowCharacterModeHelp(*f.editor), Resume::Redraw);
  EXPECT_EQ(f.editor->saved_cursor_cell, (Cell{23, 7}));
}

TEST(HelpScreens, BitmapHelpsGiveBackEveryPixelAndKeepThePictureInTheSnapshot) {
  for (const auto show : {ShowBitmapDrawHelp, ShowBitmapEditHelp}) {
    HelpFixture f;
    DrawPicture(f.screen());
    // A copy of the video memory, taken before the help draws over it.
    const auto before = f.screen().Video();
    f.host.AddScript("Space");
    show(*f.editor);
    EXPECT_EQ(f.screen().Mode(), ScreenMode::Graphics320);
    EXPECT_TRUE(f.screen().Video() == before);
    // Ctrl-O in the draw mode puts this image back: the picture as the help found it.
    Screen restored;
    restored.SetScreenMode(ScreenMode::Graphics320);
    // Put on a blank screen in the same mode, so a match with the whole video memory shows that
    // the snapshot covers the full picture.
    ASSERT_EQ(restored.PutImage(0, 0, f.editor->bitmap.screen_snapshot, PutMode::Replace), ImageResult::Done);
    EXPECT_TRUE(restored.Video() == before);
  }
}

TEST(HelpScreens, ColourMonitorGetsBlueAndBrightWhiteOnBothScreens) {
  // The default palettes are read from a fresh screen in each mode, so the test does not depend on
  // their values.
  Screen defaults;
  defaults.SetScreenMode(ScreenMode::Graphics640);
  const std::array<int, 2> default_page{defaults.PaletteColour(0), defaults.PaletteColour(1)};
  defaults.SetScreenMode(ScreenMode::Graphics320);
  const std::array<int, 4> default_picture{defaults.PaletteColour(0), defaults.PaletteColour(1),
                                           defaults.PaletteColour(2), defaults.PaletteColour(3)};
  struct Case {
    const char* monitor;
    std::array<int, 2> page;
    std::array<int, 4> picture;
  };
  const Case cases[] = {
      {"C", {1, 15}, {1, default_picture[1], default_picture[2], 15}},
      {"M", default_page, default_picture},
  };
  for (const Case& c : cases) {
    HelpFixture f;
    f.editor->settings.monitor_type = c.monitor;
    DrawPicture(f.screen());
    f.host.AddScript("wait:1 Enter");
    ShowBitmapEditHelp(*f.editor);
    // The page is gone once the help returns, so its palette comes from the host, while that of
    // the picture is read from the screen.
    EXPECT_EQ(f.host.page_palette, c.page) << c.monitor;
    const Screen& screen = f.screen();
    const std::array<int, 4> picture{screen.PaletteColour(0), screen.PaletteColour(1), screen.PaletteColour(2),
                                     screen.PaletteColour(3)};
    EXPECT_EQ(picture, c.picture) << c.monitor;
  }
}

}  // namespace
}  // namespace korvidex
