/*
 * Runs the nets command inside the test process on a small drawing and checks its exit status and
 * what it prints. WriteDrawing builds the drawing cell by cell and saves it in a temporary folder;
 * RunNets passes that path and the options as argv and captures the output. The open variant adds
 * a capacitor that touches no conductor, which changes the status from all connected to
 * unconnected. Text, JSON and SPICE output are compared with the same small circuit.
 */
#include "app/nets_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "assets/shipped_disk.h"
#include "core/drawing_store.h"
#include "core/memory_image.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

struct NetsRun {
  std::string out;
  int status = -1;
};

NetsRun RunNets(std::vector<std::string> args) {
  // Inserted before the pointers are taken, since inserting afterwards would move the strings and
  // leave argv dangling.
  args.insert(args.begin(), "nets");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  NetsRun run;
  run.status = RunNetsCommand(static_cast<int>(argv.size()), argv.data());
  // Standard error is captured too but dropped, so out holds standard output alone.
  run.out = ::testing::internal::GetCapturedStdout();
  ::testing::internal::GetCapturedStderr();
  return run;
}

// A drawing file of a large drawing: a supply arrow named VCC feeding a resistor R1 whose
// other lead goes to ground, and, with `open`, a capacitor C1 beside it that meets nothing.
std::filesystem::path WriteDrawing(const TempFolder& folder, bool open) {
  static CellGrid drawing;
  // The grid is static and keeps its cells between calls; without this reset, C1 from an open
  // drawing would turn up in the next closed one.
  drawing = CellGrid{};
  const auto text = [](int row, int column, std::string_view word) {
    for (size_t k = 0; k < word.size(); ++k) drawing.At(row, column + static_cast<int>(k)) = static_cast<GlyphCode>(word[k]);
  };
  // Arrow, resistor halves and ground fill rows 2 to 5 of column 3 without a gap, so they connect
  // by touching and need no wire.
  drawing.At(2, 3) = 180;  // supply arrow
  text(2, 4, "VCC");
  drawing.At(3, 3) = 237;  // resistor, upper half: lead 1 up
  text(3, 4, "R1");
  text(3, 7, "10K");
  drawing.At(4, 3) = 241;  // lower half: lead 2 down
  drawing.At(5, 3) = 131;  // ground
  if (open) {
    // Sits right under the K of "10K" (row 3, columns 7 to 9) and above the C of "C1". Text does
    // not conduct, so both leads stay open.
    drawing.At(4, 9) = 252;  // capacitor
    text(5, 9, "C1");
  }
  const std::filesystem::path path = folder / "KRV-ART.TST";
  // The factor 2 is the bytes in one 16-bit cell.
  WriteFileBytes(path, BuildMemoryImage(std::span(reinterpret_cast<const uint16_t*>(drawing.cells.data()), drawing.cells.size()),
                                        kDrawingRows * kLargeColumnLimit * 2));
  return path;
}

TEST(NetsCommand, ExitsZeroWhenEveryLeadIsConnectedAndThreeWhenOneMeetsNothing) {
  const TempFolder folder;
  const NetsRun connected = RunNets({WriteDrawing(folder, false).string()});
  EXPECT_EQ(connected.status, kNetsAllConnected);
  EXPECT_EQ(connected.out,
            "net GND: R1.2\n"
            "net VCC: R1.1\n"
            "part R1 10K: resistor at col 3 row 3\n"
            "2 nets, 1 part, every lead connected\n");
  const NetsRun open = RunNets({WriteDrawing(folder, true).string(), "--set", "e"});
  EXPECT_EQ(open.status, kNetsUnconnected);
  // Both leads carry the position of the capacitor's single cell, printed column first: At(4, 9)
  // reads as col 9 row 4.
  EXPECT_NE(open.out.find("unconnected C1.1 at col 9 row 4\nunconnected C1.2 at col 9 row 4\n"), std::string::npos)
      << open.out;
}

TEST(NetsCommand, RefusesBadInputWithStatusOne) {
  const TempFolder folder;
  const std::string drawing = WriteDrawing(folder, false).string();
  const ShippedFile* characters = FindShippedFile("KRV-CHR.DAE");
  ASSERT_NE(characters, nullptr);
  WriteFileBytes(folder / "KRV-CHR.DAE", characters->bytes);
  WriteFileBytes(folder / "TEXT.TXT", std::vector<uint8_t>{'n', 'o', '\n'});
  // From the sixth entry on the drawing itself is good, so only the options or the second path can
  // cause the refusal.
  const std::vector<std::vector<std::string>> refused = {
      {},
      {(folder / "MISSING.DRW").string()},
      {(folder / "TEXT.TXT").string()},
      {(folder / "KRV-CHR.DAE").string()},  // a character file is larger than any drawing
      {folder.path().string()},
      {drawing, "--set", "x"},
      {drawing, "--format", "xml"},
      {drawing, "--format"},
      {drawing, drawing},
      {drawing, "--bogus"},
  };
  for (const std::vector<std::string>& args : refused) {
    const NetsRun run = RunNets(args);
    EXPECT_EQ(run.status, kNetsBadInput) << (args.empty() ? std::string("no arguments") : args.back());
    EXPECT_EQ(run.out, "");
  }
}

TEST(NetsCommand, WritesJsonAndSpice) {
  const TempFolder folder;
  const std::string drawing = WriteDrawing(folder, true).string();
  const NetsRun json = RunNets({drawing, "--format", "json"});
  EXPECT_EQ(json.status, kNetsUnconnected);
  const nlohmann::json document = nlohmann::json::parse(json.out);
  EXPECT_EQ(document["drawing"], "KRV-ART.TST");
  EXPECT_EQ(document["nets"][0]["name"], "GND");
  EXPECT_EQ(document["nets"][0]["leads"], nlohmann::json::array({"R1.2"}));
  // C1 comes before R1 here, although it was placed later and stands lower in the drawing.
  EXPECT_EQ(document["parts"][1]["designator"], "R1");
  EXPECT_EQ(document["parts"][1]["value"], "10K");
  EXPECT_EQ(document["parts"][0]["value"], nullptr);
  EXPECT_EQ(document["unconnected"][0], (nlohmann::json{{"lead", "C1.1"}, {"column", 9}, {"row", 4}}));

  const NetsRun spice = RunNets({drawing, "--format", "spice"});
  EXPECT_EQ(spice.status, kNetsUnconnected);
  // Ground is written as node 0, as SPICE expects, and each open lead gets a node of its own, N1
  // and N2.
  EXPECT_EQ(spice.out,
            "* nets of KRV-ART.TST\n"
            "C1 N1 N2\n"
            "R1 VCC 0 10K\n"
            ".end\n");
}

}  // namespace
}  // namespace korvidex
