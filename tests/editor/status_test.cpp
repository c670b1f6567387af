/*
 * Checks the editor's one-line status text and how it reaches the host. The table cases set editor
 * fields directly and compare StatusText with a whole line. Most other tests cause real events,
 * such as file writes, print jobs and notices, then call PublishStatus and inspect the lines a
 * recording host has collected. They set the host's clock by hand between calls, so lifetimes are
 * exact and nothing waits. A fresh editor has no mode yet and its own part of the line is empty,
 * so tests that leave the mode alone see just notes and notices.
 */
#include "editor/status.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/shipped_disk.h"
#include "core/dos_error.h"
#include "core/memory_image.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "platform/printer.h"
#include "platform/versions.h"
#include "support/test_support.h"
#include "tools/source/glyph_source.h"

namespace korvidex::testing {
namespace {

namespace fs = std::filesystem;

// The name a glyph source gives `code`, so that these tests follow the sources as their
// glyphs are renamed.
std::string SourceName(const char* source, int code) {
  CompiledGlyphSet set;
  SourceError error;
  // The check does not stop the function, because ASSERT_TRUE cannot be used where a value is
  // returned. After a failed compile the search below still runs and may report a second failure.
  EXPECT_TRUE(CompileGlyphSource(ReadFileText(std::string(KORVIDEX_TEST_DIR "/../../assets/") + source), set, error))
      << source << ":" << error.line << ": " << error.message;
  for (const auto& [named, name] : set.names) {
    if (named == code) return name;
  }
  // A code the source does not name fails the test here, rather than letting an empty name slip
  // into an expected line.
  ADD_FAILURE() << source << " names no glyph " << code;
  return {};
}

// A headless host that keeps every status line it is given.
class StatusHost : public HeadlessHost {
 public:
  // Appending rather than overwriting lets a test check how many lines were sent as well as their
  // text, which is how repeated publishing is caught.
  void ShowStatus(const std::string& status) override { shown.push_back(status); }
  std::vector<std::string> shown;
};

class StatusTest : public ::testing::Test {
 protected:
  // Members are constructed in the order of their declaration: the machine needs the host and the
  // editor needs the machine. Keep host, machine and editor in that order; they are also torn down
  // in reverse.
  StatusTest() : machine(host), editor(std::make_unique<Editor>(machine)) {}
  StatusHost host;
  Machine machine;
  std::unique_ptr<Editor> editor;
};

struct StatusCase {
  const char* what;
  StatusMode mode;
  int drawing;
  const char* name;
  ViewOrigin origin;
  Cell cursor;
  // Stands for the cursor in the Bitmap and Edit modes; the character cases leave it empty and use
  // `cursor` instead.
  PixelPoint cross;
  // Tells the two kinds of Bitmap mode apart: "line" gives "bitmap line", while "btmp" gives plain
  // "bitmap".
  const char* prompt_line;
  PaletteCursor palette;
  const char* main_set;
  const char* expected;  // the status line up to the glyph's name
  const char* source;    // the glyph source that names the glyph, or nullptr for none
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// StatusCase. Failures then show the case's short name instead of its raw contents.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.what; }

class StatusTextTest : public StatusTest, public ::testing::WithParamInterface<StatusCase> {};

// Sets every field the line is built from, so no case depends on the editor's defaults, and then
// compares the complete text. A stray or missing separator therefore fails too.
TEST_P(StatusTextTest, NamesDrawingCellModeAndSelectedGlyph) {
  const StatusCase& c = GetParam();
  editor->status.mode = c.mode;
  editor->active_drawing = c.drawing;
  editor->document.SetName(c.drawing, c.name);
  editor->view_origin = c.origin;
  editor->cursor_cell = c.cursor;
  editor->bitmap.pixel_cursor = c.cross;
  editor->prompt_line = c.prompt_line;
  editor->palette_cursor = c.palette;
  editor->main_set_letter = c.main_set;
  std::string expected = c.expected;
  // The name is looked up under the same code the palette position selects, so the number in
  // `expected` and the name after it must belong together.
  if (c.source != nullptr) expected += " " + SourceName(c.source, c.palette.SelectedCode());
  EXPECT_EQ(StatusText(*editor), expected);
}

// Positions add the view origin to the cursor: (40, 20) and (5, 7) give col 45 row 27. In the
// bitmap case the cross at (83, 44) is 10.375 and 5.5 cells of 8 pixels, rounded to 10 and 6; the
// origin (10, 0) makes that col 20 row 6, and the character cursor (36, 24) is ignored. An unknown
// set letter leaves the bare code without a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusTextTest,
    ::testing::Values(
        StatusCase{"start", StatusMode::Character, 0, "hlp", {0, 0}, {18, 11}, {}, "", {0, 0}, "E",
                   "drawing 1 hlp | col 18 row 11 | character | 128", "electronics.glyphs"},
        // The capacitor, palette column 1 row 10, in a view moved on by (40, 20).
        StatusCase{"moved view", StatusMode::Character, 2, "rcf", {40, 20}, {5, 7}, {}, "", {1, 10}, "E",
                   "drawing 3 rcf | col 45 row 27 | character | 252", "electronics.glyphs"},
        StatusCase{"general set", StatusMode::Character, 0, "hlp", {0, 0}, {1, 1}, {}, "", {1, 10}, "g",
                   "drawing 1 hlp | col 1 row 1 | character | 252", "general.glyphs"},
        StatusCase{"unknown set", StatusMode::Character, 0, "hlp", {0, 0}, {1, 1}, {}, "", {1, 10}, "X",
                   "drawing 1 hlp | col 1 row 1 | character | 252", nullptr},
        // In the bitmap modes the cross is the cursor, rounded to the nearest cell corner.
        StatusCase{"bitmap", StatusMode::Bitmap, 7, "dic", {10, 0}, {36, 24}, {83, 44}, "btmp", {0, 0}, "E",
                   "drawing 8 dic | col 20 row 6 | bitmap | 128", "electronics.glyphs"},
        StatusCase{"line", StatusMode::Bitmap, 0, "hlp", {0, 0}, {36, 24}, {300, 188}, "line", {0, 0}, "E",
                   "drawing 1 hlp | col 38 row 24 | bitmap line | 128", "electronics.glyphs"},
        StatusCase{"edit", StatusMode::Edit, 0, "hlp", {0, 0}, {36, 24}, {16, 16}, "edit", {0, 0}, "E",
                   "drawing 1 hlp | col 2 row 2 | bitmap edit | 128", "electronics.glyphs"},
        StatusCase{"start-up", StatusMode::None, 0, "hlp", {0, 0}, {18, 11}, {}, "", {0, 0}, "E", "", nullptr}),
    ParamName());

TEST(GlyphLabel, UserGlyphsAreNamedByTheirCode) {
  EXPECT_EQ(GlyphLabel("E", 4097), "user glyph 4097");
  EXPECT_EQ(GlyphLabel("E", 216), "216 " + SourceName("electronics.glyphs", 216));
}

// The second call in a row adds no line, since the text is unchanged. The saved file is reported
// in capitals with a slash for the colon. It is still up after 2.9 seconds, so that call adds
// nothing, and is gone at exactly 3.0, when the plain line returns.
TEST_F(StatusTest, PublishesOnlyChangesAndASavedFileForThreeSeconds) {
  editor->status.mode = StatusMode::Character;
  const std::string plain =
      "drawing 1 hlp | col 18 row 11 | character | 128 " + SourceName("electronics.glyphs", 128);
  PublishStatus(*editor);
  PublishStatus(*editor);
  ASSERT_EQ(host.shown, std::vector<std::string>{plain});

  const TempFolder drive;
  machine.drives.Map('A', drive.path());
  machine.drives.WriteTextFile("A:krv-art.rcf", "x");
  PublishStatus(*editor);
  host.SetClock(12 * 3600.0 + 2.9);
  PublishStatus(*editor);
  host.SetClock(12 * 3600.0 + 3.0);
  PublishStatus(*editor);
  EXPECT_EQ(host.shown, (std::vector<std::string>{plain, "Saved A/KRV-ART.RCF | " + plain, plain}));
}

// The mode is still None for the first two calls, so the notes appear alone and then with the
// notice behind them. After three seconds the notice has gone but both notes remain, now ahead of
// the drawing's line.
TEST_F(StatusTest, TheRunsNotesStandFirstFromStartUpOnAndOutliveEveryNotice) {
  AddRunNote(*editor, "another run (process 7) uses this data folder");
  AddRunNote(*editor, "restored drawing 1 (abc)");
  const std::string notes = "another run (process 7) uses this data folder | restored drawing 1 (abc)";
  PublishStatus(*editor);
  PostNotice(*editor, "Saved A/KRV-ART.ABC");
  PublishStatus(*editor);
  editor->status.mode = StatusMode::Character;
  host.SetClock(12 * 3600.0 + 3.0);
  PublishStatus(*editor);
  EXPECT_EQ(host.shown, (std::vector<std::string>{
                            notes, notes + " | Saved A/KRV-ART.ABC",
                            notes + " | drawing 1 hlp | col 18 row 11 | character | 128 " +
                                SourceName("electronics.glyphs", 128)}));
}

TEST_F(StatusTest, ASaveOverAFileTooLargeToKeepSaysSoAndNoFailure) {
  const TempFolder data;
  machine.drives.Map('A', data.path() / "A");
  fs::create_directories(data.path() / "A");
  machine.drives.KeepVersionsIn(data.path() / "VERSIONS");
  machine.drives.WriteTextFile("A:KRV-ART.BIG", "x");
  // Resizing makes the existing file one byte larger than kVersionsBytes without writing that much
  // data. The next write still succeeds, and the single line reports both the save and the version
  // that was not kept.
  fs::resize_file(data.path() / "A" / "KRV-ART.BIG", kVersionsBytes + 1);
  machine.drives.WriteTextFile("A:KRV-ART.BIG", "y");
  PublishStatus(*editor);
  ASSERT_EQ(host.shown.size(), 1U);
  EXPECT_EQ(host.shown[0], "Saved A/KRV-ART.BIG, its earlier version too large to keep");
}

// The drive is mapped to a folder that was never created. The caller gets the DosError and the
// title still reports the failure, naming the mapped host folder rather than the file or the drive
// letter.
TEST_F(StatusTest, AFailedWriteNamesTheHostPath) {
  const TempFolder data;
  machine.drives.Map('B', data.path() / "missing");
  EXPECT_THROW(machine.drives.WriteTextFile("B:KRV-ART.RCF", "x"), DosError);
  PublishStatus(*editor);
  ASSERT_EQ(host.shown.size(), 1U);
  EXPECT_EQ(host.shown[0], "Not saved: " + (data.path() / "missing").string());
}

// A print job that fails, at opening or at its end, names where it was going and why; a
// command is named by its port alone.
struct FailedPrintCase {
  const char* what;
  const char* target;  // --printer's TARGET, "%" standing for a folder that exists
  const char* shown;   // what the title names, "%" as above
};

void PrintTo(const FailedPrintCase& c, std::ostream* os) { *os << c.what; }

class FailedPrintTest : public StatusTest, public ::testing::WithParamInterface<FailedPrintCase> {};

// Replaces the first "%" only and returns text without one unchanged. It serves both the target
// and the expected title, so the temporary folder's path agrees in the two.
std::string InFolder(std::string text, const std::filesystem::path& folder) {
  if (const size_t at = text.find('%'); at != std::string::npos) text.replace(at, 1, folder.string());
  return text;
}

TEST_P(FailedPrintTest, NamesTheTargetInTheTitle) {
  const TempFolder data;
  machine.printer.Map("LPT1", ParsePrinterTarget(InFolder(GetParam().target, data.path())));
  const std::vector<uint8_t> bytes = {'x', '\n'};
  // Opening, writing and closing share one block because the cases fail at different stages, and
  // any of them may throw. The port is given as "lpt1:" though it was mapped as "LPT1", so letter
  // case and the colon must not matter.
  EXPECT_THROW(
      {
        const std::unique_ptr<PrinterJob> job = machine.printer.Open("lpt1:");
        job->Write(bytes);
        job->Close();
      },
      DosError);
  PublishStatus(*editor);
  PublishStatus(*editor);
  EXPECT_EQ(host.shown, std::vector<std::string>{"Not printed: " + InFolder(GetParam().shown, data.path())});
}

// In command_fails, cat first reads all the input, so the job fails through its exit status 3 and
// not through a broken pipe while writing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedPrintTest,
    ::testing::Values(FailedPrintCase{"spool_folder_unmakable", "/proc/korvidex-spool/", "/proc/korvidex-spool/ (no such folder)"},
                      // Even root may not make a folder there.
                      FailedPrintCase{"spool_folder_unwritable", "/sys/korvidex-spool/", "/sys/korvidex-spool/ (folder not writable)"},
                      FailedPrintCase{"file_in_missing_folder", "%/gone/out.prn", "%/gone/out.prn (no such folder)"},
                      FailedPrintCase{"command_fails", "|cat >/dev/null; exit 3", "LPT1 (exit status 3)"},
                      FailedPrintCase{"pdf_without_writer", "pdf:%/job.pdf", "%/job.pdf (no PDF writer is built in)"},
                      FailedPrintCase{"lp_without_writer", "lp:Office_2", "lp:Office_2 (no PDF writer is built in)"}),
    ParamName());

// The amplifier sample in drawing 1, the character mode and the cursor on its drawing cell
// (row, column), with the view at its first page.
void ShowAmplifier(Editor& editor, int row, int column) {
  // The ASSERT macros need a function returning void, and a failure leaves only this helper; the
  // calling test goes on.
  const ShippedFile* file = FindShippedFile("KRV-ART.DIC");
  ASSERT_NE(file, nullptr);
  MemoryImageResult parsed = MemoryImageResult::Done;
  editor.document.LoadDrawing(0, [&](std::span<uint16_t> cells, size_t& bytes) {
    parsed = ParseMemoryImage(file->bytes, cells);
    bytes = cells.size_bytes();
  });
  ASSERT_EQ(parsed, MemoryImageResult::Done);
  editor.status.mode = StatusMode::Character;
  editor.document.SetName(0, "dic");
  // The parameters come as row, column but Cell takes the column first, hence the swap.
  editor.cursor_cell = Cell{static_cast<int16_t>(column), static_cast<int16_t>(row)};
}

// Searches for parts of the line, so the glyph's name at its end does not matter. The last search
// starts at the colon and leaves the net's label open, because the cut may change it; what counts
// is that C1.2 is gone while Q1.B, R1.2 and R2.1 remain.
TEST_F(StatusTest, TheCursorOnAWireNamesItsNetAndTheLeadsOnIt) {
  // The wire from C1 to the junction at the transistor's base, then a blank cell beside it.
  ShowAmplifier(*editor, 10, 7);
  EXPECT_NE(StatusText(*editor).find(" | col 7 row 10 | net N1: C1.2 Q1.B R1.2 R2.1 | character | "), std::string::npos)
      << StatusText(*editor);
  editor->cursor_cell = Cell{7, 11};
  EXPECT_EQ(StatusText(*editor).find("net "), std::string::npos) << StatusText(*editor);
  // The ground names its net; a changed drawing is read again: a letter over the wire cuts
  // C1 off the base.
  editor->cursor_cell = Cell{14, 15};
  EXPECT_NE(StatusText(*editor).find(" | net GND: R2.2 RE.2 | "), std::string::npos) << StatusText(*editor);
  editor->document.SetCell(0, 10, 6, 'X');
  editor->cursor_cell = Cell{7, 10};
  EXPECT_NE(StatusText(*editor).find(": Q1.B R1.2 R2.1 | "), std::string::npos) << StatusText(*editor);
}

// A failed print stays up longer than a save: it is still shown at 104.5, 4.5 seconds on, and gone
// at 105.1. With no mode set, its end publishes an empty line.
TEST_F(StatusTest, AFailedPrintSaysWhyForFiveSeconds) {
  machine.printer.Map("LPT1", ParsePrinterTarget("|exit 3"));
  host.SetClock(100.0);
  EXPECT_THROW(
      {
        const std::unique_ptr<PrinterJob> job = machine.printer.Open("LPT1");
        job->Close();
      },
      DosError);
  PublishStatus(*editor);
  host.SetClock(104.5);
  PublishStatus(*editor);
  host.SetClock(105.1);
  PublishStatus(*editor);
  EXPECT_EQ(host.shown, (std::vector<std::string>{"Not printed: LPT1 (exit status 3)", ""}));
}

// The clock counts seconds of the day and restarts at 86400. From 86399 to 1.0 is 2 seconds, so
// the notice still shows; at 2.5 it is 3.5 seconds old and has ended. A plain subtraction would
// give a negative age.
TEST_F(StatusTest, ANoticeRunsOnPastMidnight) {
  host.SetClock(86399.0);
  PostNotice(*editor, "Printed to LPT1");
  host.SetClock(1.0);
  PublishStatus(*editor);
  host.SetClock(2.5);
  PublishStatus(*editor);
  EXPECT_EQ(host.shown, (std::vector<std::string>{"Printed to LPT1", ""}));
}

}  // namespace
}  // namespace korvidex::testing
