/*
 * Checks how command lines become options and how the data folder is first set up. The
 * command-line tests pass argument lists to the parser and look either at the parsed options or,
 * for a refused line, at the absence of options together with a reason. The data folder tests work
 * on real files inside a TempFolder and compare what is on disk afterwards.
 */
#include "app/cli.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/data_folder.h"
#include "support/test_support.h"

namespace korvidex {
namespace {

// Gives a braced argument list its type, so that the tests can write the arguments directly in the
// call.
CommandLine Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

TEST(CommandLine, NoArgumentsRunTheEditorInAWindowWithTheDefaultFolders) {
  const CommandLine parsed = Parse({});
  // ASSERT rather than EXPECT: the lines below dereference options, which is empty after a
  // refusal. The parser's own reason is printed when this fails.
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->command, CliCommand::Editor);
  EXPECT_FALSE(parsed.options->headless);
  EXPECT_TRUE(parsed.options->data_dir.empty());
  EXPECT_TRUE(parsed.options->drives.empty());
  EXPECT_TRUE(parsed.options->printers.empty());
  EXPECT_TRUE(parsed.options->screenshot.empty());
}

TEST(CommandLine, ReadsEveryOptionOfAHeadlessRun) {
  TempFolder folder;
  // This folder exists and is passed without a trailing slash, so the LPT2 target below can be
  // known as a folder only by looking at the disk.
  const std::string spool = folder.path().string();
  // Mixes the two spellings, "--name value" and "--name=value". In "--drive=C=/hard" the first
  // equals sign ends the option's name and the second separates the letter from its folder.
  const CommandLine parsed = Parse({"--headless", "--keys", "run.keys", "--screenshot=out.PGM", "--data", "/d",
                                    "--drive", "b=/floppy", "--drive=C=/hard", "--printer", "LPT2=" + spool,
                                    "--printer", "com1=|lp -o raw", "--printer", "lpt3=/tmp/out.prn",
                                    "--printer", "LPT1=new/"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const Options& options = *parsed.options;
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.keys, "run.keys");
  EXPECT_EQ(options.screenshot, "out.PGM");
  EXPECT_EQ(options.data_dir, "/d");
  ASSERT_EQ(options.drives.size(), 2u);
  // The letter was given as "b": drive letters are stored in upper case.
  EXPECT_EQ(options.drives[0].letter, 'B');
  EXPECT_EQ(options.drives[0].folder, "/floppy");
  EXPECT_EQ(options.drives[1].letter, 'C');
  EXPECT_EQ(options.drives[1].folder, "/hard");
  ASSERT_EQ(options.printers.size(), 4u);
  // The four targets show how a kind is chosen: an existing folder is a spool folder, a leading
  // bar makes a command, a plain path is a file, and a trailing slash, as in "new/", makes a spool
  // folder again.
  EXPECT_EQ(options.printers[0].target.kind, PrinterTarget::Kind::SpoolFolder);
  EXPECT_EQ(options.printers[0].target.location, spool);
  // Unlike a drive letter, the port stays as it was typed. Ports are still compared without regard
  // to case, as the refused pair lpt1 and LPT1 in a later test shows.
  EXPECT_EQ(options.printers[1].port, "com1");
  EXPECT_EQ(options.printers[1].target.kind, PrinterTarget::Kind::Command);
  // The bar only marks the command and is not part of the location.
  EXPECT_EQ(options.printers[1].target.location, "lp -o raw");
  EXPECT_EQ(options.printers[2].target.kind, PrinterTarget::Kind::File);
  EXPECT_EQ(options.printers[3].target.kind, PrinterTarget::Kind::SpoolFolder);
}

TEST(CommandLine, WindowOptionsAndTheOtherCommands) {
  const CommandLine window = Parse({"--scale", "4", "--fullscreen"});
  ASSERT_TRUE(window.options) << window.error;
  EXPECT_EQ(window.options->scale, 4);
  EXPECT_TRUE(window.options->fullscreen);

  // Some rows hold a "--bogus" that would be refused on its own. After render-print or nets it is
  // accepted at this stage, and --help wins even when the unknown option comes before it. The
  // second row shows that --keytest stays the command when a headless run is asked for as well.
  const std::array<std::pair<std::vector<std::string>, CliCommand>, 7> commands = {{
      {{"--keytest"}, CliCommand::KeyTest},
      {{"--keytest", "--headless", "--keys", "-"}, CliCommand::KeyTest},
      {{"render", "--sheet", "X", "out.png"}, CliCommand::Render},
      {{"render-print", "--bogus"}, CliCommand::RenderPrint},
      {{"nets", "--bogus"}, CliCommand::Nets},
      {{"--bogus", "--help"}, CliCommand::Help},
      {{"--version"}, CliCommand::Version},
  }};
  for (const auto& [args, command] : commands) {
    const CommandLine parsed = ParseCommandLine(args);
    ASSERT_TRUE(parsed.options) << args[0] << ": " << parsed.error;
    EXPECT_EQ(parsed.options->command, command) << args[0];
  }
}

TEST(CommandLine, RefusesMalformedCommandLinesWithAReason) {
  // Several entries sit just beside an accepted form: drive E where B and C pass, a scale of 0, 11
  // or "3x" where 4 passes, and out.bmp where out.PGM passes. "A" and "a" count as the same drive
  // given twice. --headless and --keys are refused when one comes without the other.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},
      {"stray"},
      {"--data"},
      {"--data="},
      {"--drive", "E=/x"},
      {"--drive", "A"},
      {"--drive", "A=/x", "--drive", "a=/y"},
      {"--printer", "PRN=/x"},
      {"--printer", "LPT4=/x"},
      {"--printer", "LPT1="},
      {"--printer", "LPT1=|"},
      {"--printer", "lpt1=/x", "--printer", "LPT1=/y"},
      {"--scale", "0"},
      {"--scale", "3x"},
      {"--scale", "11"},
      {"--headless"},
      {"--keys", "a.keys"},
      {"--headless", "--keys", "a.keys", "--screenshot", "out.bmp"},
  };
  for (const std::vector<std::string>& args : bad) {
    const CommandLine parsed = ParseCommandLine(args);
    EXPECT_FALSE(parsed.options) << args[0];
    // Only the presence of a reason is checked, so its wording can change freely.
    EXPECT_FALSE(parsed.error.empty()) << args[0];
  }
}

TEST(CommandLine, PdfAndLpTargetsAndThePaperOfPdfs) {
  const CommandLine parsed = ParseCommandLine(std::vector<std::string>{
      "--printer", "LPT1=pdf:/tmp/jobs/", "--printer", "LPT2=lp:", "--printer", "COM1=lp:Office_2", "--paper", "A4"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const Options& options = *parsed.options;
  ASSERT_EQ(options.printers.size(), 3u);
  EXPECT_EQ(options.printers[0].target.kind, PrinterTarget::Kind::Pdf);
  EXPECT_EQ(options.printers[0].target.location, "/tmp/jobs/");
  EXPECT_EQ(options.printers[1].target.kind, PrinterTarget::Kind::Lp);
  // An lp target may leave the name empty, while the empty "pdf:" below is refused.
  EXPECT_EQ(options.printers[1].target.location, "");
  EXPECT_EQ(options.printers[2].target.location, "Office_2");
  EXPECT_EQ(options.paper, Paper::A4);
  // Without --paper the choice is Letter, so the A4 above must come from the option.
  EXPECT_EQ(ParseCommandLine(std::vector<std::string>{}).options->paper, Paper::Letter);

  // A printer name goes to lp as one argument: nothing that could read as an option or more.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--printer", "LPT1=lp:-o raw"}, {"--printer", "LPT1=lp:a;b"}, {"--printer", "LPT1=pdf:"},
           {"--paper", "legal"}, {"--paper"}}) {
    // The last argument labels a failure because the list {"--paper"} has no second one, and in
    // the longer lists it is the value under test.
    const CommandLine refused = ParseCommandLine(args);
    EXPECT_FALSE(refused.options) << args.back();
    EXPECT_FALSE(refused.error.empty()) << args.back();
  }
}

TEST(CommandLine, RecoverIsAnOptionOfTheEditorAndDiscardRecoveryTakesOnlyTheDataFolder) {
  const CommandLine recover = Parse({"--headless", "--keys", "-", "--recover"});
  ASSERT_TRUE(recover.options) << recover.error;
  EXPECT_EQ(recover.options->command, CliCommand::Editor);
  EXPECT_TRUE(recover.options->recover);
  EXPECT_FALSE(Parse({}).options->recover);

  // The data folder is given before the command here and after it further down, so the order of
  // the two must not matter.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--discard-recovery"}, std::vector<std::string>{"--data", "/d", "--discard-recovery"}}) {
    const CommandLine discard = ParseCommandLine(args);
    ASSERT_TRUE(discard.options) << discard.error;
    EXPECT_EQ(discard.options->command, CliCommand::DiscardRecovery);
  }
  EXPECT_EQ(Parse({"--discard-recovery", "--data=/d"}).options->data_dir, "/d");
  EXPECT_FALSE(Parse({"--discard-recovery"}).options->yes);
  EXPECT_TRUE(Parse({"--yes", "--discard-recovery"}).options->yes);
  // --yes belongs to --discard-recovery alone here: the last list is an otherwise valid headless
  // run that is refused because of it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--discard-recovery", "--recover"},
                                               std::vector<std::string>{"--discard-recovery", "--scale", "2"},
                                               std::vector<std::string>{"--headless", "--keys", "-", "--yes"}}) {
    const CommandLine refused = ParseCommandLine(args);
    // The second argument is printed, since two of the lists share the first; each list must
    // therefore keep at least two.
    EXPECT_FALSE(refused.options) << args[1];
    EXPECT_FALSE(refused.error.empty());
  }
  // Ties the usage text to the parser: dropping either option from the help fails here.
  EXPECT_NE(UsageText().find("--recover"), std::string_view::npos);
  EXPECT_NE(UsageText().find("--discard-recovery"), std::string_view::npos);
}

TEST(CommandLine, VersionsAndRestoreVersionTakeADriveFileAndOnlyTheFolderOptions) {
  const CommandLine list = Parse({"--versions", "a:krv-art.flt", "--data", "/d", "--drive", "B=/floppy"});
  ASSERT_TRUE(list.options) << list.error;
  EXPECT_EQ(list.options->command, CliCommand::ListVersions);
  // The file name is passed on as typed, in lower case and with its drive. The restore below shows
  // that the drive may also be left out.
  EXPECT_EQ(list.options->drive_file, "a:krv-art.flt");
  EXPECT_EQ(list.options->data_dir, "/d");
  const CommandLine restore = Parse({"--data=/d", "--restore-version", "3", "KRV-ART.FLT"});
  ASSERT_TRUE(restore.options) << restore.error;
  EXPECT_EQ(restore.options->command, CliCommand::RestoreVersion);
  EXPECT_EQ(restore.options->version_number, 3);
  EXPECT_EQ(restore.options->drive_file, "KRV-ART.FLT");
  // The lists cover a missing file, a version number of 0 or one that is not a number, and a mix
  // with options of other commands. The whole list is printed on failure because several begin
  // alike.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--versions"}, std::vector<std::string>{"--restore-version", "1"},
        std::vector<std::string>{"--restore-version", "0", "A:X"}, std::vector<std::string>{"--restore-version", "x", "A:X"},
        std::vector<std::string>{"--versions", "A:X", "--headless"}, std::vector<std::string>{"--versions", "A:X", "--keytest"},
        std::vector<std::string>{"--restore-version", "1", "A:X", "--discard-recovery"}}) {
    const CommandLine refused = ParseCommandLine(args);
    EXPECT_FALSE(refused.options) << ::testing::PrintToString(args);
    EXPECT_FALSE(refused.error.empty());
  }
  EXPECT_NE(UsageText().find("--restore-version N FILE"), std::string_view::npos);
}

TEST(CommandLine, DefaultDataFolderPrefersTheVariableThenHome) {
  // The variable wins over the home folder. An empty variable counts the same as an unset one, and
  // with neither value the result is empty, not a relative path.
  EXPECT_EQ(DefaultDataFolder("/data", "/home/u"), "/data");
  EXPECT_EQ(DefaultDataFolder("", "/home/u"), "/home/u/.local/share/korvidex");
  EXPECT_EQ(DefaultDataFolder(nullptr, "/home/u"), "/home/u/.local/share/korvidex");
  EXPECT_EQ(DefaultDataFolder(nullptr, nullptr), "");
}

// The zero byte in the middle makes the comparison fail if the file were written as text that ends
// at the first zero.
constexpr std::array<uint8_t, 3> kCharacters = {253, 0, 1};
constexpr std::array<uint8_t, 2> kSettings = {'L', 'M'};
const std::array<ShippedFile, 2> kFiles = {{{"KRV-CHR.DAE", kCharacters}, {"KRV-PRN.CDE", kSettings}}};

TEST(DataFolder, MissingDriveAIsCreatedWithTheShippedFilesAndASpoolFolder) {
  TempFolder folder;
  const std::filesystem::path data = folder / "data";
  const SetupResult prepared = PrepareDataFolder(data, DriveFolder(data, 'A'), kFiles);
  ASSERT_TRUE(prepared.ok()) << prepared.reason();
  EXPECT_EQ(ReadFileBytes(data / "A" / "KRV-CHR.DAE"), std::vector<uint8_t>(kCharacters.begin(), kCharacters.end()));
  EXPECT_EQ(ReadFileBytes(data / "A" / "KRV-PRN.CDE"), std::vector<uint8_t>(kSettings.begin(), kSettings.end()));
  EXPECT_TRUE(std::filesystem::is_directory(SpoolFolder(data)));
  // Only drive A is set up; the other drives are not created on the way.
  EXPECT_FALSE(std::filesystem::exists(data / "B"));
}

TEST(DataFolder, AnExistingDriveAKeepsItsFilesAndGetsNoneAdded) {
  TempFolder folder;
  const std::filesystem::path drive_a = folder / "floppy";
  std::filesystem::create_directory(drive_a);
  // The one byte differs from the shipped settings, so overwriting the file would show.
  const std::array<uint8_t, 1> edited = {'X'};
  WriteFileBytes(drive_a / "KRV-PRN.CDE", edited);
  const SetupResult prepared = PrepareDataFolder(folder / "data", drive_a, kFiles);
  ASSERT_TRUE(prepared.ok()) << prepared.reason();
  EXPECT_EQ(ReadFileBytes(drive_a / "KRV-PRN.CDE"), std::vector<uint8_t>{'X'});
  // The folder's existence decides, not its contents: a shipped file that is absent from an
  // existing drive A stays absent.
  EXPECT_FALSE(std::filesystem::exists(drive_a / "KRV-CHR.DAE"));
}

TEST(DataFolder, FailsWithAReasonWhenDriveAIsAFileOrAShippedNameIsNoDosName) {
  TempFolder folder;
  const std::array<uint8_t, 1> bytes = {1};
  // A plain file now stands where the drive's folder would have to be.
  WriteFileBytes(folder / "A", bytes);
  const SetupResult on_a_file = PrepareDataFolder(folder.path(), folder / "A", kFiles);
  EXPECT_FALSE(on_a_file.ok());
  EXPECT_FALSE(on_a_file.reason().empty());

  // Joined to the "fresh" folder, this name would lead to EVIL.TXT one level up, which is why that
  // path is checked below.
  const std::array<ShippedFile, 1> escaping = {{{"../EVIL.TXT", bytes}}};
  const SetupResult escaped = PrepareDataFolder(folder.path(), folder / "fresh", escaping);
  EXPECT_FALSE(escaped.ok());
  EXPECT_FALSE(escaped.reason().empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "EVIL.TXT"));
  // The refusal must leave no half-made drive behind: an existing "fresh" folder would count as
  // set up on the next run and get no shipped files.
  EXPECT_FALSE(std::filesystem::exists(folder / "fresh"));
}

}  // namespace
}  // namespace korvidex
