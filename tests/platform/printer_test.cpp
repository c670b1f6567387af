#include "platform/printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/dos_error.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

namespace fs = std::filesystem;

// A printout's opening and closing bytes with everything a careless writer could damage:
// NUL, carriage return and line feed, bytes above 127.
const std::vector<uint8_t> kJob = {27, '@', 13, 10, 27, 'L', 192, 3, 0, 255, 128, 13, 27, '@'};

class PrinterTest : public ::testing::Test {
 protected:
  static std::vector<uint8_t> Bytes(const fs::path& path) { return ReadFileBytes(path); }
  static std::vector<std::string> Files(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs a whole job; returns 0 or the code of the failure it met, from Write or Close.
  int Print(const char* port, const std::vector<uint8_t>& bytes) {
    std::unique_ptr<PrinterJob> job;
    try {
      job = printer_.Open(port);
      job->Write(bytes);
      job->Close();
    } catch (const DosError& error) {
      if (job) job->Close();  // as an error handler closes the printer: no second failure
      return error.code;
    }
    return 0;
  }

  TempFolder folder_;
  const fs::path& root_ = folder_.path();
  Printer printer_;
};

TEST_F(PrinterTest, EachSpooledJobIsANewFileThatSortsByTime) {
  printer_.Map("LPT1", ParsePrinterTarget((root_ / "spool/").string()));  // created on first use
  const std::vector<uint8_t> second = {27, '@', 13, 10, 'x'};
  ASSERT_EQ(Print("lpt1", kJob), 0);
  ASSERT_EQ(Print("LPT1:BIN", second), 0);

  const std::vector<std::string> files = Files(root_ / "spool");
  ASSERT_EQ(files.size(), 2u);
  // LPT1-YYYYMMDD-HHMMSS-NNN.prn: the port, the date, the time and a sequence number.
  const auto is_spool_name = [](const std::string& name) {
    const std::string shape = "LPT1-########-######-###.prn";
    if (name.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
      const bool digit = name[i] >= '0' && name[i] <= '9';
      if (shape[i] == '#' ? !digit : name[i] != shape[i]) return false;
    }
    return true;
  };
  for (const std::string& name : files) EXPECT_TRUE(is_spool_name(name)) << name;
  EXPECT_EQ(Bytes(root_ / "spool" / files[0]), kJob);
  EXPECT_EQ(Bytes(root_ / "spool" / files[1]), second);
}

TEST_F(PrinterTest, UnmappedPortsUseTheDefaultSpoolFolder) {
  printer_.SetDefaultSpoolFolder((root_ / "PRINTS").string());
  ASSERT_EQ(Print("Com2:", kJob), 0);
  const std::vector<std::string> files = Files(root_ / "PRINTS");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].starts_with("COM2-")) << files[0];
  EXPECT_EQ(Bytes(root_ / "PRINTS" / files[0]), kJob);
}

TEST_F(PrinterTest, AnUnmappedPortWithoutADefaultIsUnavailable) {
  printer_.Map("LPT2", {PrinterTarget::Kind::File, (root_ / "lpt2.prn").string()});
  EXPECT_EQ(Print("LPT1", kJob), dos_code::kDeviceUnavailable);
  EXPECT_TRUE(Files(root_).empty());
}

// The port comes from the settings file, which anybody may have written.
class PrinterBadPort : public PrinterTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PrinterBadPort, IsUnavailableAndOpensNothing) {
  printer_.SetDefaultSpoolFolder((root_ / "PRINTS").string());
  EXPECT_FALSE(Printer::IsPortName(GetParam()));
  EXPECT_EQ(Print(GetParam(), kJob), dos_code::kDeviceUnavailable);
  EXPECT_TRUE(Files(root_).empty());
}

INSTANTIATE_TEST_SUITE_P(Ports, PrinterBadPort,
                         ::testing::Values("", "LPT4", "COM3", "PRN", "LPT1:X", "LPT1::", " LPT1", "../x",
                                           "/tmp/korvidex-printer-x", "|cat"));

TEST_F(PrinterTest, AFileTargetIsReplacedByEachJob) {
  const fs::path file = root_ / "printer.out";
  printer_.Map("lpt3", ParsePrinterTarget(file.string()));
  ASSERT_EQ(Print("LPT3", kJob), 0);
  ASSERT_EQ(Print("LPT3", {1, 2}), 0);
  EXPECT_EQ(Bytes(file), (std::vector<uint8_t>{1, 2}));
}

TEST_F(PrinterTest, ACommandGetsTheBytesUnchanged) {
  const fs::path file = root_ / "piped.out";
  printer_.Map("COM1", ParsePrinterTarget("|cat > '" + file.string() + "'"));
  ASSERT_EQ(Print("COM1", kJob), 0);
  EXPECT_EQ(Bytes(file), kJob);
}

TEST_F(PrinterTest, ACommandThatFailsOrStopsReadingIsNotReady) {
  const std::vector<uint8_t> long_job(1 << 20, 0xAA);  // far more than a pipe holds
  for (const char* command : {"|exit 3", "|/nonexistent/korvidex-printer", "|true", "|head -c 10 > /dev/null; exit 0"}) {
    printer_.Map("LPT1", ParsePrinterTarget(command));
    EXPECT_EQ(Print("LPT1", long_job), dos_code::kDeviceFault) << command;
  }
}

TEST_F(PrinterTest, AnUnwritableTargetFailsAtOpen) {
  printer_.Map("LPT1", {PrinterTarget::Kind::File, (root_ / "missing" / "printer.out").string()});
  EXPECT_EQ(Print("LPT1", kJob), dos_code::kDiskNotReady);
  std::ofstream(root_ / "plain-file") << "x";
  printer_.Map("LPT2", {PrinterTarget::Kind::SpoolFolder, (root_ / "plain-file" / "spool").string()});
  EXPECT_EQ(Print("LPT2", kJob), dos_code::kDiskNotReady);
  // Root writes into read-only folders, so only other users can see this refusal.
  if (::geteuid() != 0) {
    fs::create_directory(root_ / "locked");
    fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    printer_.Map("COM1", {PrinterTarget::Kind::SpoolFolder, (root_ / "locked").string()});
    EXPECT_EQ(Print("COM1", kJob), dos_code::kWriteProtected);
    fs::permissions(root_ / "locked", fs::perms::owner_all);
  }
}

TEST(PrinterTarget, IsParsedFromTheCommandLineText) {
  const fs::path existing = fs::temp_directory_path();
  struct Case {
    std::string text;
    PrinterTarget::Kind kind;
    std::string location;
  };
  for (const Case& c : {Case{"|lp -o raw", PrinterTarget::Kind::Command, "lp -o raw"},
                        Case{"prints/", PrinterTarget::Kind::SpoolFolder, "prints/"},
                        Case{existing.string(), PrinterTarget::Kind::SpoolFolder, existing.string()},
                        Case{"out.prn", PrinterTarget::Kind::File, "out.prn"}}) {
    const PrinterTarget target = ParsePrinterTarget(c.text);
    EXPECT_EQ(target.kind, c.kind) << c.text;
    EXPECT_EQ(target.location, c.location) << c.text;
  }
}

}  // namespace
}  // namespace korvidex
