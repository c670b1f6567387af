#pragma once

// Helpers shared by the tests of every folder (library korvidex_testsupport).
//
//   TestMachine t;                      // a Machine on a HeadlessHost; clock at 12:00:00
//   t.Keys("F9 \"abc\" Enter wait:2");  // appends key-script steps (a bad script aborts)
//   t.host.beeps(), t.host.SecondsSinceMidnight(), t.machine.screen ...
//   TempDrive drive(t.machine, 'A');    // drive A on a fresh temporary folder, removed after
//   drive.Write("KRV-PRN.CDE", "..."); drive.Read("KRV-ART.ABC"); drive.Exists("X.Y")
//   TempFolder folder;                  // a bare temporary folder, removed after
//   ReadFileBytes(path), ReadFileText(path), WriteFileBytes(path, bytes)
//   ReadPng(path)                       // a PNG file's pixels as RGB, or nothing
//   CommandOutput("pdftotext ...")      // what a shell command line writes on its standard output
//   TextAt(screen, row, column, length) // the characters shown there, read back through the
//                                       // screen font (text rows and columns from 1)
//   EXPECT_TRUE(ScreenMatchesReference(screen, KORVIDEX_TEST_DIR "/expected/name.png"));
//   EXPECT_TRUE(ImageMatchesReference(width, height, rgb, path));
//   INSTANTIATE_TEST_SUITE_P(Keys, KeyTest, ::testing::Values(...), ParamName());
//
// A missing reference image fails and writes NAME-ACTUAL.png beside it for review (rename it
// to NAME.png once it is right); a mismatch writes NAME-ACTUAL.png too. Comparison is exact.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/headless_host.h"
#include "platform/machine.h"

namespace korvidex {

struct TestMachine {
  HeadlessHost host;
  Machine machine{host};

  TestMachine& Keys(std::string_view script) {
    host.AddScript(script);
    return *this;
  }
};

// A fresh, empty folder under the system's temporary folder; removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A temporary folder mapped as one drive of a machine. File names here are host names inside
// the folder, taken as given (use upper case to match what the program creates).
class TempDrive {
 public:
  explicit TempDrive(Machine& machine, char letter = 'A');

  const std::filesystem::path& path() const { return folder_.path(); }
  void Write(std::string_view name, std::span<const uint8_t> bytes) const;
  void Write(std::string_view name, std::string_view text) const;
  std::vector<uint8_t> Read(std::string_view name) const;
  bool Exists(std::string_view name) const;

 private:
  TempFolder folder_;
};

// Whole files; a file that cannot be read fails the current test and gives nothing.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
std::string ReadFileText(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// A picture read back: 3 bytes a pixel, row after row.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};
// A PNG file's pixels in RGB, whatever its colour type; nothing when it cannot be read.
std::optional<RgbPicture> ReadPng(const std::filesystem::path& path);

// The standard output of a shell command line (a tool such as pdftotext), whatever its exit
// status; empty when it cannot be started.
std::string CommandOutput(const std::string& command);

// The characters shown from text row `row`, column `column` on: each cell is matched against
// the screen font, any non-zero attribute counting as ink. A cell that is no character of the
// font reads as '?', a blank cell as ' '.
std::string TextAt(const Screen& screen, int row, int column, int length);

// A test name made of `text`: letters and digits as they stand, blanks as underscores and
// every other character by its name ("A:../x" gives A_colon_dot_dot_slash_x), so that two
// texts that differ in punctuation alone still give two names.
std::string TestNameOf(std::string_view text);

// Names the instances of a parameterised test after their parameters: a text as it stands,
// anything else as ::testing::PrintToString shows it, which for a case type is its PrintTo.
// The same PrintTo makes GetParam() readable in the listing and in failure messages.
struct ParamName {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    if constexpr (std::is_convertible_v<const Param&, std::string_view>) {
      return TestNameOf(info.param);
    } else {
      return TestNameOf(::testing::PrintToString(info.param));
    }
  }
};

::testing::AssertionResult ImageMatchesReference(int width, int height, std::span<const uint8_t> rgb,
                                                 const std::filesystem::path& reference_png);
// The screen in its displayed colours, one pixel per emulated pixel.
::testing::AssertionResult ScreenMatchesReference(const Screen& screen, const std::filesystem::path& reference_png);

}  // namespace korvidex
