#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#ifndef __EMSCRIPTEN__
#include <spawn.h>
#endif
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/dos_error.h"

extern char** environ;

namespace korvidex {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::array<std::string_view, 5> kPorts = {"LPT1", "LPT2", "LPT3", "COM1", "COM2"};
// Bytes held for a slow target before a Write waits for it: several bands of any printout.
constexpr size_t kBufferBytes = size_t{256} << 10;
// How long one wait for a target sleeps before the host's input is looked at again.
constexpr int kWaitStepMs = 20;
// How long an ended command gets to go after SIGTERM before its group is killed.
constexpr double kTerminateGraceS = 0.5;
constexpr std::string_view kPartSuffix = ".part";

// The port's canonical name ("LPT1"), or nothing for a name that is not a port.
std::optional<std::string> PortKey(std::string_view port) {
  std::string upper(port);
  for (char& ch : upper) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  if (upper.ends_with(":BIN")) {
    upper.resize(upper.size() - 4);
  } else if (upper.ends_with(":")) {
    upper.pop_back();
  }
  for (const std::string_view known : kPorts) {
    if (upper == known) return upper;
  }
  return std::nullopt;
}

// Opening a target: a missing place is a drive that is not ready, a refused one a
// write-protected disk; anything else is a printer that does not answer.
int OpenFailureCode(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return dos_code::kDiskNotReady;
    case EACCES:
    case EPERM:
    case EROFS:
      return dos_code::kWriteProtected;
    case ENOSPC:
      return dos_code::kDiskFull;
    default:
      return dos_code::kDeviceFault;
  }
}

int WriteFailureCode(int error) { return error == ENOSPC || error == EDQUOT ? dos_code::kDiskFull : dos_code::kDeviceFault; }

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Writing into a pipe whose reader has gone must fail with EPIPE instead of ending the
// program, so SIGPIPE is ignored while bytes go out. An ignored signal is discarded, not
// left pending, so restoring the old action afterwards is safe.
class IgnoreBrokenPipe {
 public:
  IgnoreBrokenPipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous_);
  }
  IgnoreBrokenPipe(const IgnoreBrokenPipe&) = delete;
  IgnoreBrokenPipe& operator=(const IgnoreBrokenPipe&) = delete;
  ~IgnoreBrokenPipe() { ::sigaction(SIGPIPE, &previous_, nullptr); }

 private:
  struct sigaction previous_ {};
};

// Whether a program is named by its path or looked up on PATH.
enum class Lookup : uint8_t { ExactPath, SearchPath };
// Whether a spool job gets its PDF beside it.
enum class SpoolPdf : uint8_t { No, Beside };

// A child process started from an argument vector, in a process group of its own, with the
// read end of a pipe as its standard input. Returns the pid and the write end (non-blocking),
// or throws 25 when it cannot be started.
std::pair<pid_t, int> SpawnReader(const std::vector<std::string>& arguments, Lookup lookup) {
#ifdef __EMSCRIPTEN__
  // A page in the browser starts no processes.
  (void)arguments;
  (void)lookup;
  throw DosError{dos_code::kDeviceFault};
#else
  std::array<int, 2> pipe_ends{};
  if (::pipe2(pipe_ends.data(), O_CLOEXEC) != 0) throw DosError{dos_code::kDeviceFault};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  // The child starts with the signals a shell expects, whatever this program ignores or blocks.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);  // nothing of ours may be written twice by the child
  pid_t pid = -1;
  const int spawned = lookup == Lookup::SearchPath ? ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ)
                                  : ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_ends[0]);
  if (spawned != 0) {
    ::close(pipe_ends[1]);
    throw DosError{dos_code::kDeviceFault};
  }
  ::fcntl(pipe_ends[1], F_SETFL, ::fcntl(pipe_ends[1], F_GETFL) | O_NONBLOCK);
  return {pid, pipe_ends[1]};
#endif
}

// Sleeps one wait step (on `fd` becoming writable when there is one) and lets the host
// move its input; the host may end the run from there.
void WaitStep(const Printer::JobContext& context, int fd) {
  pollfd ready{fd, POLLOUT, 0};
  ::poll(&ready, fd >= 0 ? 1 : 0, kWaitStepMs);
  if (context.pump) context.pump();
}

// Where a job's bytes go on the host: a file descriptor that is never left to block, and
// the command reading from it, if any. Bytes wait in a bounded buffer until the target
// takes them. Destroying an outlet that was not finished ends its command.
class Outlet {
 public:
  Outlet(int fd, pid_t child, Printer::JobContext context) : fd_(fd), child_(child), context_(std::move(context)) {}
  Outlet(const Outlet&) = delete;
  Outlet& operator=(const Outlet&) = delete;
  ~Outlet() { Abandon(); }

  void Write(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    if (Pending() == 0) last_progress_ = Clock::now();  // the target was idle, not stalled
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    Send();
    while (Pending() > kBufferBytes) Wait();
  }

  // Sends what is left, closes the target and, for a command, waits for it to exit with
  // success. Throws the failure it meets.
  void Finish() {
    while (Pending() > 0) Wait();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && child_ < 0) throw DosError{WriteFailureCode(errno)};
    if (child_ < 0) return;
    const Clock::time_point closed = Clock::now();
    for (;;) {
      int status = 0;
      const pid_t reaped = ::waitpid(child_, &status, WNOHANG);
      if (reaped == child_ || (reaped < 0 && errno != EINTR)) {
        child_ = -1;
        if (reaped < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw DosError{dos_code::kDeviceFault};
        return;
      }
      if (SecondsSince(closed) >= context_.stall_limit_s) throw DosError{dos_code::kDeviceFault};
      WaitStep(context_, -1);
    }
  }

  // Drops what is unsent and ends the command, which is reaped here: no process is left.
  void Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_.clear();
    sent_ = 0;
    if (child_ < 0) return;
    ::kill(-child_, SIGTERM);
    const Clock::time_point asked = Clock::now();
    int status = 0;
    bool reaped = false;
    while (!reaped && SecondsSince(asked) < kTerminateGraceS) {
      const pid_t result = ::waitpid(child_, &status, WNOHANG);
      reaped = result == child_ || (result < 0 && errno != EINTR);
      if (!reaped) ::poll(nullptr, 0, 10);
    }
    // What the command started in its group goes with it.
    ::kill(-child_, SIGKILL);
    while (!reaped) {
      const pid_t result = ::waitpid(child_, &status, 0);
      reaped = result == child_ || (result < 0 && errno != EINTR);
    }
    child_ = -1;
  }

 private:
  size_t Pending() const { return pending_.size() - sent_; }

  // Writes what the target takes now, without waiting.
  void Send() {
    const IgnoreBrokenPipe ignore;
    while (Pending() > 0) {
      const ssize_t written = ::write(fd_, pending_.data() + sent_, Pending());
      if (written > 0) {
        sent_ += static_cast<size_t>(written);
        last_progress_ = Clock::now();
      } else if (written < 0 && errno == EINTR) {
        continue;
      } else if (written == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
        break;  // the target takes nothing now
      } else {
        throw DosError{child_ >= 0 ? dos_code::kDeviceFault : WriteFailureCode(errno)};
      }
    }
    if (Pending() == 0) {
      pending_.clear();
      sent_ = 0;
    } else if (sent_ >= kBufferBytes) {
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(sent_));
      sent_ = 0;
    }
  }

  void Wait() {
    if (SecondsSince(last_progress_) >= context_.stall_limit_s) throw DosError{dos_code::kDeviceFault};
    WaitStep(context_, fd_);
    Send();
  }

  int fd_;
  pid_t child_;
  Printer::JobContext context_;
  std::vector<uint8_t> pending_;
  size_t sent_ = 0;
  Clock::time_point last_progress_ = Clock::now();
};

// "PORT-YYYYMMDD-HHMMSS-NNN" in `folder`, the first number for which no finished job of any
// of the `extensions` exists, with the file NAME + first extension + ".part" created for the
// job. Returns the name without extension and the open part file.
std::pair<std::string, int> ReserveJobName(const std::string& folder, const std::string& port,
                                           std::initializer_list<std::string_view> extensions) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw DosError{OpenFailureCode(error.value())};

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::array<char, 32> stamp{};
  std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &local);
  for (int number = 1; number <= 999; ++number) {
    std::array<char, 8> suffix{};
    std::snprintf(suffix.data(), suffix.size(), "-%03d", number);
    const std::string base = (fs::path(folder) / (port + "-" + stamp.data() + suffix.data())).string();
    bool taken = false;
    for (const std::string_view extension : extensions) {
      taken = taken || fs::exists(base + std::string(extension), error);
    }
    if (taken) continue;
    const std::string part = base + std::string(*extensions.begin()) + std::string(kPartSuffix);
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      throw DosError{OpenFailureCode(errno)};
    }
    return {base, fd};
  }
  throw DosError{dos_code::kTooManyFiles};
}

// Reads a finished file back whole (a PDF on its way to lp).
std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw DosError{dos_code::kDeviceFault};
  std::array<uint8_t, 65536> chunk{};
  size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw DosError{dos_code::kDeviceFault};
  return bytes;
}

// One print job, whatever its target. The raw bytes go to an outlet as they come (a spool
// file under its part name, a file, a command); a job that ends in a PDF keeps them as well
// and makes the PDF when it closes. Only a job that completed leaves finished files.
class Job final : public PrinterJob {
 public:
  struct Plan {
    std::unique_ptr<Outlet> outlet;
    std::string part_path;   // renamed to final_path once the raw bytes are all out
    std::string final_path;  // the raw job's host file, when it is one
    std::string pdf_path;    // the PDF to make at the end, if any
    std::string pdf_part_path;  // the name it is made under (else a temporary one beside it)
    bool pdf_optional = false;  // a PDF beside a spool file: its failure keeps the raw job
    std::optional<std::string> lp_printer;  // hand the PDF to lp (empty: the default printer)
  };

  Job(Plan plan, Printer::JobContext context) : plan_(std::move(plan)), context_(std::move(context)) {
    keep_ = !plan_.pdf_path.empty() && context_.pdf_maker;
    temporary_pdf_ = plan_.pdf_part_path;
  }
  ~Job() override { Abandon(); }

  void Write(std::span<const uint8_t> bytes) override {
    if (closed_ || failed_ || bytes.empty()) return;
    try {
      if (keep_) {
        if (kept_.size() + bytes.size() > kMaxPrinterStreamBytes) {
          if (!plan_.pdf_optional) throw DosError{dos_code::kDeviceFault};
          keep_ = false;
          kept_ = {};
          std::fprintf(stderr, "korvidex: the print job is too long for a PDF; only the raw job is kept\n");
        } else {
          kept_.insert(kept_.end(), bytes.begin(), bytes.end());
        }
      }
      if (plan_.outlet) plan_.outlet->Write(bytes);
    } catch (const DosError&) {
      Fail();
      throw;
    }
  }

  void Close() override {
    if (closed_) return;
    closed_ = true;
    if (failed_) {
      Abandon();
      return;
    }
    try {
      Complete();
    } catch (const DosError&) {
      Fail();
      throw;
    }
  }

 private:
  void Complete() {
    std::vector<std::string> written;
    if (plan_.outlet) {
      plan_.outlet->Finish();
      plan_.outlet.reset();
    }
    if (!plan_.part_path.empty()) {
      if (::rename(plan_.part_path.c_str(), plan_.final_path.c_str()) != 0) throw DosError{OpenFailureCode(errno)};
      plan_.part_path.clear();
    }
    if (!plan_.final_path.empty()) written.push_back(plan_.final_path);
    if (!plan_.pdf_path.empty()) MakePdf(written);
    if (context_.destinations != nullptr) *context_.destinations = std::move(written);
  }

  void MakePdf(std::vector<std::string>& written) {
    if (!context_.pdf_maker) {
      if (plan_.pdf_optional) return;
      throw DosError{dos_code::kDeviceFault};
    }
    if (!keep_) return;  // too long: said so already
    // The PDF is made under a temporary name and put in place whole.
    std::string temporary = plan_.pdf_part_path;
    if (temporary.empty()) {
      temporary = plan_.pdf_path + ".XXXXXX";
      const int fd = ::mkstemp(temporary.data());
      if (fd < 0) {
        if (plan_.pdf_optional) return Warn("cannot write " + plan_.pdf_path);
        throw DosError{OpenFailureCode(errno)};
      }
      ::close(fd);
      temporary_pdf_ = temporary;
    }
    std::string error;
    if (!context_.pdf_maker(kept_, temporary, error)) {
      if (plan_.pdf_optional) return Warn("cannot write " + plan_.pdf_path + ": " + error);
      throw DosError{dos_code::kDeviceFault};
    }
    if (plan_.lp_printer) {
      HandToLp(ReadWhole(temporary));
      written.push_back("lp:" + *plan_.lp_printer);
      return;
    }
    if (::rename(temporary.c_str(), plan_.pdf_path.c_str()) != 0) {
      if (plan_.pdf_optional) return Warn("cannot write " + plan_.pdf_path);
      throw DosError{OpenFailureCode(errno)};
    }
    ::chmod(plan_.pdf_path.c_str(), 0644);  // mkstemp made it private
    temporary_pdf_.clear();
    written.push_back(plan_.pdf_path);
  }

  void HandToLp(const std::vector<uint8_t>& pdf) {
    std::vector<std::string> arguments = {"lp"};
    if (!plan_.lp_printer->empty()) arguments.insert(arguments.end(), {"-d", *plan_.lp_printer});
    const auto [pid, fd] = SpawnReader(arguments, Lookup::SearchPath);
    plan_.outlet = std::make_unique<Outlet>(fd, pid, context_);
    plan_.outlet->Write(pdf);
    plan_.outlet->Finish();
    plan_.outlet.reset();
  }

  void Warn(const std::string& message) { std::fprintf(stderr, "korvidex: print job: %s\n", message.c_str()); }

  void Fail() {
    failed_ = true;
    Abandon();
  }

  // Ends whatever is still running and removes what an unfinished job wrote.
  void Abandon() {
    plan_.outlet.reset();
    std::error_code ignored;
    if (!plan_.part_path.empty()) fs::remove(plan_.part_path, ignored);
    plan_.part_path.clear();
    if (!temporary_pdf_.empty()) fs::remove(temporary_pdf_, ignored);
    temporary_pdf_.clear();
    kept_ = {};
  }

  Plan plan_;
  Printer::JobContext context_;
  bool keep_ = false;
  std::vector<uint8_t> kept_;
  std::string temporary_pdf_;
  bool closed_ = false;
  bool failed_ = false;
};

// Whether an executable `name` is on PATH, so that a job for it fails at once when it is not.
bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string folder(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

bool IsFolderText(std::string_view text) {
  std::error_code error;
  return text.ends_with('/') || fs::is_directory(fs::path(text), error);
}

}  // namespace

PrinterTarget ParsePrinterTarget(std::string_view text) {
  if (text.starts_with('|')) return {PrinterTarget::Kind::Command, std::string(text.substr(1))};
  if (text.starts_with("pdf:")) return {PrinterTarget::Kind::Pdf, std::string(text.substr(4))};
  if (text.starts_with("lp:")) return {PrinterTarget::Kind::Lp, std::string(text.substr(3))};
  if (IsFolderText(text)) return {PrinterTarget::Kind::SpoolFolder, std::string(text)};
  return {PrinterTarget::Kind::File, std::string(text)};
}

bool IsLpPrinterName(std::string_view name) {
  if (name.size() > 127 || name.starts_with('-')) return false;
  for (const char ch : name) {
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
                       ch == '_' || ch == '.' || ch == '@';
    if (!plain) return false;
  }
  return true;
}

bool Printer::IsPortName(std::string_view port) { return PortKey(port).has_value(); }

void Printer::Map(std::string_view port, PrinterTarget target) {
  if (const std::optional<std::string> key = PortKey(port)) targets_[*key] = std::move(target);
}

std::unique_ptr<PrinterJob> Printer::Open(std::string_view port) {
  const std::optional<std::string> key = PortKey(port);
  if (!key) throw DosError{dos_code::kDeviceUnavailable};
  const JobContext context{pump_, stall_limit_s_, pdf_maker_, &last_destinations_};
  const auto spool_job = [&](const std::string& folder, SpoolPdf pdf) {
    const auto [base, fd] = ReserveJobName(folder, *key, {".prn", ".pdf"});
    Job::Plan plan;
    plan.outlet = std::make_unique<Outlet>(fd, -1, context);
    plan.part_path = base + ".prn" + std::string(kPartSuffix);
    plan.final_path = base + ".prn";
    if (pdf == SpoolPdf::Beside && pdf_maker_) {
      plan.pdf_path = base + ".pdf";
      plan.pdf_optional = true;
    }
    return std::make_unique<Job>(std::move(plan), context);
  };

  const auto mapped = targets_.find(*key);
  if (mapped == targets_.end()) {
    if (default_spool_.empty()) throw DosError{dos_code::kDeviceUnavailable};
    return spool_job(default_spool_, SpoolPdf::Beside);
  }
  const PrinterTarget& target = mapped->second;
  Job::Plan plan;
  switch (target.kind) {
    case PrinterTarget::Kind::SpoolFolder:
      return spool_job(target.location, SpoolPdf::No);
    case PrinterTarget::Kind::File: {
      // A plain file (or one still to come) is written under a part name beside it and
      // replaces the last job only when complete, so a failed job leaves the last one
      // whole; a device or a FIFO is written in place, opened without blocking.
      std::error_code error;
      const fs::file_status status = fs::status(target.location, error);
      const bool plain = fs::is_regular_file(status) || status.type() == fs::file_type::not_found;
      std::string path = target.location;
      if (plain) {
        path = fs::weakly_canonical(fs::path(target.location), error).string();  // through a link
        if (error) path = target.location;
        plan.part_path = path + std::string(kPartSuffix);
      }
      const std::string& opened = plain ? plan.part_path : path;
      const int fd = ::open(opened.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
      if (fd < 0) {
        plan.part_path.clear();
        throw DosError{OpenFailureCode(errno)};
      }
      plan.outlet = std::make_unique<Outlet>(fd, -1, context);
      plan.final_path = path;
      break;
    }
    case PrinterTarget::Kind::Command: {
      const auto [pid, fd] = SpawnReader({"/bin/sh", "-c", target.location}, Lookup::ExactPath);
      plan.outlet = std::make_unique<Outlet>(fd, pid, context);
      break;
    }
    case PrinterTarget::Kind::Pdf:
      if (!pdf_maker_) throw DosError{dos_code::kDeviceFault};
      if (IsFolderText(target.location)) {
        const auto [base, fd] = ReserveJobName(target.location, *key, {".pdf"});
        ::close(fd);
        // The reserved part name holds the place until the PDF is complete.
        plan.pdf_part_path = base + ".pdf" + std::string(kPartSuffix);
        plan.pdf_path = base + ".pdf";
      } else {
        // A PDF that could not be put in place fails before anything is printed.
        const fs::path parent = fs::path(target.location).parent_path();
        std::error_code error;
        if (!parent.empty() && !fs::is_directory(parent, error)) throw DosError{dos_code::kDiskNotReady};
        plan.pdf_path = target.location;
      }
      break;
    case PrinterTarget::Kind::Lp:
      if (!pdf_maker_ || !IsLpPrinterName(target.location) || !OnPath("lp")) throw DosError{dos_code::kDeviceFault};
      plan.pdf_path = (fs::temp_directory_path() / "korvidex-print.pdf").string();
      plan.lp_printer = target.location;
      break;
  }
  return std::make_unique<Job>(std::move(plan), context);
}

}  // namespace korvidex
