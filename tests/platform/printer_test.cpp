#include "platform/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/dos_error.h"
#include "platform/host_file.h"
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
  // Lists the names of files and subfolders alike. A missing folder counts as empty, which lets a
  // test show that nothing was created. Sorting is needed because directory_iterator gives no
  // fixed order.
  static std::vector<std::string> Files(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs a whole job; returns 0 or the code of the failure it met, from Write or Close.
  int Print(const char* port, const std::vector<uint8_t>& bytes) {
    // Declared outside the try block so that the handler can still close the job after Write or
    // Close threw. When Open itself throws, it stays null.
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

  // The order counts: root_ refers to the path held by folder_, so folder_ must come first, and
  // printer_ is destroyed before the folder object.
  TempFolder folder_;
  const fs::path& root_ = folder_.path();
  Printer printer_;
};

TEST_F(PrinterTest, EachSpooledJobIsANewFileThatSortsByTime) {
  printer_.Map("LPT1", ParsePrinterTarget((root_ / "spool/").string()));  // created on first use
  const std::vector<uint8_t> second = {27, '@', 13, 10, 'x'};
  // Mapped once in capitals, the port is printed to as lpt1 and as LPT1:BIN; both must find the
  // same mapping and give the same LPT1 prefix.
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
  // Sorted by name, the first job must come first even when both fall within the same second; then
  // the sequence number decides.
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
  // With a default spool folder set, a valid unmapped port would print, so the refusal has to come
  // from the name. The folder itself must not appear either.
  printer_.SetDefaultSpoolFolder((root_ / "PRINTS").string());
  EXPECT_FALSE(Printer::IsPortName(GetParam()));
  EXPECT_EQ(Print(GetParam(), kJob), dos_code::kDeviceUnavailable);
  EXPECT_TRUE(Files(root_).empty());
}

INSTANTIATE_TEST_SUITE_P(Ports, PrinterBadPort,
                         ::testing::Values("", "LPT4", "COM3", "PRN", "LPT1:X", "LPT1::", " LPT1", "../x",
                                           "/tmp/korvidex-printer-x", "|cat"),
                         ParamName());

TEST_F(PrinterTest, AFileTargetIsReplacedByEachJob) {
  const fs::path file = root_ / "printer.out";
  printer_.Map("lpt3", ParsePrinterTarget(file.string()));
  ASSERT_EQ(Print("LPT3", kJob), 0);
  ASSERT_EQ(Print("LPT3", {1, 2}), 0);
  EXPECT_EQ(Bytes(file), (std::vector<uint8_t>{1, 2}));
}

TEST_F(PrinterTest, AFileTargetKeepsTheLastJobWholeUntilTheNextOneIsComplete) {
  const fs::path file = root_ / "printer.out";
  printer_.Map("LPT1", ParsePrinterTarget(file.string()));
  ASSERT_EQ(Print("LPT1", kJob), 0);
  {
    // The job leaves this scope without Close, so its destructor must drop the three bytes and
    // whatever file held them. The listing after the scope then finds printer.out alone.
    const std::unique_ptr<PrinterJob> unfinished = printer_.Open("LPT1");
    unfinished->Write(std::vector<uint8_t>{1, 2, 3});
    EXPECT_EQ(Bytes(file), kJob) << "a job in progress already replaced the last one";
  }
  EXPECT_EQ(Bytes(file), kJob);
  EXPECT_EQ(Files(root_), std::vector<std::string>{"printer.out"});
  // Through a link the file it names is replaced, and the link stays.
  fs::create_symlink(file, root_ / "link.out");
  // Renaming a finished file over the given path would replace the link itself, so the link has to
  // be followed to its target first.
  printer_.Map("LPT2", ParsePrinterTarget((root_ / "link.out").string()));
  ASSERT_EQ(Print("LPT2", {7, 8}), 0);
  EXPECT_TRUE(fs::is_symlink(root_ / "link.out"));
  EXPECT_EQ(Bytes(file), (std::vector<uint8_t>{7, 8}));
}

TEST_F(PrinterTest, ACommandGetsTheBytesUnchanged) {
  const fs::path file = root_ / "piped.out";
  printer_.Map("COM1", ParsePrinterTarget("|cat > '" + file.string() + "'"));
  ASSERT_EQ(Print("COM1", kJob), 0);
  EXPECT_EQ(Bytes(file), kJob);
}

TEST_F(PrinterTest, ACommandThatFailsOrStopsReadingIsNotReady) {
  const std::vector<uint8_t> long_job(1 << 20, 0xAA);  // far more than a pipe holds
  // These fail in turn by exit status, by not being found, by ending without reading, and by
  // reading just 10 bytes. The last two exit with 0, so the command's success is not enough: a job
  // of 1,048,576 bytes that was not taken whole must fail too.
  for (const char* command : {"|exit 3", "|/nonexistent/korvidex-printer", "|true", "|head -c 10 > /dev/null; exit 0"}) {
    printer_.Map("LPT1", ParsePrinterTarget(command));
    EXPECT_EQ(Print("LPT1", long_job), dos_code::kDeviceFault) << command;
  }
}

TEST_F(PrinterTest, AnUnwritableTargetFailsAtOpen) {
  // A file target needs its folder to exist already, whereas a spool folder is created on first
  // use.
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
  // A path without a closing slash is a spool folder if a folder of that name exists, and a file
  // otherwise, so this case needs one that is there.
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

// Stands in for the PDF writer: "PDF" and the stream, so that a test sees which bytes reached it.
std::vector<uint8_t> AsPdf(std::span<const uint8_t> stream) {
  const std::string tag = "PDF";
  std::vector<uint8_t> bytes(tag.begin(), tag.end());
  bytes.insert(bytes.end(), stream.begin(), stream.end());
  return bytes;
}

bool FakePdf(std::span<const uint8_t> stream, const PdfSink& sink, PdfWork& /*work*/, std::string& /*error*/) {
  return sink(AsPdf(stream));
}

// Whether no process of the group whose number the command wrote into `pid_file` is left.
// The command's own children are killed with it but reaped by init, which takes a moment.
bool GroupIsGone(const fs::path& pid_file) {
  const std::string text = ReadFileText(pid_file);
  const int group = std::atoi(text.c_str());
  // atoi gives 0 when the text holds no number. kill would take -0 for the test's own group and -1
  // for every process it may signal, so such a number counts as not gone.
  if (group <= 1) return false;
  // Signal 0 delivers nothing and just asks whether the group exists; ESRCH says that it does not.
  // 200 tries 10 ms apart allow about 2 seconds.
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (::kill(-group, 0) == -1 && errno == ESRCH) return true;
    ::usleep(10000);
  }
  return false;
}

TEST_F(PrinterTest, StuckCommandsFailAfterTheStallLimitAndLeaveNoProcess) {
  printer_.SetStallLimit(0.5);
  int pumps = 0;
  printer_.SetInputPump([&pumps] { ++pumps; });
  const std::vector<uint8_t> long_job(1 << 20, 0x55);  // more than the pipe and the buffer hold
  const std::string pid_file = (root_ / "group").string();
  // The first command never reads, so the job stalls with bytes still to send. The second takes
  // them all but does not exit, so the wait is for its end. In both, $$ is the shell's process
  // number, which serves as the group number because the shell leads its own group.
  for (const std::string& command : {"echo $$ > '" + pid_file + "'; exec sleep 1000",
                                     "echo $$ > '" + pid_file + "'; cat > /dev/null; sleep 1000"}) {
    SCOPED_TRACE(command);
    printer_.Map("LPT1", {PrinterTarget::Kind::Command, command});
    pumps = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Print("LPT1", long_job), dos_code::kDeviceFault);
    const double waited_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited_s, 0.5);
    EXPECT_LT(waited_s, 10.0) << "the job hung";
    EXPECT_GT(pumps, 0) << "the host's input stood still while the job waited";
    EXPECT_TRUE(GroupIsGone(pid_file));
  }
}

TEST_F(PrinterTest, ADeviceThatTakesNothingFailsAfterTheStallLimitInsteadOfBlocking) {
  printer_.SetStallLimit(0.5);
  // A FIFO whose reader never reads, as a printer device that is switched off line.
  const fs::path fifo = root_ / "device";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opened without blocking, because a plain open of a FIFO for reading waits for a writer, and
  // the writer comes later in this same thread. With a reader present the printer can open the
  // FIFO and then fill it.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  printer_.Map("LPT1", ParsePrinterTarget(fifo.string()));
  EXPECT_EQ(Print("LPT1", std::vector<uint8_t>(1 << 20, 0x55)), dos_code::kDeviceFault);
  ::close(reader);
  // With nobody at the other end the device is not ready at once.
  EXPECT_EQ(Print("LPT1", kJob), dos_code::kDeviceFault);
}

TEST_F(PrinterTest, ARunEndedWhileAJobWaitsEndsItsCommandAndLeavesNoSpoolFile) {
  struct Ended {};
  printer_.SetInputPump([] { throw Ended{}; });
  const std::string pid_file = (root_ / "group").string();
  printer_.Map("LPT1", {PrinterTarget::Kind::Command, "echo $$ > '" + pid_file + "'; exec sleep 1000"});
  printer_.Map("LPT2", ParsePrinterTarget((root_ / "spool/").string()));
  {
    std::unique_ptr<PrinterJob> job = printer_.Open("LPT1");
    EXPECT_THROW(job->Write(std::vector<uint8_t>(1 << 20, 1)), Ended);
  }
  EXPECT_TRUE(GroupIsGone(pid_file));

  std::unique_ptr<PrinterJob> spool_job = printer_.Open("LPT2");
  spool_job->Write(kJob);
  // Until it is complete the job is plainly partial; dropped unfinished, it is gone.
  const std::vector<std::string> while_printing = Files(root_ / "spool");
  ASSERT_EQ(while_printing.size(), 1u);
  EXPECT_TRUE(while_printing[0].starts_with(kHostTemporaryPrefix) && while_printing[0].ends_with(".prn"))
      << while_printing[0];
  spool_job.reset();
  EXPECT_TRUE(Files(root_ / "spool").empty());
}

TEST_F(PrinterTest, PdfTargetsAndTheDefaultSpoolFolderWriteEachJobAsAPdf) {
  printer_.SetPdfMaker(FakePdf);
  printer_.SetDefaultSpoolFolder((root_ / "PRINTS").string());
  ASSERT_EQ(Print("COM1", kJob), 0);
  const std::vector<std::string> spooled = Files(root_ / "PRINTS");
  // A default spool job leaves a raw file and a PDF with a common stem. The .pdf sorts first
  // because d comes before r, while LastDestinations gives the raw file first.
  ASSERT_EQ(spooled.size(), 2u);
  const std::string stem = spooled[0].substr(0, spooled[0].size() - 4);
  EXPECT_EQ(spooled[0], stem + ".pdf");
  EXPECT_EQ(spooled[1], stem + ".prn");
  EXPECT_EQ(Bytes(root_ / "PRINTS" / spooled[1]), kJob);
  EXPECT_EQ(Bytes(root_ / "PRINTS" / spooled[0]), AsPdf(kJob));
  EXPECT_EQ(printer_.LastDestinations(),
            (std::vector<std::string>{(root_ / "PRINTS" / spooled[1]).string(), (root_ / "PRINTS" / spooled[0]).string()}));

  printer_.Map("LPT2", ParsePrinterTarget("pdf:" + (root_ / "pdfs/").string()));
  const std::vector<uint8_t> second = {27, '@', 'x'};
  ASSERT_EQ(Print("LPT2", kJob), 0);
  ASSERT_EQ(Print("LPT2", second), 0);
  const std::vector<std::string> pdfs = Files(root_ / "pdfs");
  ASSERT_EQ(pdfs.size(), 2u);
  for (const std::string& name : pdfs) EXPECT_TRUE(name.starts_with("LPT2-") && name.ends_with(".pdf")) << name;
  EXPECT_EQ(Bytes(root_ / "pdfs" / pdfs[0]), AsPdf(kJob));
  EXPECT_EQ(Bytes(root_ / "pdfs" / pdfs[1]), AsPdf(second));

  const fs::path file = root_ / "out.pdf";
  printer_.Map("LPT3", ParsePrinterTarget("pdf:" + file.string()));
  ASSERT_EQ(Print("LPT3", kJob), 0);
  ASSERT_EQ(Print("LPT3", second), 0);
  EXPECT_EQ(Bytes(file), AsPdf(second));
  EXPECT_EQ(printer_.LastDestinations(), (std::vector<std::string>{file.string()}));
  EXPECT_EQ(Files(root_), (std::vector<std::string>{"PRINTS", "out.pdf", "pdfs"})) << "no temporary file is left";
}

TEST_F(PrinterTest, WithoutAPdfWriterPdfTargetsAreNotReadyAndSpoolJobsStayRaw) {
  printer_.SetDefaultSpoolFolder((root_ / "PRINTS").string());
  printer_.Map("LPT2", ParsePrinterTarget("pdf:" + (root_ / "job.pdf").string()));
  // The lp: target needs a PDF maker as well, since lp is handed a PDF. The spool folder falls
  // back to the raw file alone.
  printer_.Map("LPT3", ParsePrinterTarget("lp:"));
  EXPECT_EQ(Print("LPT2", kJob), dos_code::kDeviceFault);
  EXPECT_EQ(Print("LPT3", kJob), dos_code::kDeviceFault);
  ASSERT_EQ(Print("LPT1", kJob), 0);
  const std::vector<std::string> spooled = Files(root_ / "PRINTS");
  ASSERT_EQ(spooled.size(), 1u);
  EXPECT_TRUE(spooled[0].ends_with(".prn"));
}

// Puts a stand-in `lp` first on PATH for the life of the object: it keeps its arguments,
// reads its input with `reader` (a shell command that writes what it reads to the file
// $LP_STDIN) and exits with `exit_status`.
class FakeLp {
 public:
  FakeLp(const fs::path& root, const std::string& exit_status, const std::string& reader = "cat > \"$LP_STDIN\"")
      : root_(root), old_path_(std::getenv("PATH")) {
    fs::create_directories(root / "bin");
    const fs::path script = root / "bin" / "lp";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (root / "lp-args").string() << "'\nLP_STDIN='"
                          << (root / "lp-stdin").string() << "'\n" << reader << "\nexit " << exit_status << "\n";
    fs::permissions(script, fs::perms::owner_all);
    ::setenv("PATH", ((root / "bin").string() + ":" + old_path_).c_str(), 1);
  }
  FakeLp(const FakeLp&) = delete;
  FakeLp& operator=(const FakeLp&) = delete;
  ~FakeLp() { ::setenv("PATH", old_path_.c_str(), 1); }
  std::string Arguments() const { return ReadFileText(root_ / "lp-args"); }
  std::vector<uint8_t> Input() const { return ReadFileBytes(root_ / "lp-stdin"); }

 private:
  fs::path root_;
  std::string old_path_;
};

TEST_F(PrinterTest, LpGetsThePdfOnItsInputAndThePrinterAsOneArgument) {
  printer_.SetPdfMaker(FakePdf);
  {
    const FakeLp lp(root_, "0");
    printer_.Map("LPT1", ParsePrinterTarget("lp:Office_2@host"));
    ASSERT_EQ(Print("LPT1", kJob), 0);
    EXPECT_EQ(lp.Arguments(), "-d\nOffice_2@host\n");
    EXPECT_EQ(lp.Input(), AsPdf(kJob));
    EXPECT_EQ(printer_.LastDestinations(), (std::vector<std::string>{"lp:Office_2@host"}));
    printer_.Map("LPT1", ParsePrinterTarget("lp:"));
    ASSERT_EQ(Print("LPT1", kJob), 0);
    // With no arguments printf still runs its format once, hence a lone line break and not an
    // empty text.
    EXPECT_EQ(lp.Arguments(), "\n") << "no printer named: the default one";
  }
  {
    const FakeLp failing(root_, "1");
    EXPECT_EQ(Print("LPT1", kJob), dos_code::kDeviceFault);
  }
  // Without lp on PATH the job is refused when it opens.
  const char* old_path = std::getenv("PATH");
  // Copied because the pointer from getenv may stop being valid once setenv changes PATH.
  const std::string kept = old_path != nullptr ? old_path : "";
  ::setenv("PATH", (root_ / "empty").c_str(), 1);
  // Calls Open directly, since Print would not tell a refusal there from a later one. EXPECT,
  // unlike ASSERT, lets the test go on to put PATH back.
  EXPECT_THROW(printer_.Open("LPT1"), DosError);
  ::setenv("PATH", kept.c_str(), 1);
}

TEST_F(PrinterTest, APdfFileInAMissingFolderIsRefusedWhenTheJobOpens) {
  printer_.SetPdfMaker(FakePdf);
  printer_.Map("LPT1", ParsePrinterTarget("pdf:" + (root_ / "missing" / "job.pdf").string()));
  EXPECT_EQ(Print("LPT1", kJob), dos_code::kDiskNotReady);
  EXPECT_TRUE(Files(root_).empty());
}

TEST(PrinterTarget, PdfAndLpTargetsAreParsedAndPrinterNamesChecked) {
  EXPECT_EQ(ParsePrinterTarget("pdf:out/").kind, PrinterTarget::Kind::Pdf);
  EXPECT_EQ(ParsePrinterTarget("pdf:out/").location, "out/");
  EXPECT_EQ(ParsePrinterTarget("lp:Office").kind, PrinterTarget::Kind::Lp);
  EXPECT_EQ(ParsePrinterTarget("lp:Office").location, "Office");
  EXPECT_EQ(ParsePrinterTarget("lp:").location, "");
  for (const char* name : {"", "Office_2", "hp-laserjet.1", "queue@server"}) EXPECT_TRUE(IsLpPrinterName(name)) << name;
  // A leading hyphen would read as an option of lp; the others hold a space, a slash or shell
  // characters, or are 128 characters long. The empty name above passes because it means the
  // default printer.
  for (const std::string& name : std::vector<std::string>{"-d", "a b", "x;rm", "a/b", "$(id)", "o'ne", std::string(128, 'p')}) {
    EXPECT_FALSE(IsLpPrinterName(name)) << name;
  }
}

// ---- Slow printers, dropped jobs --------------------------------------------------------

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The slow reader as a shell command line: RATE bytes a second into `out`, its group into
// `pid_file`.
std::string SlowReader(int rate, const fs::path& out, const fs::path& pid_file) {
  return std::string("exec '") + KORVIDEX_SLOW_READER + "' " + std::to_string(rate) + " '" + out.string() + "' '" +
         pid_file.string() + "'";
}

enum class SlowTarget { Command, Lp };
void PrintTo(SlowTarget target, std::ostream* os) { *os << (target == SlowTarget::Command ? "Command" : "Lp"); }

class SlowPrinter : public PrinterTest, public ::testing::WithParamInterface<SlowTarget> {};

// A printer at 2 KB/s takes a job that lasts several stall limits, through a command and
// through lp: what counts is that it keeps taking bytes. The job is 5 KB and the stall
// limit 0.4 s, the same proportion as a 120 KB job against the 10 s limit, in 2.5 s.
TEST_P(SlowPrinter, ThatKeepsTakingBytesIsWaitedForPastTheStallLimit) {
  printer_.SetStallLimit(0.4);
  printer_.SetPdfMaker(FakePdf);
  const fs::path out = root_ / "printed";
  const std::string reader = SlowReader(2048, out, root_ / "group");
  std::vector<uint8_t> job(5000);
  for (size_t i = 0; i < job.size(); ++i) job[i] = static_cast<uint8_t>(i * 7);
  std::optional<FakeLp> lp;
  if (GetParam() == SlowTarget::Lp) {
    lp.emplace(root_, "0", reader);
    printer_.Map("LPT1", ParsePrinterTarget("lp:"));
  } else {
    printer_.Map("LPT1", ParsePrinterTarget("|" + reader));
  }
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Print("LPT1", job), 0) << printer_.LastFailure().reason;
  EXPECT_GT(SecondsSince(start), 4 * 0.4) << "the reader was not slow";
  EXPECT_EQ(Bytes(out), GetParam() == SlowTarget::Lp ? AsPdf(job) : job);
}

INSTANTIATE_TEST_SUITE_P(Targets, SlowPrinter, ::testing::Values(SlowTarget::Command, SlowTarget::Lp), ParamName());

// Dropping a job that waits for a slow printer: the buffered bytes go, the command is ended
// at once and reaped, nothing is left in the spool folder, and Write and Close do nothing
// more. The bound is generous against the stall limit of 10 s the job would wait otherwise.
TEST_F(PrinterTest, ADroppedJobEndsItsCommandAtOnceAndLeavesNothing) {
  const fs::path out = root_ / "printed";
  printer_.Map("LPT1", ParsePrinterTarget("|" + SlowReader(2048, out, root_ / "group")));
  std::optional<std::chrono::steady_clock::time_point> dropped_at;
  const auto watcher = [&](const JobProgress& progress) {
    if (progress.stage != JobProgress::Stage::Draining || progress.bytes_taken < 200) return JobWatch::GoOn;
    dropped_at = std::chrono::steady_clock::now();
    return JobWatch::Drop;
  };
  const std::unique_ptr<PrinterJob> job = printer_.Open("LPT1", watcher);
  job->Write(std::vector<uint8_t>(200000, 0x55));
  job->Close();
  ASSERT_TRUE(dropped_at.has_value());
  EXPECT_LT(SecondsSince(*dropped_at), 2.0);
  EXPECT_TRUE(job->Dropped());
  EXPECT_TRUE(GroupIsGone(root_ / "group"));
  EXPECT_LT(Bytes(out).size(), 20000u) << "the buffered bytes went out after all";
  EXPECT_EQ(printer_.LastFailure().reason, "stopped");
  job->Write(kJob);
  job->Close();
  EXPECT_EQ(printer_.LastFailure().number, 1u);
}

// A PDF maker that takes its time: it writes the header, then goes on until it is told to
// stop (or ten seconds have passed).
bool EndlessPdf(std::span<const uint8_t> /*stream*/, const PdfSink& sink, PdfWork& work, std::string& error) {
  const std::string header = "%PDF-";
  if (!sink(std::span(reinterpret_cast<const uint8_t*>(header.data()), header.size()))) return false;
  const auto start = std::chrono::steady_clock::now();
  while (!work.stop.load() && SecondsSince(start) < 10.0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  error = "stopped";
  return false;
}

TEST_F(PrinterTest, AJobDroppedWhileItsPdfIsMadeStopsTheMakerAndLeavesNothing) {
  printer_.SetPdfMaker(EndlessPdf);
  printer_.SetDefaultSpoolFolder((root_ / "PRINTS").string());
  int looks = 0;
  std::optional<std::chrono::steady_clock::time_point> dropped_at;
  const std::unique_ptr<PrinterJob> job = printer_.Open("LPT1", [&](const JobProgress& progress) {
    if (progress.stage != JobProgress::Stage::MakingPdf || ++looks < 3) return JobWatch::GoOn;
    dropped_at = std::chrono::steady_clock::now();
    return JobWatch::Drop;
  });
  job->Write(kJob);
  job->Close();
  ASSERT_TRUE(dropped_at.has_value()) << "the input was not looked at while the PDF was made";
  EXPECT_LT(SecondsSince(*dropped_at), 2.0);
  EXPECT_TRUE(job->Dropped());
  EXPECT_TRUE(Files(root_ / "PRINTS").empty());
}

// ---- Safe targets -----------------------------------------------------------------------

TEST_F(PrinterTest, ALinkPlantedWhereAnUnfinishedFileCouldGoIsNeverFollowed) {
  WriteFileBytes(root_ / "victim.txt", std::vector<uint8_t>{'v'});
  fs::create_symlink(root_ / "victim.txt", root_ / "out.prn.part");
  printer_.Map("LPT1", ParsePrinterTarget((root_ / "out.prn").string()));
  ASSERT_EQ(Print("LPT1", kJob), 0);
  EXPECT_EQ(ReadFileText(root_ / "victim.txt"), "v");
  EXPECT_TRUE(fs::is_symlink(root_ / "out.prn.part"));
  EXPECT_EQ(Bytes(root_ / "out.prn"), kJob);
  EXPECT_EQ(Files(root_), (std::vector<std::string>{"out.prn", "out.prn.part", "victim.txt"}));
}

// A target its owner may not write is refused as a drive file is, even for root, and stays
// as it was; a target that may be written keeps its mode when a job replaces it.
TEST_F(PrinterTest, AReadOnlyTargetIsRefusedAndAReplacedOneKeepsItsMode) {
  printer_.SetPdfMaker(FakePdf);
  for (const std::string name : {"ro.prn", "ro.pdf"}) {
    SCOPED_TRACE(name);
    const fs::path file = root_ / name;
    WriteFileBytes(file, std::vector<uint8_t>{'o', 'l', 'd'});
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    printer_.Map("LPT1", ParsePrinterTarget((name.ends_with(".pdf") ? "pdf:" : "") + file.string()));
    EXPECT_EQ(Print("LPT1", kJob), dos_code::kWriteProtected);
    EXPECT_EQ(printer_.LastFailure().reason, "read-only file");
    EXPECT_EQ(ReadFileText(file), "old");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  const fs::path kept = root_ / "kept.prn";
  WriteFileBytes(kept, std::vector<uint8_t>{'o'});
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  printer_.Map("LPT2", ParsePrinterTarget(kept.string()));
  ASSERT_EQ(Print("LPT2", kJob), 0);
  EXPECT_EQ(Bytes(kept), kJob);
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The default spool folder: the PDF is in place before the raw job takes its name, and a
// PDF that cannot be made leaves the raw job with a line that says why.
TEST_F(PrinterTest, ASpooledJobGetsItsPdfBeforeItsRawFileTakesItsName) {
  const fs::path spool = root_ / "PRINTS";
  printer_.SetDefaultSpoolFolder(spool.string());
  std::vector<std::string> seen_while_making;
  printer_.SetPdfMaker([&](std::span<const uint8_t> stream, const PdfSink& sink, PdfWork& work, std::string& error) {
    seen_while_making = Files(spool);
    return FakePdf(stream, sink, work, error);
  });
  ASSERT_EQ(Print("LPT1", kJob), 0);
  ASSERT_EQ(seen_while_making.size(), 2u);
  for (const std::string& name : seen_while_making) EXPECT_TRUE(name.starts_with(kHostTemporaryPrefix)) << name;
  EXPECT_EQ(Files(spool).size(), 2u);

  fs::remove_all(spool);
  printer_.SetPdfMaker([](std::span<const uint8_t>, const PdfSink&, PdfWork&, std::string& error) {
    error = "no ink";
    return false;
  });
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Print("LPT1", kJob), 0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::vector<std::string> files = Files(spool);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].ends_with(".prn"));
  EXPECT_NE(said.find("cannot write " + (spool / files[0]).replace_extension(".pdf").string() + ": no ink"),
            std::string::npos)
      << said;
}

// What runs that died left unfinished goes at the next start (the temporaries of every
// target's folder, and the unfinished files of earlier versions in spool folders); what a
// running job holds, and every other file, stays.
TEST_F(PrinterTest, TheUnfinishedFilesOfDeadRunsAreSweptAndThoseOfRunningJobsStay) {
  const fs::path spool = root_ / "PRINTS";
  const fs::path pdfs = root_ / "pdfs";
  fs::create_directories(spool);
  fs::create_directories(pdfs);
  printer_.SetPdfMaker(FakePdf);
  printer_.SetDefaultSpoolFolder(spool.string());
  printer_.Map("LPT2", ParsePrinterTarget((root_ / "out.prn").string()));
  printer_.Map("LPT3", ParsePrinterTarget("pdf:" + pdfs.string() + "/"));
  const std::vector<fs::path> dead = {spool / ".korvidex-LPT1-20261222-142501-001.prn",
                                      spool / "LPT1-20261222-142501-001.prn.part",
                                      spool / "COM2-20261222-142501-002.pdf.a1B2c3", root_ / ".korvidex-Xy12Zq",
                                      pdfs / ".korvidex-LPT3-20261222-142501-001.pdf"};
  const std::vector<fs::path> kept = {spool / "LPT1-20261222-142501-003.prn", spool / "notes.part",
                                      root_ / "other.prn.part", root_ / "out.prn"};
  for (const fs::path& path : dead) WriteFileBytes(path, std::vector<uint8_t>{1});
  for (const fs::path& path : kept) WriteFileBytes(path, std::vector<uint8_t>{1});
  // Jobs of this run, still open, hold their unfinished files.
  const std::unique_ptr<PrinterJob> running = printer_.Open("LPT1");
  running->Write(kJob);
  const std::unique_ptr<PrinterJob> running_file = printer_.Open("LPT2");
  running_file->Write(kJob);
  printer_.SweepDeadJobs();
  for (const fs::path& path : dead) EXPECT_FALSE(fs::exists(path)) << path;
  for (const fs::path& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  running->Close();
  running_file->Close();
  EXPECT_EQ(Files(spool).size(), 2u + 2u);  // the kept .prn and notes.part, the finished job's two files
  EXPECT_EQ(Bytes(root_ / "out.prn"), kJob);
}

// ---- Reasons ------------------------------------------------------------------------------

// Each failure names its reason in LastFailure and in one line on standard error.
TEST_F(PrinterTest, AJobThatCannotBeHandedOnSaysWhy) {
  printer_.SetPdfMaker(FakePdf);
  struct Case {
    const char* what;
    std::string target;
    size_t job_bytes;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"folder", "/sys/korvidex-prints/", 10, "folder not writable"},
      {"exit", "|cat >/dev/null; exit 4", 10, "exit status 4"},
      {"stopped reading", "|head -c 1 >/dev/null", 1 << 20, "stopped reading"},
      // A job that fits in the pipe, left there by a command that ends: no stall to wait for.
      {"ended unread", "|sleep 0.2", 100, "stopped reading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printer_.Map("LPT1", ParsePrinterTarget(c.target));
    ::testing::internal::CaptureStderr();
    EXPECT_NE(Print("LPT1", std::vector<uint8_t>(c.job_bytes, 1)), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printer_.LastFailure().reason, c.reason);
    EXPECT_NE(said.find(std::string(": ") + c.reason + "\n"), std::string::npos) << said;
  }
  printer_.Map("LPT1", ParsePrinterTarget("lp:"));
  {
    // lp's own words, the first line of them, escaped.
    const FakeLp failing(root_, "1", "cat >/dev/null; printf 'lp: \\033]0;owned\\007no queue\\nmore\\n' >&2");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Print("LPT1", kJob), dos_code::kDeviceFault);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printer_.LastFailure().reason, "lp: exit status 1: lp: \\x1B]0;owned\\x07no queue");
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  }
  const char* old_path = std::getenv("PATH");
  const std::string kept = old_path != nullptr ? old_path : "";
  ::setenv("PATH", (root_ / "empty").c_str(), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Print("LPT1", kJob), dos_code::kDeviceFault);
  const std::string said = ::testing::internal::GetCapturedStderr();
  ::setenv("PATH", kept.c_str(), 1);
  EXPECT_EQ(printer_.LastFailure().reason, "lp: not installed");
  EXPECT_EQ(said, "korvidex: not printed to lp:: lp: not installed\n");
}

}  // namespace
}  // namespace korvidex
