// Whole-program runs: what writes files leaves a note of where it went in the status line
// the host is given, and a failed write names the host path.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/recovery_session.h"
#include "e2e/program_run.h"
#include "platform/printer.h"
#include "print/pdf/printout_pdf.h"
#include "support/test_support.h"

namespace korvidex::e2e {
namespace {

const std::string kEditing = "Enter Enter Enter Enter Enter \"abc\" ";

struct NoteCase {
  const char* what;
  const char* keys;
  int failing_writes;
  const char* note;  // how the status line starts; a "%" stands for the data folder
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.what; }

class WrittenFileNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(WrittenFileNote, LeadsTheStatusLine) {
  ProgramRun run;
  run.machine().drives.faults.fail_writes_with = GetParam().failing_writes;
  run.Run(kEditing + GetParam().keys);
  std::string note = GetParam().note;
  if (const size_t at = note.find('%'); at != std::string::npos) note.replace(at, 1, run.data().string());
  const std::string& shown = run.editor().status.published;
  EXPECT_TRUE(shown.starts_with(note)) << shown;
  EXPECT_NE(shown.find(" | drawing 1 "), std::string::npos) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenFileNote,
    ::testing::Values(NoteCase{"save", "F9 \"rcf\" Enter", 0, "Saved A/KRV-ART.RCF"},
                      NoteCase{"pcx", "Alt+F9 \"rcf\" Enter", 0, "Saved A/RCF.PCX"},
                      NoteCase{"print", "F8 \"f\" Enter wait:1", 0, "Printed to %/PRINTS/LPT1-"},
                      NoteCase{"failed_save", "F9 \"rcf\" Enter wait:1", 61, "Not saved: %/A/KRV-ART.RCF"}),
    ParamName());

TEST(WrittenFileNote, GoesAfterThreeSeconds) {
  ProgramRun run;
  run.Run(kEditing + "F9 \"rcf\" Enter wait:3.1 Right");
  EXPECT_TRUE(run.editor().status.published.starts_with("drawing 1 rcf | col 22 row 11 |"))
      << run.editor().status.published;
}

// The default spool folder keeps the raw job and its PDF under one name: the note names the
// raw file and the PDF by its ending.
TEST(WrittenFileNoteOfAPrintout, NamesTheRawJobAndItsPdf) {
  ProgramRun run;
  run.machine().printer.SetPdfMaker(PrintoutPdfMaker(Paper::Letter));
  run.Run(kEditing + "F8 \"f\" Enter wait:1");
  const std::string& shown = run.editor().status.published;
  const std::string start = "Printed to " + (run.data() / "PRINTS" / "LPT1-").string();
  EXPECT_TRUE(shown.starts_with(start)) << shown;
  EXPECT_NE(shown.find(".prn and .pdf | drawing 1 "), std::string::npos) << shown;
}

// A print job that fails shows its message box, and the title names the file it was for.
TEST(WrittenFileNoteOfAPrintout, NamesTheFileOfAFailedJob) {
  ProgramRun run;
  run.machine().printer.SetPdfMaker(PrintoutPdfMaker(Paper::Letter));
  const std::string pdf = (run.data() / "gone" / "job.pdf").string();
  run.machine().printer.Map("LPT1", ParsePrinterTarget("pdf:" + pdf));
  run.Run(kEditing + "F8 \"f\" Enter wait:1");
  const std::string& shown = run.editor().status.published;
  EXPECT_TRUE(shown.starts_with("Not printed: " + pdf + " (no such folder) | drawing 1 ")) << shown;
}

// A run that finds unsaved work of an earlier one keeps saying so beside its own status.
TEST(RecoveryNoticeInTheStatus, StaysBeforeTheEditorsStatus) {
  const TempFolder folder;
  const std::filesystem::path data = folder / "data";
  ASSERT_EQ(RunHeadlessBinary(kEditing, data, folder / "first.pgm"), std::optional<int>(0));
  ProgramRun run(data);
  RecoverySession session(data, RecoverySession::Restore::No);
  session.Announce(run.machine());
  session.Attach(run.editor());
  run.Run(kEditing + "Right");
  run.machine().idle_work = nullptr;
  const std::string& shown = run.editor().status.published;
  EXPECT_TRUE(shown.starts_with(RecoveryNotice() + " | drawing 1 hlp | col 22 row 11 |")) << shown;
}

}  // namespace
}  // namespace korvidex::e2e
