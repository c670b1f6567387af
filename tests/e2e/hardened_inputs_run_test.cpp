// Whole-program runs against what an attacker or an accident gives the program: a damaged
// user character file, a read-only drawing and a hard-linked one, a disk too small for the
// first start, and command lines naming folders or endless devices.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/memory_image.h"
#include "e2e/program_run.h"
#include "support/test_support.h"

namespace korvidex::e2e {
namespace {

namespace fs = std::filesystem;

// The trailing blank matters: the tests append further keys straight after it, and without it the
// last Enter would run into the next token.
constexpr std::string_view kStartUp = "Enter Enter Enter Enter Enter ";
// A letter typed, and the edit mode on its cell installs it, so that F10 asks "save chars";
// the user set is saved, the drawing is not.
constexpr std::string_view kInstallAndSaveChars =
    "\"W\" Left Ctrl+B Ctrl+E PgDn Tab Esc Esc F10 y Enter y Enter n Enter";

// Arguments alone, without the program, because RunBinaryWithStderr puts its path in front.
// Passing --data keeps a run inside the test's own folder.
std::vector<std::string> Headless(const fs::path& keys, const fs::path& data) {
  return {"--headless", "--keys", keys.string(), "--data", data.string()};
}

// The name is fixed, so a second script written to the same folder replaces the first. The stream
// is a temporary that closes at the end of its statement, so the keys are on disk before a program
// is started on them.
fs::path WriteKeys(const TempFolder& folder, std::string_view keys) {
  const fs::path path = folder / "run.keys";
  std::ofstream(path, std::ios::binary) << keys;
  return path;
}

TEST(HardenedRun, ADamagedUserSetIsKeptUnderANumberedBadNameBeforeItIsReplaced) {
  TempFolder folder;
  const fs::path data = folder / "data";
  const fs::path keys = WriteKeys(folder, std::string(kStartUp) + std::string(kInstallAndSaveChars));
  // The layout is that of WriteFullDrawingFile: after 253 and two words comes the length, low byte
  // first. 0xFF 0xFF announces 65535 bytes, and three follow.
  const std::vector<uint8_t> damaged = {253, 0, 16, 0, 0, 0xFF, 0xFF, 1, 2, 3};  // announces more than it holds
  // Damaged in another way: the first byte is 'n' (110) where an image has 253. The contents also
  // differ from the first set, so the final check can tell which one a kept file holds.
  const std::vector<uint8_t> damaged_again = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  int status = -1;
  // This run makes drive A, the folder into which the loop writes its damaged sets.
  ASSERT_EQ(RunHeadlessBinary(std::string(kStartUp), data, folder / "first.pgm"), std::optional<int>(0));
  const fs::path user_set = data / "A" / "KRV-CHRU.DAE";

  // The order of the pairs counts. The second pass finds KRV-CHRU.BAD already taken by the first,
  // so its set has to go to the numbered name KRV-CHR1.BAD.
  for (const auto& [bytes, kept_as] : {std::pair{damaged, "KRV-CHRU.BAD"}, std::pair{damaged_again, "KRV-CHR1.BAD"}}) {
    WriteFileBytes(user_set, bytes);
    const std::string errors = RunBinaryWithStderr(Headless(keys, data), folder.path(), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFileBytes(data / "A" / kept_as), bytes) << kept_as;
    // The newline in the expected text makes the path end there, so a longer file name would not
    // match.
    EXPECT_NE(errors.find(std::string("it is kept as ") + (data / "A" / kept_as).string() + "\n"), std::string::npos)
        << errors;
    // The new set is a whole one.
    GlyphSetStorage set{};
    EXPECT_EQ(ParseMemoryImage(ReadFileBytes(user_set), set), MemoryImageResult::Done);
  }
  EXPECT_EQ(ReadFileBytes(data / "A" / "KRV-CHRU.BAD"), damaged) << "a later damaged set overwrote the first";
}

TEST(HardenedRun, AReadOnlyDrawingStaysByteForByteWithCode70AndAHardLinkStaysJoined) {
  ProgramRun run;
  run.Run(std::string(kStartUp) + "\"abc\" F9 \"rox\" Enter F9 Backspace \"lnk\" Enter");
  const fs::path read_only = run.DriveA() / "KRV-ART.ROX";
  const fs::path linked = run.DriveA() / "KRV-ART.LNK";
  const fs::path other_name = run.DriveA() / "OTHER.LNK";
  // Both names were saved from the same drawing, so these bytes also stand for what the linked
  // file held before the second run.
  const std::vector<uint8_t> before = ReadFileBytes(read_only);
  ASSERT_FALSE(before.empty());
  // Modes 0440 and 0600 are set after the first run has saved, and both are checked at the end, so
  // a save that puts a fresh file with default permissions in place shows up.
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::group_read);
  fs::permissions(linked, fs::perms::owner_read | fs::perms::owner_write);
  // Both names now lead to one file. A save that renamed a new file over KRV-ART.LNK would leave
  // the old bytes under OTHER.LNK and lower the link count to 1.
  fs::create_hard_link(linked, other_name);

  // The second run works in the folder that `run` owns, so `run` has to stay alive until the end
  // of the test.
  ProgramRun again(run.data());
  again.Run(std::string(kStartUp) + "\"xyz\" F9 \"rox\" Enter Esc F9 Backspace \"lnk\" Enter");
  // Messages are recorded as slices of 21 characters, hence the blank that pads this 20-character
  // text.
  EXPECT_NE(std::find(again.host().messages.begin(), again.host().messages.end(), "disk write protected "),
            again.host().messages.end());
  EXPECT_EQ(ReadFileBytes(read_only), before);
  EXPECT_EQ(fs::status(read_only).permissions(), fs::perms::owner_read | fs::perms::group_read);

  EXPECT_NE(ReadFileBytes(linked), before);
  EXPECT_EQ(ReadFileBytes(other_name), ReadFileBytes(linked)) << "the save split the hard link";
  EXPECT_EQ(fs::hard_link_count(linked), 2u);
  EXPECT_EQ(fs::status(linked).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(HardenedRun, AFirstRunOnAFullDiskLeavesNoDriveAAndSaysSo) {
  TempFolder folder;
  const fs::path data = folder / "data";
  const fs::path keys = WriteKeys(folder, kStartUp);
  int status = -1;
  // Files may grow to 20 kB only: the 64 kB glyph sets cannot be written.
  const std::string errors = RunBinaryWithStderr(Headless(keys, data), folder.path(), status, "ulimit -f 40;");
  // Status 2 reports a failure in the work itself; a command line that is refused ends with 1, as
  // ExitsWithOneAndOneLine expects.
  EXPECT_EQ(status, 2);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("data folder could not be set up"), std::string::npos) << errors;
  // Without an error_code the iterator throws on a missing folder, so the loop also demands that
  // the data folder itself exists after the failed start.
  for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
    EXPECT_NE(entry.path().filename(), "A");
    EXPECT_FALSE(entry.path().filename().string().starts_with(".A")) << entry.path() << " was left behind";
  }
  // The next start, with room, makes the whole drive A.
  RunBinaryWithStderr(Headless(keys, data), folder.path(), status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(data / "A" / "KRV-CHRU.DAG"));
}

// One row of the table below. The placeholder words stand in for paths because the temporary
// folder exists only once the test body runs; `says` needs to be just a part of the error line.
struct BadCommandLine {
  const char* name;
  std::vector<std::string> args;  // "DIR" is a folder, "KEYS" a key script that holds `script`
  const char* script;
  const char* says;
};

// GoogleTest finds this overload through the type's namespace and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const BadCommandLine& c, std::ostream* os) { *os << c.name; }

class HardenedCommandLine : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(HardenedCommandLine, ExitsWithOneAndOneLine) {
  TempFolder folder;
  fs::create_directory(folder / "dir");
  std::vector<std::string> args;
  for (const std::string& arg : GetParam().args) {
    if (arg == "DIR") {
      args.push_back((folder / "dir").string());
    } else if (arg == "KEYS") {
      args.push_back(WriteKeys(folder, GetParam().script).string());
    } else {
      args.push_back(arg);
    }
  }
  args.insert(args.end(), {"--data", (folder / "data").string()});
  // Only headless rows keep the --data pair. {"render", "DIR", "out.png"} grows from three
  // arguments to five and is cut back to three. A row needs at least one argument, since args[0]
  // is read here.
  if (GetParam().args[0] != "--headless") args.resize(args.size() - 2);
  int status = -1;
  const std::string errors = RunBinaryWithStderr(args, folder.path(), status);
  EXPECT_EQ(status, 1) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find(GetParam().says), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HardenedCommandLine,
    ::testing::Values(BadCommandLine{"RenderAFolder", {"render", "DIR", "out.png"}, "", "is a folder"},
                      BadCommandLine{"SheetOfAFolder", {"render", "--sheet", "DIR", "out.png"}, "", "is a folder"},
                      BadCommandLine{"KeysFromAFolder", {"--headless", "--keys", "DIR"}, "", "is a folder"},
                      BadCommandLine{"WaitOfMoreThanADay", {"--headless", "--keys", "KEYS"}, "Enter\n  wait:86400.5",
                                     ":2:3: a wait is at most one day"}),
    ParamName());

TEST(HardenedRun, RenderReadsAnEndlessDeviceOnlyUpToAnImageAndRefusesIt) {
  TempFolder folder;
  int status = -1;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"render", "/dev/zero", (folder / "out.png").string()},
        std::vector<std::string>{"render", "--sheet", "/dev/zero", (folder / "out.png").string()}}) {
    // /dev/zero never reports an end of file, and this call has no time limit: a program that read
    // to the end would hang here instead of failing a check.
    const std::string errors = RunBinaryWithStderr(args, folder.path(), status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(errors.find("is not a memory-image file"), std::string::npos) << errors;
  }
}

}  // namespace
}  // namespace korvidex::e2e
