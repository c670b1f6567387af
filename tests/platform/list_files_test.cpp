/*
 * Runs ListFiles against a temporary drive and reads the result back from the emulated screen. The
 * parameterised test sets a mode and a starting row, lists a pattern, then walks down the text
 * rows comparing each with an expected line. The second test gives patterns that must fail, and
 * checks the DosError code and that video memory still equals an earlier snapshot.
 */
#include "platform/list_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/dos_error.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

struct ListingCase {
  const char* what;
  ScreenMode mode;
  const char* pattern;
  int first_row;
  // Expected rows from first_row down; the test pads them to the screen width, so trailing spaces
  // are optional.
  std::vector<std::string> lines;
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.what; }

class ListFilesShows : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ListFilesShows, EntriesThatFitTheWidthThenTheFreeSpace) {
  const ListingCase& listing = GetParam();
  TestMachine t;
  TempDrive drive(t.machine, 'A');
  // Written out of order and with one lower-case name, while the expected rows are sorted and
  // upper case. README.TXT is there for KRV-ART.* to leave out.
  for (const char* name : {"KRV-ART.TMP", "KRV-ART.DIC", "krv-art.lyo", "KRV-ART.SCL", "KRV-ART.ABC", "README.TXT"}) {
    drive.Write(name, "x");
  }
  std::filesystem::create_directory(drive.path() / "SUB");
  // Fixes the free space, so the last row doesn't depend on the host's disk.
  t.machine.drives.faults.free_bytes = 123456;
  Screen& screen = t.machine.screen;
  screen.SetScreenMode(listing.mode);
  screen.SetTextPosition(listing.first_row, 1);

  ListFiles(t.machine, listing.pattern);

  int row = listing.first_row;
  for (const std::string& line : listing.lines) {
    std::string padded = line;
    padded.resize(static_cast<size_t>(screen.TextColumns()), ' ');
    EXPECT_EQ(TextAt(screen, row, 1, screen.TextColumns()), padded) << "row " << row;
    ++row;
  }
  // Here row is one past the last expected line: it must be blank, with the cursor at its start.
  EXPECT_EQ(TextAt(screen, row, 1, screen.TextColumns()), std::string(static_cast<size_t>(screen.TextColumns()), ' '));
  EXPECT_EQ(screen.TextRow(), row);
  EXPECT_EQ(screen.TextColumn(), 1);
}

// An entry takes 18 characters, so four fit in 80 columns (72) and two in 40 (36).
INSTANTIATE_TEST_SUITE_P(
    Listings, ListFilesShows,
    ::testing::Values(ListingCase{"DrawingFilesOnTheWideScreen",
                                  ScreenMode::Graphics640,
                                  "A:KRV-ART.*",
                                  2,
                                  {"A:\\",
                                   "KRV-ART .ABC      KRV-ART .DIC      KRV-ART .LYO      KRV-ART .SCL      ",
                                   "KRV-ART .TMP      ", " 123456 Bytes free"}},
                      ListingCase{"EverythingOnTheNarrowScreen",
                                  ScreenMode::Graphics320,
                                  "a:",
                                  1,
                                  {"A:\\", "KRV-ART .ABC      KRV-ART .DIC      ", "KRV-ART .LYO      KRV-ART .SCL      ",
                                   "KRV-ART .TMP      README  .TXT      ", "SUB         <DIR> ", " 123456 Bytes free"}}),
    ParamName());

TEST(ListFiles, AFailedListingWritesNothing) {
  TestMachine t;
  TempDrive drive(t.machine, 'A');
  drive.Write("KRV-ART.DIC", "x");
  Screen& screen = t.machine.screen;
  screen.SetScreenMode(ScreenMode::Graphics640);
  screen.PrintAt(2, 1, "kept", Newline::No);
  // Taken after "kept" is printed, so clearing the screen would show up as well as writing to it.
  const auto before = screen.Video();

  struct Case {
    const char* pattern;
    int code;
  };
  for (const Case& c : {Case{"A:*.PCX", dos_code::kFileNotFound}, Case{"A:../*.*", dos_code::kBadFileName},
                        Case{"B:", dos_code::kDiskNotReady}, Case{"Q:KRV-ART.*", dos_code::kDiskNotReady}}) {
    screen.SetTextPosition(3, 1);
    try {
      ListFiles(t.machine, c.pattern);
      ADD_FAILURE() << c.pattern << " listed";
    } catch (const DosError& error) {
      EXPECT_EQ(error.code, c.code) << c.pattern;
    }
    // Outside the try block, so the screen is compared whether or not the call threw.
    EXPECT_EQ(screen.Video(), before) << c.pattern;
  }
}

}  // namespace
}  // namespace korvidex
