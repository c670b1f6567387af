/*
 * Runs the editor's print command from scripted keys and compares the bytes that reach the printer
 * target with a stream built directly from the same drawing. The fixture fills glyphs and drawing
 * with patterns, maps two ports to files in a temporary folder and writes a settings file. Print
 * queues the keys and runs the step loop, leaving its result in resumed, failure_code and
 * ended_waiting; Printed reads back what arrived, and ExpectCleanEnd checks that drawing and
 * cursor are back. The tests cover the questions, the source of the settings, Esc during the
 * output, and failures.
 */
#include "print/print_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/dos_error.h"
#include "editor/editor_fixture.h"
#include "print/page_render.h"
#include "print/print_stream.h"
#include "startup/settings_file.h"
#include "support/editor_writes.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

// Records the box interior (cell columns 9..29 of row 22) while an error message pauses.
class MessageRecordingHost : public HeadlessHost {
 public:
  // Overwrites the text at each pause, so message holds that of the latest one and stays empty
  // until a pause comes with a screen presented.
  void Pace(double seconds) override {
    if (const Screen* screen = last_presented()) {
      message.clear();
      for (int column = 9; column <= 29; ++column) {
        char ch = '?';
        for (int c = 32; c < 127; ++c) {
          if (ShowsFontCharacter(*screen, column, 22, static_cast<uint8_t>(c))) ch = static_cast<char>(c);
        }
        message += ch;
      }
    }
    HeadlessHost::Pace(seconds);
  }
  std::string message;
};

class PrintDrawingTest : public ::testing::Test {
 protected:
  PrintDrawingTest() : machine(host), editor(std::make_unique<Editor>(machine)), drive(machine, 'A') {
    for (int code = 0; code <= kLastUserCode; ++code) {
      // Gives each code its own pattern, so a wrong glyph changes the printed bytes. Code 2, for
      // example, puts 2 in row 0 and 81006 cut to 16 bits, 15470, in row 5.
      SetGlyphRow(*editor, code, 0, static_cast<uint16_t>(code));
      SetGlyphRow(*editor, code, 1, kGlyphTag);
      SetGlyphRow(*editor, code, 5, static_cast<uint16_t>(code * 40503U));
    }
    for (int column = 0; column < kDrawingColumns; ++column) {
      for (int row = 0; row < kDrawingRows; ++row) {
        // Codes stay within 0 to 399 and differ between neighbours: row 1, column 1 holds 148, and
        // row 3, column 1 holds 410 - 400 = 10.
        editor->document.SetCell(editor->active_drawing, row, column, static_cast<GlyphCode>((row * 131 + column * 17) % 400));
      }
    }
    editor->view_origin = ViewOrigin{20, 30};
    editor->settings.monitor_type = "C";
    WriteSettings(Settings{});
    machine.printer.Map("LPT1", PrinterTarget{PrinterTarget::Kind::File, (output / "lpt1.prn").string()});
    machine.printer.Map("COM1", PrinterTarget{PrinterTarget::Kind::File, (output / "com1.prn").string()});
    RedrawEditorScreen(*editor);
    editor->cursor_cell = Cell{14, 22};  // under the box
  }

  const CellGrid& Drawing() const { return editor->document.Drawing(editor->active_drawing); }
  void WriteSettings(const Settings& settings) { drive.Write("KRV-PRN.CDE", FormatSettingsLine(settings)); }

  // Runs F8 on the keys of `script` through the program's step loop: a failure goes to the
  // handler in force. The end of the script while a question waits ends the run.
  void Print(std::string_view script) {
    host.AddScript(script);
    const StepLoop loop{[](Editor& editor_in, Resume) { return PrintDrawing(editor_in); },
                        [this](int code) { failure_code = code; }, [](Resume) { return false; }};
    try {
      // resumed is set only when the loop returns. When the keys run out, RunEnded skips the
      // assignment, so it keeps its value from the last Print.
      resumed = RunSteps(*editor, Resume::PrintDrawing, loop);
    } catch (const RunEnded&) {
      ended_waiting = true;
    }
  }

  std::vector<uint8_t> Expected(const Settings& settings, const PrintOptions& options) const {
    return BuildPrintStream(editor->glyphs, editor->document.Drawing(0), editor->column_limit, settings, options);
  }
  // An absent file gives nullopt, which keeps a missing job apart from one that wrote no bytes.
  std::optional<std::vector<uint8_t>> Printed(const char* name) const {
    if (!std::filesystem::exists(output / name)) return std::nullopt;
    return ReadFileBytes(output / name);
  }

  // The command ended cleanly: cursor back, the box area showing the drawing again.
  void ExpectCleanEnd() {
    EXPECT_EQ(resumed, Resume::LoopTop);
    EXPECT_EQ(editor->cursor_cell, (Cell{14, 22}));
    for (int column = 8; column <= 30; ++column) {
      for (int row = 21; row <= 23; ++row) {
        // Screen positions are offset by the view origin, so the box's first cell, column 8 and
        // row 21, is drawing row 20 + 21 = 41, column 30 + 8 = 38. At takes the row first and
        // Shown the column.
        const int code = Drawing().At(editor->view_origin.row + row, editor->view_origin.column + column);
        const int shown = Shown(machine.screen, column, row);
        ASSERT_EQ(shown, code == 0 || code == 32 ? kBlankCell : code) << column << ", " << row;
      }
    }
  }

  // The machine is built from the host and the editor from the machine, so this order has to stay;
  // destruction runs in reverse.
  MessageRecordingHost host;
  Machine machine;
  std::unique_ptr<Editor> editor;
  TempDrive drive;
  TempFolder output;
  std::optional<Resume> resumed;
  std::optional<int> failure_code;
  bool ended_waiting = false;
};

TEST_F(PrintDrawingTest, AnswersChooseTheQualityStrikesAndPolarity) {
  struct Case {
    const char* keys;
    PrintOptions options;
  };
  // An Enter without an answer is ignored, capitals count as small letters, and Backspace takes an
  // answer back. In the third case 9 and 0 are refused, so the Enter after them does nothing and 3
  // is the count taken.
  const Case cases[] = {
      {"f Enter", {PrintQuality::Fast, 1, Polarity::Positive}},
      {"Enter LShift+F Enter", {PrintQuality::Fast, 1, Polarity::Positive}},
      {"f Backspace Enter c Enter 9 0 Enter 3 Enter x p Backspace LShift+N Enter",
       {PrintQuality::Corrected, 3, Polarity::Negative}},
      {"c Enter 8 1 Enter p Enter", {PrintQuality::Corrected, 1, Polarity::Positive}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::filesystem::remove(output / "lpt1.prn");
    Print(c.keys);
    const auto printed = Printed("lpt1.prn");
    ASSERT_TRUE(printed.has_value());
    EXPECT_TRUE(*printed == Expected(Settings{}, c.options));
    ExpectCleanEnd();
  }
}

TEST_F(PrintDrawingTest, EscAtAnyQuestionPrintsNothing) {
  // Esc comes at each of the three questions, in the last three scripts with an answer typed but
  // not yet confirmed.
  for (const char* keys : {"Esc", "c Esc", "c Enter 4 Esc", "c Enter 4 Enter n Esc"}) {
    SCOPED_TRACE(keys);
    Print(keys);
    EXPECT_FALSE(Printed("lpt1.prn").has_value());
    ExpectCleanEnd();
  }
}

TEST_F(PrintDrawingTest, QuestionsEchoTheAnswerInLowerCase) {
  struct Case {
    const char* keys;
    int column;
    int shown;
  };
  const Case cases[] = {
      {"LShift+F", 29, 'f'},     {"f Backspace", 29, kBlankCell}, {"c Enter 5", 25, '5'},
      {"c Enter 5 9 0", 25, '5'}, {"c Enter 2 Enter LShift+N", 26, 'n'},
  };
  for (const Case& c : cases) {
    Print(c.keys);
    EXPECT_TRUE(ended_waiting) << c.keys;
    EXPECT_EQ(Shown(machine.screen, c.column, 22), c.shown) << c.keys;
    // Runs the command once more with Esc alone, which closes the box and restores the drawing
    // before the next case.
    host.AddScript("Esc");
    Print("");
  }
  // The prompt itself is glyph text inside the box.
  Print("c Enter");
  // Sixteen characters from column 9 end at column 24, so the digit typed at this question shows
  // in column 25, as in the cases above.
  const std::string prompt = "   # of strikes-";
  for (size_t index = 0; index < prompt.size(); ++index) {
    const int expected = prompt[index] == ' ' ? kBlankCell : prompt[index];
    EXPECT_EQ(Shown(machine.screen, 9 + static_cast<int>(index), 22), expected) << index;
  }
}

TEST_F(PrintDrawingTest, FastPrintingReadsThePrinterSettingsFromTheFileAgain) {
  Settings from_file;
  from_file.printer_port = "COM1";
  from_file.feed24_amount = 23;
  from_file.graphics_command = 75;
  from_file.monitor_type = "M";
  WriteSettings(from_file);

  Print("f Enter");
  const auto printed = Printed("com1.prn");
  ASSERT_TRUE(printed.has_value());
  EXPECT_TRUE(*printed == Expected(from_file, PrintOptions{}));
  EXPECT_EQ(printed->at(2), 13);
  EXPECT_EQ(printed->at(3), 27);  // a serial port ends the opening line with CR alone
  EXPECT_FALSE(Printed("lpt1.prn").has_value());
  // The printer items read from the file replace those in memory, but the monitor type stays C
  // although the file says M.
  EXPECT_EQ(editor->settings.printer_port, "COM1");
  EXPECT_EQ(editor->settings.monitor_type, "C");
  ExpectCleanEnd();

  // Corrected printing keeps the settings held in memory.
  editor->settings = Settings{};
  // The file still names COM1, so a job in lpt1.prn shows that it was not read.
  Print("c Enter 2 Enter p Enter");
  EXPECT_TRUE(Printed("lpt1.prn") == Expected(Settings{}, {PrintQuality::Corrected, 2, Polarity::Positive}));
}

TEST_F(PrintDrawingTest, FastPrintingStopsReadingTheSettingsFileAfterThePrinterItems) {
  // The monitor type that would follow the eighth number is not read, so a file without it
  // serves, and the monitor setting held in memory stays.
  drive.Write("KRV-PRN.CDE", "\"LPT1\",74,23,74,11,5,75,192,3\r\n");
  Print("f Enter");
  EXPECT_FALSE(failure_code.has_value());
  Settings expected;
  expected.feed24_amount = 23;
  expected.graphics_command = 75;
  EXPECT_TRUE(Printed("lpt1.prn") == Expected(expected, PrintOptions{}));
  EXPECT_EQ(editor->settings.feed24_amount, 23);
  EXPECT_EQ(editor->settings.monitor_type, "C");
  ExpectCleanEnd();
}

TEST_F(PrintDrawingTest, EscWhilePrintingFinishesTheBandInProgress) {
  // Keys arrive one per keyboard read, and a band reads once per cell it sends: 80 reads a
  // fast band, 160 for a corrected column of two passes. The Esc comes in the second band.
  struct Case {
    const char* answers;
    PrintOptions options;
    int keys_before_esc;
  };
  // After 100 keys the fast Esc is read 101st, within reads 81 to 160 of the second band; after
  // 200 keys the corrected one is read 201st, within 161 to 320.
  const Case cases[] = {{"f Enter", {PrintQuality::Fast, 1, Polarity::Positive}, 100},
                        {"c Enter 1 Enter n Enter", {PrintQuality::Corrected, 1, Polarity::Negative}, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    std::filesystem::remove(output / "lpt1.prn");
    std::string keys = c.answers;
    for (int key = 0; key < c.keys_before_esc; ++key) keys += " x";
    Print(keys + " Esc");

    // The stream holds two whole bands and still gets its closing, so the printer is not left in
    // the middle of a command.
    std::vector<uint8_t> expected;
    AppendOpening(expected, Settings{});
    for (int column = 1; column <= 2; ++column) {
      AppendBand(expected, editor->glyphs, Drawing(), column, Settings{}, c.options);
    }
    AppendClosing(expected, c.options);
    const auto printed = Printed("lpt1.prn");
    ASSERT_TRUE(printed.has_value());
    EXPECT_TRUE(*printed == expected);
    PageReport report;
    ReadPrinterStream(*printed, report);
    EXPECT_FALSE(report.truncated);
    ExpectCleanEnd();
  }
}

// A second Esc while the bands go out drops the job: the file target keeps its last job, the
// job is recorded as stopped, and no message box is shown. The key after the Esc (the exit
// key a window's close puts behind its Esc keys) is left for the editor.
TEST_F(PrintDrawingTest, ASecondEscDuringTheBandsDropsTheJob) {
  Print("f Enter");
  const auto last_job = Printed("lpt1.prn");
  ASSERT_TRUE(last_job.has_value());
  std::string keys = "f Enter";
  for (int key = 0; key < 100; ++key) keys += " x";
  // Esc is read 101st and again 104th, both within the second band, so the second one arrives
  // while that band is still being finished.
  Print(keys + " Esc x x Esc F10");
  EXPECT_EQ(Printed("lpt1.prn"), last_job);
  EXPECT_EQ(machine.ReadKey(), KeyText::Extended(key::kF10));
  EXPECT_EQ(machine.printer.LastFailure().reason, "stopped");
  EXPECT_FALSE(failure_code.has_value());
  EXPECT_TRUE(host.message.empty()) << host.message;
  ExpectCleanEnd();
}

TEST_F(PrintDrawingTest, PrinterFailuresAreReportedAndEditingGoesOn) {
  struct Case {
    const char* name;
    const char* port;
    std::optional<PrinterTarget> target;
    int code;
    const char* message;
  };
  const TempFolder elsewhere;
  // The first two ports have no target. The command reads all its input and then exits with 3, so
  // its failure shows only after the bytes are sent. Code 68 is shown as a number, while 71 and 25
  // get a text.
  const Case cases[] = {
      {"port not mapped", "LPT2", std::nullopt, 68, " error is # 68       "},
      {"not a port", "PRN", std::nullopt, 68, " error is # 68       "},
      {"file in a missing folder", "LPT3",
       PrinterTarget{PrinterTarget::Kind::File, (elsewhere / "gone" / "x.prn").string()}, 71, "   disk not ready    "},
      {"command that fails", "COM2", PrinterTarget{PrinterTarget::Kind::Command, "cat >/dev/null; exit 3"}, 25,
       "  printer not ready  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.target) machine.printer.Map(c.port, *c.target);
    editor->settings.printer_port = c.port;
    const int beeps_before = host.beeps();
    Print("c Enter 1 Enter p Enter");
    EXPECT_EQ(failure_code, c.code);
    EXPECT_EQ(host.beeps(), beeps_before + 1);
    EXPECT_EQ(host.message, c.message);
    ExpectCleanEnd();
  }
}

TEST_F(PrintDrawingTest, MissingSettingsFileStopsFastPrintingBeforeThePrinter) {
  std::filesystem::remove(drive.path() / "KRV-PRN.CDE");
  Print("f Enter");
  EXPECT_EQ(failure_code, 53);
  EXPECT_EQ(host.message, "   file not found    ");
  EXPECT_FALSE(Printed("lpt1.prn").has_value());
  ExpectCleanEnd();
}

TEST_F(PrintDrawingTest, SettingBeyondOneByteIsRefusedBeforeAnythingIsSent) {
  // 300 does not fit in a byte, whose limit is 255. The refusal comes early enough that not even
  // an output file appears.
  editor->settings.graphics_count_low = 300;
  Print("c Enter 1 Enter p Enter");
  EXPECT_EQ(failure_code, dos_code::kInvalidRequest);
  EXPECT_FALSE(Printed("lpt1.prn").has_value());
  ExpectCleanEnd();
}

TEST_F(PrintDrawingTest, EachJobIntoASpoolFolderIsANewFileInJobOrder) {
  machine.printer.Map("LPT1", PrinterTarget{PrinterTarget::Kind::SpoolFolder, (output / "spool").string()});
  Print("f Enter");
  Print("c Enter 2 Enter n Enter");
  std::vector<std::filesystem::path> jobs;
  for (const auto& entry : std::filesystem::directory_iterator(output / "spool")) jobs.push_back(entry.path());
  // Directory iteration has no set order, so the paths are sorted; the job names have to sort in
  // the order of printing.
  std::sort(jobs.begin(), jobs.end());
  ASSERT_EQ(jobs.size(), 2U);
  EXPECT_TRUE(ReadFileBytes(jobs[0]) == Expected(Settings{}, PrintOptions{}));
  EXPECT_TRUE(ReadFileBytes(jobs[1]) == Expected(Settings{}, {PrintQuality::Corrected, 2, Polarity::Negative}));
}

}  // namespace
}  // namespace korvidex::testing
