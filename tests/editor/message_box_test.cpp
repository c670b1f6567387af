/*
 * Checks how error codes become fixed text and how the message box is framed, filled and taken
 * away again. The box tests fill drawing 0 with codes worked out from row and column, so the
 * number read from a screen cell tells which drawing cell is painted there. ShowErrorMessage has
 * already restored the drawing when it returns, so the host reads the box during the pause and the
 * tests examine that record afterwards. The last test calls the installed directory handler as an
 * error would and looks at the screen it leaves.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/dos_error.h"
#include "editor/cells.h"
#include "editor/error_handlers.h"
#include "editor/message_box.h"
#include "editor_fixture.h"
#include "support/editor_writes.h"

namespace korvidex::testing {
namespace {

TEST(ErrorTextTest, KnownCodesHaveTheirTextAndOthersShowTheirNumber) {
  struct Case {
    int code;
    const char* text;
  };
  // The fixed texts are 21 characters long, the width of the box interior. A number is followed by
  // seven spaces whatever its length, so 7 gives 20 characters, 57 gives 21 and 123 gives 22, one
  // more than the interior holds.
  const Case cases[] = {
      {71, "   disk not ready    "}, {61, "    disk full        "}, {53, "   file not found    "},
      {25, "  printer not ready  "}, {64, "    bad file name    "}, {62, "   incomplete file   "},
      {70, "disk write protected "}, {5, "    no file name     "},   {57, " error is # 57       "},
      {27, " error is # 27       "}, {7, " error is # 7       "},   {123, " error is # 123       "},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorText(c.code), c.text) << c.code;
}

// Records what the box interior shows while the message pauses.
class PauseRecordingHost : public HeadlessHost {
 public:
  void Pace(double seconds) override {
    // Before anything has been presented there is no screen to read, and the earlier record stays.
    // Otherwise each pause replaces it, so the text of the last pause is what a test sees.
    if (const Screen* screen = last_presented()) {
      shown.clear();
      for (int column = 8; column <= 31; ++column) {
        // A cell that matches no font character stays '?', which is how a drawing glyph shows up
        // in the record.
        char ch = '?';
        for (int c = 32; c < 127; ++c) {
          if (ShowsFontCharacter(*screen, column, 22, static_cast<uint8_t>(c))) ch = static_cast<char>(c);
        }
        if (ShowsFontCharacter(*screen, column, 22, 179)) ch = '|';
        shown += ch;
      }
    }
    paced_s += seconds;
    HeadlessHost::Pace(seconds);
  }
  std::string shown;  // cell columns 8..31 of row 22
  double paced_s = 0.0;
};

class MessageBoxTest : public ::testing::Test {
 protected:
  MessageBoxTest() : machine(host), editor(std::make_unique<Editor>(machine)) {
    // The first row of a glyph's picture is its own code and the second a common tag, so that no
    // two pictures are alike and a cell can be traced back to its code.
    for (int code = 0; code <= kLastUserCode; ++code) {
      SetGlyphRow(*editor, code, 0, static_cast<uint16_t>(code));
      SetGlyphRow(*editor, code, 1, kGlyphTag);
    }
    // With the view away from the corner, a restore that left out the origin would paint the wrong
    // codes.
    editor->view_origin = ViewOrigin{31, 19};
    for (int row = 0; row < kDrawingRows; ++row) {
      for (int column = 0; column < kDrawingColumns; ++column) {
        editor->document.SetCell(0, row, column, static_cast<GlyphCode>(1000 + row + 81 * column));
      }
    }
    RedrawEditorScreen(*editor);
  }

  // The order matters: the machine is built on the host and the editor on the machine, and they
  // are destroyed in reverse.
  PauseRecordingHost host;
  Machine machine;
  std::unique_ptr<Editor> editor;
};

TEST_F(MessageBoxTest, FrameIsDrawnInTheScreenFont) {
  FrameMessageBox(*editor);
  const Screen& screen = machine.screen;
  EXPECT_TRUE(ShowsFontCharacter(screen, 8, 21, 218));
  EXPECT_TRUE(ShowsFontCharacter(screen, 30, 21, 191));
  EXPECT_TRUE(ShowsFontCharacter(screen, 8, 22, 179));
  EXPECT_TRUE(ShowsFontCharacter(screen, 30, 22, 179));
  EXPECT_TRUE(ShowsFontCharacter(screen, 8, 23, 192));
  EXPECT_TRUE(ShowsFontCharacter(screen, 30, 23, 217));
  for (int column = 9; column <= 29; ++column) {
    EXPECT_TRUE(ShowsFontCharacter(screen, column, 21, 196)) << column;
    EXPECT_TRUE(ShowsFontCharacter(screen, column, 22, ' ')) << column;
    EXPECT_TRUE(ShowsFontCharacter(screen, column, 23, 196)) << column;
  }
  // Nothing outside the box is touched.
  EXPECT_EQ(Shown(screen, 7, 22), 1000 + (19 + 22) + 81 * (31 + 7));
  // Column 31 is the first one right of the box. It shows drawing row 41, column 62, so 1000 + 41
  // + 81 * 62 = 6063.
  EXPECT_EQ(Shown(screen, 31, 22), 1000 + (19 + 22) + 81 * (31 + 31));
}

TEST_F(MessageBoxTest, MessageShowsPausesAndRestoresTheDrawingUnderTheBox) {
  // The two cursor cells differ and a key is pending, so the checks at the end can tell that the
  // cursor went to the saved cell and the key was dropped.
  editor->saved_cursor_cell = Cell{12, 9};
  editor->cursor_cell = Cell{3, 3};
  editor->last_key = KeyText::Character('x');
  FrameMessageBox(*editor);
  ShowErrorMessage(*editor, 53);

  EXPECT_EQ(host.beeps(), 1);
  // The closing '?' is column 31, where the drawing shows beside the box.
  EXPECT_EQ(host.shown, "|   file not found    |?");
  EXPECT_GE(host.paced_s, 1.0);
  for (int column = 8; column <= 30; ++column) {
    for (int row = 21; row <= 23; ++row) {
      EXPECT_EQ(Shown(machine.screen, column, row), 1000 + (19 + row) + 81 * (31 + column)) << column << "," << row;
    }
  }
  EXPECT_EQ(editor->cursor_cell, (Cell{12, 9}));
  EXPECT_TRUE(editor->last_key.Empty());
}

TEST_F(MessageBoxTest, LongNumberCoversTheRightBarButNeverLeavesTheBox) {
  FrameMessageBox(*editor);
  ShowErrorMessage(*editor, 123);
  EXPECT_EQ(host.shown, "| error is # 123       ?");
  FrameMessageBox(*editor);
  // This text has 25 characters, but columns 9 to 30 take 22, so its last three spaces are cut
  // off.
  ShowErrorMessage(*editor, 123456);
  EXPECT_EQ(host.shown.substr(0, 23), "| error is # 123456    ");
  EXPECT_EQ(host.shown.back(), '?');  // cell 31 keeps the drawing
}

TEST_F(MessageBoxTest, DirectoryHandlerReportsAndRebuildsTheEditorScreen) {
  DesignateDirectoryHandler(*editor);
  machine.screen.SetScreenMode(ScreenMode::Graphics640);  // as on the directory screen
  const Resume next = editor->error_handler.handler(*editor, 71);
  EXPECT_EQ(next, Resume::Redraw);
  EXPECT_EQ(host.beeps(), 1);
  EXPECT_EQ(machine.screen.Mode(), ScreenMode::Graphics320);
  // A grid of sample points stands for the whole screen. It is blank here because the handler
  // leaves the painting to whoever acts on Resume::Redraw.
  for (int y = 0; y < 200; y += 7) {
    for (int x = 0; x < 320; x += 5) ASSERT_EQ(machine.screen.Pixel(x, y), 0) << x << "," << y;
  }
}

}  // namespace
}  // namespace korvidex::testing
