#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/nets_command.h"
#include "assets/shipped_disk.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

struct SampleCase {
  const char* file;  // the shipped drawing
  const char* name;  // its expected netlist: tests/assets/nets/NAME.txt
};

void PrintTo(const SampleCase& param, std::ostream* out) { *out << param.name; }

class SampleNetlist : public ::testing::TestWithParam<SampleCase> {};

// What `korvidex nets FILE` writes, and its exit status.
std::pair<std::string, int> RunNets(const std::filesystem::path& file) {
  std::string command = "nets", path = file.string();
  std::vector<char*> argv = {command.data(), path.data()};
  ::testing::internal::CaptureStdout();
  const int status = RunNetsCommand(static_cast<int>(argv.size()), argv.data());
  return {::testing::internal::GetCapturedStdout(), status};
}

// Every electronics sample's netlist, every net and part of it, exactly as expected. A sample
// without an expected netlist fails and leaves NAME-ACTUAL.txt beside the others for review
// (renamed NAME.txt once it is right); a mismatch leaves one too.
TEST_P(SampleNetlist, IsExactlyTheExpectedOne) {
  const ShippedFile* shipped = FindShippedFile(GetParam().file);
  ASSERT_NE(shipped, nullptr);
  const TempFolder folder;
  WriteFileBytes(folder / GetParam().file, shipped->bytes);
  const auto [netlist, status] = RunNets(folder / GetParam().file);

  const std::filesystem::path expected = std::filesystem::path(KORVIDEX_TEST_DIR) / "nets" / (std::string(GetParam().name) + ".txt");
  const std::filesystem::path actual = std::filesystem::path(KORVIDEX_TEST_DIR) / "nets" / (std::string(GetParam().name) + "-ACTUAL.txt");
  const bool known = std::filesystem::exists(expected);
  const std::string wanted = known ? ReadFileText(expected) : std::string();
  if (netlist != wanted) WriteFileBytes(actual, std::vector<uint8_t>(netlist.begin(), netlist.end()));
  else std::filesystem::remove(actual);
  ASSERT_TRUE(known) << "no expected netlist; the candidate is " << actual;
  EXPECT_EQ(netlist, wanted) << "the netlist found is " << actual;
  const bool open = wanted.find("\nunconnected ") != std::string::npos;
  EXPECT_EQ(status, open ? kNetsUnconnected : kNetsAllConnected);
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleNetlist,
                         ::testing::Values(SampleCase{"KRV-ART.DIC", "amplifier"}, SampleCase{"KRV-ART.TMP", "power_supply"},
                                           SampleCase{"KRV-ART.SCL", "timer"}, SampleCase{"KRV-ART.LYO", "logic"},
                                           SampleCase{"KRV-ART.FLT", "filter"}, SampleCase{"KRV-ART.DRV", "relay_driver"},
                                           SampleCase{"KRV-ART.CNT", "counter"}, SampleCase{"KRV-ART.PCB", "board"}),
                         ParamName());

}  // namespace
}  // namespace korvidex
