/*
 * Checks how the ten items of the settings file are read from and written to a mapped drive. The
 * read cases put raw bytes on drive A through the fixture and compare the parsed Settings as a
 * whole. The short cases and the missing file expect a DosError and check its code. The last test
 * writes settings, looks at the exact bytes, and reads them back.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/dos_error.h"
#include "startup/settings_file.h"
#include "startup/startup_fixture.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

struct ReadCase {
  const char* name;
  std::string file;
  Settings expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// StartupTest is already a gtest fixture, so the parameter is added with WithParamInterface;
// TestWithParam would bring in a second Test base.
class SettingsFileReadTest : public StartupTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsFileReadTest, ReadsTheTenItems) {
  WriteHostFile('A', "KRV-PRN.CDE", GetParam().file);
  EXPECT_EQ(ReadSettingsFile(machine_->drives, "A:KRV-PRN.CDE"), GetParam().expected);
}

// An item that is no number does not fail the read. In "abc,,x7,7x,-" only "7x" yields a value, 7,
// from its leading digit, and the others give 0. Rounding takes 74.5 to 74 but 75.5 to 76.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileReadTest,
    ::testing::Values(
        ReadCase{"Defaults", std::string(kDefaultSettingsLine), Settings{}},
        ReadCase{"QuotedItemsHoldCommas", "\"LPT1,x\",1,2,3,4,5,6,7,8,\"C, or not\"\r\n",
                 Settings{"LPT1,x", 1, 2, 3, 4, 5, 6, 7, 8, "C, or not"}},
        // Halves go to the even neighbour; an exponent is part of a number.
        ReadCase{"FractionsAreRounded", "\"P\",74.5,75.5,2.4,-3.6,1e2,0.5,1.5,3,\"M\"",
                 Settings{"P", 74, 76, 2, -4, 100, 0, 2, 3, "M"}},
        ReadCase{"ItemsThatAreNoNumbersReadAsZero", "\"P\",abc,,x7,7x,-,5,6,7,\"M\"\r\n",
                 Settings{"P", 0, 0, 0, 7, 0, 5, 6, 7, "M"}},
        ReadCase{"NumbersBeyondSixteenBitsAreHeldAtTheEnds", "\"P\",99999,-99999,1e40,1e-40,5,6,7,8,\"M\"\r\n",
                 Settings{"P", 32767, -32768, 32767, 0, 5, 6, 7, 8, "M"}},
        // Line ends separate items too, blanks around items are dropped, and unquoted text
        // runs to the next separator.
        ReadCase{"ItemsOverSeveralLines", "  \"P\" , 1 ,2\r\n3\n4,5,6,7,8\r\n  mono chrome  \r\n",
                 Settings{"P", 1, 2, 3, 4, 5, 6, 7, 8, "mono chrome"}},
        ReadCase{"WhatFollowsTheTenthItemIsIgnored", "\"P\",1,2,3,4,5,6,7,8,\"M\",\"more\",9\r\nnext line\r\n",
                 Settings{"P", 1, 2, 3, 4, 5, 6, 7, 8, "M"}},
        ReadCase{"AnOverlongPortNameIsKept", "\"" + std::string(3000, 'L') + "\",1,2,3,4,5,6,7,8,\"M\"\r\n",
                 Settings{std::string(3000, 'L'), 1, 2, 3, 4, 5, 6, 7, 8, "M"}}),
    ParamName());

struct ShortCase {
  const char* name;
  std::string file;
};

void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.name; }

class SettingsFileShortTest : public StartupTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(SettingsFileShortTest, AFileThatEndsBeforeTheTenthItemIsIncomplete) {
  WriteHostFile('A', "KRV-PRN.CDE", GetParam().file);
  try {
    ReadSettingsFile(machine_->drives, "A:KRV-PRN.CDE");
    // Without this line a read that wrongly succeeds would pass the test, because the code is
    // checked only in the handler.
    ADD_FAILURE() << "read without a failure";
  } catch (const DosError& failure) {
    EXPECT_EQ(failure.code, 62);
  }
}

// A comma after the ninth item does not make an empty tenth one. In the open quote case the first
// quote swallows the commas up to the next quote, so far fewer than ten items are left.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileShortTest,
    ::testing::Values(ShortCase{"Empty", ""}, ShortCase{"NineItems", "\"LPT1\",74,24,74,11,5,76,192,3\r\n"},
                      ShortCase{"TrailingComma", "\"LPT1\",74,24,74,11,5,76,192,3,"},
                      ShortCase{"OpenQuoteRunsToTheEnd", "\"LPT1,74,24,74,11,5,76,192,3,\"M\""},
                      // DOS ends a text file at Ctrl-Z.
                      ShortCase{"EndOfTextMark", "\"LPT1\",74,24,74,11,5,76,192,3\x1A,\"M\"\r\n"}),
    ParamName());

TEST_F(StartupTest, AMissingSettingsFileIsNotFound) {
  try {
    ReadSettingsFile(machine_->drives, "A:KRV-PRN.CDE");
    ADD_FAILURE() << "read without a failure";
  } catch (const DosError& failure) {
    EXPECT_EQ(failure.code, 53);
  }
}

TEST_F(StartupTest, WrittenSettingsReadBackUnchanged) {
  // The numbers include both ends of the sixteen-bit range, which must be written in full and not
  // be clamped or wrapped on the way back.
  const Settings settings{"LPT3", -1, 255, 256, 32767, -32768, 0, 1000, 3, "C"};
  WriteSettingsFile(machine_->drives, "A:KRV-PRN.CDE", settings);
  EXPECT_EQ(ReadHostFile('A', "KRV-PRN.CDE"), "\"LPT3\",-1,255,256,32767,-32768,0,1000,3,\"C\"\r\n");
  // Drive letter and file name are in lower case here and must still find the file written in
  // upper case.
  EXPECT_EQ(ReadSettingsFile(machine_->drives, "a:krv-prn.cde"), settings);
}

}  // namespace
}  // namespace korvidex::testing
