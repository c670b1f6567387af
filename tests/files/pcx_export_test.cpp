/*
 * Checks the PCX export in three layers: one row as run items, a whole screen as a padded file,
 * and the export command with its name box, its file and its errors. A pixel of colour 2 or 3
 * becomes a set bit, eight pixels to a byte and 40 bytes to a row, and the encoded rows follow a
 * 128-byte header. The command's output is compared with EncodePcx of the screen it leaves behind,
 * and one test decodes the file with netpbm as an independent check.
 */
#include "files/pcx_export.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/files_fixture.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

using Row = std::array<uint8_t, kPcxRowBytes>;

Row Filled(uint8_t value) {
  Row row{};
  row.fill(value);
  return row;
}

// Works on a copy, so calls can be nested to change several bytes.
Row With(Row row, size_t at, uint8_t value) {
  row[at] = value;
  return row;
}

struct RowCase {
  const char* what;
  Row row;
  std::vector<uint8_t> encoded;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.what; }

class PcxRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(PcxRowTest, EncodesTheRowAsItsRunsAndPlainBytes) {
  std::vector<uint8_t> out{99};  // items are appended after what is there
  EncodePcxRow(GetParam().row, out);
  std::vector<uint8_t> expected{99};
  expected.insert(expected.end(), GetParam().encoded.begin(), GetParam().encoded.end());
  EXPECT_EQ(out, expected);
}

// Bytes that differ from each neighbour, all below 192, so that each is one plain item.
Row Alternating() {
  Row row{};
  for (size_t x = 0; x < row.size(); ++x) row[x] = static_cast<uint8_t>(x % 2 == 0 ? 17 : 34);
  return row;
}

// Expected encoding of Alternating() with some bytes changed. The key is the byte's place in the
// row, not in the output: {5, {193, 200}} puts two bytes for row byte 5 and shifts what follows by
// one.
std::vector<uint8_t> AlternatingItems(std::map<size_t, std::vector<uint8_t>> replaced) {
  std::vector<uint8_t> items;
  for (size_t x = 0; x < kPcxRowBytes; ++x) {
    const auto found = replaced.find(x);
    if (found != replaced.end()) {
      items.insert(items.end(), found->second.begin(), found->second.end());
    } else {
      items.push_back(static_cast<uint8_t>(x % 2 == 0 ? 17 : 34));
    }
  }
  return items;
}

// A run is a count byte, 192 plus its length, and then the value: 40 zeros give 232, 0. A single
// byte from 192 up would read as a count, so 200 needs the pair 193, 200, while 191 can stand
// plain. Changes in the last bytes check that the final run is written out when the row ends.
INSTANTIATE_TEST_SUITE_P(
    Rows, PcxRowTest,
    ::testing::Values(RowCase{"AllZero", Filled(0), {232, 0}}, RowCase{"AllSet", Filled(255), {232, 255}},
                      RowCase{"LastByteAlone", With(Filled(0), 39, 15), {231, 0, 15}},
                      RowCase{"FirstByteAlone", With(Filled(0), 0, 15), {15, 231, 0}},
                      RowCase{"HighSingleAndLowSingle", With(With(Alternating(), 5, 200), 8, 191),
                              AlternatingItems({{5, {193, 200}}, {8, {191}}})},
                      RowCase{"HighLastByteAlone", With(Filled(0), 39, 192), {231, 0, 193, 192}},
                      RowCase{"RunOfTwoAtTheEnd", With(With(Filled(0), 38, 192), 39, 192), {230, 0, 194, 192}}),
    ParamName());

// A screen whose every row is given by `row_of`: pixel x of row y in colour 3 where the bit
// of the row's byte is set, else colour 1.
void PaintRows(Screen& screen, const std::function<Row(int)>& row_of) {
  for (int y = 0; y < 200; ++y) {
    const Row row = row_of(y);
    // The leftmost pixel is the highest bit, so the value 15 in byte 39 gives pixels 316 to 319
    // colour 3. The others get 1 and not 0, which shows that colour 1 also comes out as a clear
    // bit.
    for (int x = 0; x < 320; ++x) screen.PlotPixel(x, y, (row[static_cast<size_t>(x / 8)] & (0x80 >> (x % 8))) != 0 ? 3 : 1);
  }
}

TEST(PcxFile, StartsWithTheHeaderRecordAndFillsTheLastRecordWithSpaces) {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics320);
  PaintRows(screen, [](int) { return Filled(0); });

  const std::vector<uint8_t> file = EncodePcx(screen);

  // Words are stored low byte first: 63, 1 is the last column, 319, and 199, 0 the last row. The 1
  // and the 40, 0 near the end are one plane of 40 bytes a row.
  const std::vector<uint8_t> header_start{10, 2, 1, 1, 0, 0, 0, 0, 63, 1, 199, 0, 64, 1, 200, 0,
                                          0, 0, 0, 0, 0, 170, 0, 170, 0, 0, 170, 170, 170, 0, 0, 170,
                                          0, 170, 170, 170, 0, 170, 170, 170, 85, 85, 85, 85, 85, 255, 85, 255,
                                          85, 85, 255, 255, 255, 85, 85, 255, 85, 255, 255, 255, 85, 255, 255, 255,
                                          0, 1, 40, 0, 0, 0, 200, 0};
  // The file is filled up to whole records of 128 bytes: 128 + 400 = 528, and the next boundary is
  // 640.
  ASSERT_EQ(file.size(), 128U + 512U);  // 200 rows of one pair each: 400 bytes, then 112 spaces
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 72), header_start);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 72, file.begin() + 128), std::vector<uint8_t>(56, 0));
  for (size_t at = 128; at < 528; at += 2) ASSERT_EQ((std::array{file[at], file[at + 1]}), (std::array<uint8_t, 2>{232, 0}));
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 528, file.end()), std::vector<uint8_t>(112, 32));
}

TEST(PcxFile, AnImageEndingOnARecordBoundaryIsFollowedByARecordOfSpaces) {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics320);
  // Two rows of 40 plain bytes, 36 rows of three bytes, 162 rows of two: 512 bytes in all.
  PaintRows(screen, [](int y) { return y < 2 ? Alternating() : (y < 38 ? With(Filled(0), 39, 15) : Filled(255)); });

  const std::vector<uint8_t> file = EncodePcx(screen);

  // The rows take 2 * 40 + 36 * 3 + 162 * 2 = 512 bytes and end at byte 640, already a boundary,
  // yet a whole record of spaces still follows.
  ASSERT_EQ(file.size(), 128U + 512U + 128U);
  const Row alternating = Alternating();
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 128, file.begin() + 168), std::vector<uint8_t>(alternating.begin(), alternating.end()));
  EXPECT_EQ(file[639], 255);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 640, file.end()), std::vector<uint8_t>(128, 32));
}

// ---- The export command ----

// Decodes a PCX file with netpbm's reader; the pixels of a binary PPM as RGB triples.
struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Needs pcxtoppm on the path. If it is missing or rejects the file, the shell's status is not 0
// and the empty result, with width 0, fails the caller's size check.
Decoded DecodeWithPcxtoppm(const std::filesystem::path& pcx, const std::filesystem::path& ppm) {
  const std::string command = "pcxtoppm '" + pcx.string() + "' > '" + ppm.string() + "' 2>/dev/null";
  Decoded decoded;
  if (std::system(command.c_str()) != 0) return decoded;
  const std::vector<uint8_t> bytes = ReadFileBytes(ppm);
  std::istringstream text(std::string(bytes.begin(), bytes.end()));
  std::string magic;
  int maxval = 0;
  text >> magic >> decoded.width >> decoded.height >> maxval;
  if (magic != "P6" || maxval != 255) return Decoded{};
  // One white-space byte separates maxval from the pixels. With P6, 320 200 and 255 on three
  // lines, reading stops at offset 14 and the pixels start at 15.
  const size_t start = static_cast<size_t>(text.tellg()) + 1;
  decoded.rgb.assign(bytes.begin() + static_cast<long>(start), bytes.end());
  return decoded;
}

class PcxExportTest : public FilesTest {
 protected:
  // Paints every pixel in one of the four colours, as bitmap mode may leave the screen.
  void PaintAllColours() {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) machine.screen.PlotPixel(x, y, (x * 7 + y * 13 + (x / 8) * (y / 8)) % 4);
    }
  }
  // Alt-F9 on `keys` through the program's step loop: a failure goes to the handler in force.
  Resume Export(std::string_view keys) {
    // The script has to finish the name box with Enter or Esc, since RunEnded is not caught here
    // as it is in Run.
    host.AddScript(keys);
    // The last callback returns false, which stops the loop at the first resume point, so the
    // caller sees where the export wanted to go on.
    const StepLoop loop{[](Editor& editor_in, Resume) { return ExportScreenPcx(editor_in); },
                        [this](int code) { failures.push_back(code); }, [](Resume) { return false; }};
    return RunSteps(*editor, Resume::PcxExport, loop);
  }
};

TEST_F(PcxExportTest, TheFileDecodesToTheScreenWithColoursTwoAndThreeSet) {
  FillDrawing(editor->active_drawing, 7);
  // Painted straight onto the screen, which then no longer matches the drawing; the box check at
  // the end holds because the export itself redraws that area.
  PaintAllColours();

  EXPECT_EQ(Export("\"MyPic\" Enter"), Resume::LoopTop);

  ASSERT_TRUE(drive.Exists("MYPIC.PCX"));
  const Decoded decoded = DecodeWithPcxtoppm(drive.path() / "MYPIC.PCX", drive.path() / "decoded.ppm");
  ASSERT_EQ(decoded.width, 320);
  ASSERT_EQ(decoded.height, 200);
  ASSERT_EQ(decoded.rgb.size(), 320U * 200U * 3U);
  // The reader paints a set bit in the header's colour 1 (0, 0, 170), a clear one in colour 0.
  int mismatches = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool set = machine.screen.Pixel(x, y) >= 2;
      const size_t at = 3 * static_cast<size_t>(y * 320 + x);
      const std::array<uint8_t, 3> colour{decoded.rgb[at], decoded.rgb[at + 1], decoded.rgb[at + 2]};
      if (colour != (set ? std::array<uint8_t, 3>{0, 0, 170} : std::array<uint8_t, 3>{0, 0, 0})) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
  // The box area was redrawn from the drawing before the picture was taken.
  EXPECT_TRUE(BoxAreaShowsDrawing());
  EXPECT_EQ(drive.Read("MYPIC.PCX"), EncodePcx(machine.screen));
}

TEST_F(PcxExportTest, TheNameIsShownInLowerCaseOverTheQuestionMarks) {
  host.AddScript("\"MyPic\"");
  EXPECT_THROW(ExportScreenPcx(*editor), RunEnded);
  EXPECT_EQ(ShownRow(9, 22, 21), AsShown("save scrn mypic??.pcx"));
  // Backspace clears the whole entry, so ab begins afresh; Up is no character, and of cdefghij
  // five letters fit in the seven places.
  host.AddScript("\"XYZ\" Backspace \"ab\" Up \"cdefghij\"");
  EXPECT_THROW(ExportScreenPcx(*editor), RunEnded);
  EXPECT_EQ(ShownRow(9, 22, 21), AsShown("save scrn abcdefg.pcx"));
}

TEST_F(PcxExportTest, AnExportOverALongerFileLeavesNoTail) {
  // Longer than an export can get: 200 rows of at most 80 bytes, with header and fill, come to
  // 16256 bytes.
  drive.Write("OLD.PCX", std::vector<uint8_t>(100000, 0xEE));
  Export("\"old\" Enter");
  EXPECT_EQ(drive.Read("OLD.PCX"), EncodePcx(machine.screen));
}

TEST_F(PcxExportTest, EscWritesNothingAndChangesNothing) {
  Export("\"abc\" Esc");
  EXPECT_TRUE(std::filesystem::is_empty(drive.path()));
  EXPECT_EQ(editor->cursor_cell, (Cell{14, 22}));
  EXPECT_TRUE(BoxAreaShowsDrawing());
}

struct PcxFailureCase {
  const char* what;
  const char* keys;
  // Kept apart from the expected code because 0 injects no fault: the empty name gives 64 without
  // a write error.
  int fail_writes_with;
  int code;
  const char* text;
};

void PrintTo(const PcxFailureCase& c, std::ostream* os) { *os << c.what; }

class PcxFailureTest : public PcxExportTest, public ::testing::WithParamInterface<PcxFailureCase> {};

TEST_P(PcxFailureTest, IsReportedAndKeepsTheOldFile) {
  drive.Write("OLD.PCX", std::string("old picture"));
  machine.drives.faults.fail_writes_with = GetParam().fail_writes_with;

  // A reported failure comes back to the loop top just as a finished export does.
  EXPECT_EQ(Export(GetParam().keys), Resume::LoopTop);

  EXPECT_EQ(failures, std::vector<int>{GetParam().code});
  ASSERT_EQ(host.messages.size(), 1U);
  EXPECT_EQ(host.messages[0], GetParam().text);
  EXPECT_EQ(ReadFileText(drive.path() / "OLD.PCX"), "old picture");
  EXPECT_EQ(editor->cursor_cell, (Cell{14, 22}));
  EXPECT_TRUE(BoxAreaShowsDrawing());
}

INSTANTIATE_TEST_SUITE_P(Failures, PcxFailureTest,
                         ::testing::Values(PcxFailureCase{"DiskFull", "\"old\" Enter", 61, 61, "    disk full        "},
                                           PcxFailureCase{"EmptyName", "Enter", 0, 64, "    bad file name    "}),
                         ParamName());

}  // namespace
}  // namespace korvidex::testing
