#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#ifndef __EMSCRIPTEN__
#include <spawn.h>
#endif
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <future>
#include <optional>
#include <system_error>

#include "core/dos_error.h"
#include "platform/host_file.h"
#include "platform/terminal_text.h"

extern char** environ;

namespace korvidex {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Stage = JobProgress::Stage;

constexpr std::array<std::string_view, 5> kPorts = {"LPT1", "LPT2", "LPT3", "COM1", "COM2"};
// Bytes held for a slow target before a Write waits for it: several bands of any printout.
constexpr size_t kBufferBytes = size_t{256} << 10;
// How long one wait for a target sleeps before the host's input is looked at again: about
// a display frame, so that a window stays responsive while a job waits.
constexpr int kWaitStepMs = 15;
// How long an ended command gets to go after SIGTERM before its group is killed.
constexpr double kTerminateGraceS = 0.25;
// The first line of what lp says on its standard error is kept, up to this much of it.
constexpr size_t kErrorTextBytes = 4096;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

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

// Why a job failed, kept until the failure is recorded, and thrown with its code.
[[noreturn]] void Refuse(std::string& reason, int code, std::string why) {
  reason = std::move(why);
  throw DosError{code};
}

// Opening or creating in a target's folder: a missing place is a drive that is not ready, a
// refused one a write-protected disk; anything else is a printer that does not answer.
[[noreturn]] void RefuseOpen(std::string& reason, int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: Refuse(reason, dos_code::kDiskNotReady, "no such folder");
    case EACCES:
    case EPERM:
    case EROFS: Refuse(reason, dos_code::kWriteProtected, "folder not writable");
    case ENOSPC:
    case EDQUOT: Refuse(reason, dos_code::kDiskFull, "disk full");
    case ENXIO: Refuse(reason, dos_code::kDeviceFault, "nothing reads the device");
    default: Refuse(reason, dos_code::kDeviceFault, std::strerror(error));
  }
}

[[noreturn]] void RefuseWrite(std::string& reason, int error) {
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) Refuse(reason, dos_code::kDiskFull, "disk full");
  Refuse(reason, dos_code::kDeviceFault, std::string("cannot write: ") + std::strerror(error));
}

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

// The unfinished file of a job that ends as the file `final_path`, under `temporary_name` when
// one is given (else at random). A file its owner may not write is refused as read-only.
std::unique_ptr<HostFileWriter> CreateJobFile(const std::string& final_path, std::string_view temporary_name,
                                              std::string& reason) {
  auto file = temporary_name.empty() ? std::make_unique<HostFileWriter>(final_path)
                                     : std::make_unique<HostFileWriter>(final_path, temporary_name);
  if (const int error = file->error(); error != 0) {
    struct stat status {};
    if (error == EACCES && ::stat(final_path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      Refuse(reason, dos_code::kWriteProtected, "read-only file");
    }
    RefuseOpen(reason, error);
  }
  return file;
}

// A job's file that could not be put in place.
[[noreturn]] void RefuseCommit(std::string& reason, int error) {
  if (error == ENOSPC || error == EDQUOT || error == EIO) RefuseWrite(reason, error);
  RefuseOpen(reason, error);
}

void CommitJobFile(HostFileWriter& file, std::string& reason) {
  if (const int error = file.Commit(); error != 0) RefuseCommit(reason, error);
}

// Whether a program is named by its path or looked up on PATH.
enum class Lookup : uint8_t { ExactPath, SearchPath };
// Whether a command's standard error goes where the program's goes or is read by the job.
enum class Errors : uint8_t { Shared, Captured };

struct Spawned {
  pid_t pid = -1;
  int input = -1;   // the write end of the command's standard input, non-blocking
  int errors = -1;  // the read end of its standard error, when captured, non-blocking
};

// A child process started from an argument vector, in a process group of its own, with the
// read end of a pipe as its standard input. Throws 25 when it cannot be started.
Spawned SpawnReader(const std::vector<std::string>& arguments, Lookup lookup, Errors errors, std::string& reason) {
#ifdef __EMSCRIPTEN__
  // A page in the browser starts no processes.
  (void)arguments;
  (void)lookup;
  (void)errors;
  Refuse(reason, dos_code::kDeviceFault, "no commands in the browser");
#else
  std::array<int, 2> input{};
  std::array<int, 2> error_pipe{-1, -1};
  if (::pipe2(input.data(), O_CLOEXEC) != 0) Refuse(reason, dos_code::kDeviceFault, "cannot make a pipe");
  if (errors == Errors::Captured && ::pipe2(error_pipe.data(), O_CLOEXEC) != 0) {
    ::close(input[0]);
    ::close(input[1]);
    Refuse(reason, dos_code::kDeviceFault, "cannot make a pipe");
  }
#ifdef F_SETPIPE_SZ
  // The pipe holds a page, so that bytes the command has not read are few and its progress
  // shows at once: a command such as cat, which reads what there is, takes a page at a time
  // and is seen taking it.
  constexpr int kPipeBytes = 4096;
  ::fcntl(input[1], F_SETPIPE_SZ, kPipeBytes);
#endif
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  if (error_pipe[1] >= 0) posix_spawn_file_actions_adddup2(&actions, error_pipe[1], STDERR_FILENO);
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
  ::close(input[0]);
  if (error_pipe[1] >= 0) ::close(error_pipe[1]);
  if (spawned != 0) {
    ::close(input[1]);
    if (error_pipe[0] >= 0) ::close(error_pipe[0]);
    Refuse(reason, dos_code::kDeviceFault, "cannot start " + arguments[0] + ": " + std::strerror(spawned));
  }
  ::fcntl(input[1], F_SETFL, ::fcntl(input[1], F_GETFL) | O_NONBLOCK);
  if (error_pipe[0] >= 0) ::fcntl(error_pipe[0], F_SETFL, ::fcntl(error_pipe[0], F_GETFL) | O_NONBLOCK);
  return Spawned{pid, input[1], error_pipe[0]};
#endif
}

// Where a job's bytes go on the host: a file descriptor that is never left to block, and
// the command reading from it, if any. Bytes wait in a bounded buffer until the target
// takes them. Destroying an outlet that was not finished ends its command. Failures are
// thrown with their reason (into the string Report names), which names the command by
// `who` ("lp: ") where it is named.
class Outlet {
 public:
  // A descriptor that is not `owned` (a job file's) is left open when the outlet is done.
  enum class Ownership : uint8_t { Owned, Borrowed };
  Outlet(int fd, Spawned command, std::string who, Ownership ownership = Ownership::Owned)
      : fd_(fd), child_(command.pid), errors_fd_(command.errors), who_(std::move(who)), owned_(ownership == Ownership::Owned) {
    struct stat status {};
    pipe_ = ::fstat(fd_, &status) == 0 && S_ISFIFO(status.st_mode);
  }
  Outlet(const Outlet&) = delete;
  Outlet& operator=(const Outlet&) = delete;
  ~Outlet() { Abandon(); }

  void Report(std::string* reason) { reason_ = reason; }

  void Queue(std::span<const uint8_t> bytes) { pending_.insert(pending_.end(), bytes.begin(), bytes.end()); }
  size_t Pending() const { return pending_.size() - unsent_from_; }
  int fd() const { return fd_; }
  bool HasCommand() const { return child_ >= 0; }

  // Writes what the target takes now, without waiting.
  void Send() {
    const IgnoreBrokenPipe ignore;
    while (Pending() > 0) {
      const ssize_t written = ::write(fd_, pending_.data() + unsent_from_, Pending());
      if (written > 0) {
        unsent_from_ += static_cast<size_t>(written);
        sent_ += static_cast<size_t>(written);
      } else if (written < 0 && errno == EINTR) {
        continue;
      } else if (written == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
        break;  // the target takes nothing now
      } else if (errno == EPIPE) {
        Refuse(*reason_, dos_code::kDeviceFault, who_ + "stopped reading");
      } else {
        RefuseWrite(*reason_, errno);
      }
    }
    if (Pending() == 0) {
      pending_.clear();
      unsent_from_ = 0;
    } else if (unsent_from_ >= kBufferBytes) {
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(unsent_from_));
      unsent_from_ = 0;
    }
  }

  // Bytes the target has taken: all that were written, but for what still lies in a pipe.
  size_t Taken() const { return sent_ - InPipe(); }
  size_t InPipe() const {
    int unread = 0;
    if (!pipe_ || fd_ < 0 || ::ioctl(fd_, FIONREAD, &unread) != 0 || unread < 0) return 0;
    return static_cast<size_t>(unread);
  }

  // Keeps the first line of what the command says on its standard error.
  void ReadErrors() {
    if (errors_fd_ < 0) return;
    std::array<char, 1024> chunk{};
    ssize_t got = 0;
    while ((got = ::read(errors_fd_, chunk.data(), chunk.size())) > 0) {
      if (errors_.size() < kErrorTextBytes) errors_.append(chunk.data(), std::min(static_cast<size_t>(got), kErrorTextBytes - errors_.size()));
    }
  }
  std::string FirstErrorLine() const {
    const std::string line = errors_.substr(0, errors_.find('\n'));
    return TerminalText(line);
  }

  // Closes the target's input: a file is complete, a command sees the end of its input.
  void CloseInput() {
    const int fd = std::exchange(fd_, -1);
    if (owned_ && ::close(fd) != 0 && child_ < 0) RefuseWrite(*reason_, errno);
  }

  // Whether the command has ended; one that ended with a failure is thrown as one.
  bool Ended() {
    int status = 0;
    const pid_t reaped = ::waitpid(child_, &status, WNOHANG);
    if (reaped == 0 || (reaped < 0 && errno == EINTR)) return false;
    child_ = -1;
    ReadErrors();
    if (reaped < 0) Refuse(*reason_, dos_code::kDeviceFault, who_ + "lost");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    std::string why = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                        : "ended by signal " + std::to_string(WTERMSIG(status));
    if (const std::string said = FirstErrorLine(); !said.empty()) why += ": " + said;
    Refuse(*reason_, dos_code::kDeviceFault, who_ + why);
  }

  // Drops what is unsent and ends the command, which is reaped here: no process is left.
  void Abandon() {
    if (fd_ >= 0 && owned_) ::close(fd_);
    fd_ = -1;
    if (errors_fd_ >= 0) ::close(errors_fd_);
    errors_fd_ = -1;
    pending_.clear();
    unsent_from_ = 0;
    if (child_ < 0) return;
    ::kill(-child_, SIGTERM);
    const Clock::time_point asked = Clock::now();
    int status = 0;
    bool reaped = false;
    while (!reaped && SecondsSince(asked) < kTerminateGraceS) {
      const pid_t result = ::waitpid(child_, &status, WNOHANG);
      reaped = result == child_ || (result < 0 && errno != EINTR);
      if (!reaped) ::poll(nullptr, 0, 5);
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
  int fd_;
  pid_t child_;
  int errors_fd_;
  std::string who_;
  bool owned_;
  std::string own_reason_;
  std::string* reason_ = &own_reason_;
  bool pipe_ = false;
  std::vector<uint8_t> pending_;
  size_t unsent_from_ = 0;
  size_t sent_ = 0;
  std::string errors_;
};

// "PORT-YYYYMMDD-HHMMSS-NNN" in `folder`, the first number for which no file of the job
// exists yet and no other job is writing one, with the job's unfinished files made for it,
// one for each of `extensions` (named after the file each becomes, which reserves the name).
// Returns the name without extension and the files.
std::pair<std::string, std::vector<std::unique_ptr<HostFileWriter>>> ReserveJobName(
    const std::string& folder, const std::string& port, std::initializer_list<std::string_view> extensions,
    std::string& reason) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) RefuseOpen(reason, error.value());

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::array<char, 32> stamp{};
  std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &local);
  for (int number = 1; number <= 999; ++number) {
    std::array<char, 8> suffix{};
    std::snprintf(suffix.data(), suffix.size(), "-%03d", number);
    const std::string name = port + "-" + stamp.data() + suffix.data();
    const std::string base = (fs::path(folder) / name).string();
    bool taken = false;
    for (const std::string_view extension : extensions) {
      taken = taken || fs::exists(fs::symlink_status(base + std::string(extension), error));
    }
    if (taken) continue;
    std::vector<std::unique_ptr<HostFileWriter>> files;
    for (const std::string_view extension : extensions) {
      auto file = std::make_unique<HostFileWriter>(base + std::string(extension), name + std::string(extension));
      if (file->error() == EEXIST) break;
      if (file->error() != 0) RefuseOpen(reason, file->error());
      files.push_back(std::move(file));
    }
    if (files.size() == extensions.size()) return {base, std::move(files)};
  }
  Refuse(reason, dos_code::kTooManyFiles, "999 jobs in one second");
}

// Waits for a PDF maker on its own thread; dropping this stops it and waits for its end.
class PdfThread {
 public:
  PdfThread() = default;
  PdfThread(const PdfThread&) = delete;
  PdfThread& operator=(const PdfThread&) = delete;
  ~PdfThread() {
    work.stop.store(true);
    if (made.valid()) made.wait();
  }
  PdfWork work;
  std::future<bool> made;
};

// One print job, whatever its target. The raw bytes go to an outlet as they come (a spool
// file under its part name, a file, a command); a job that ends in a PDF keeps them as well
// and makes the PDF when it closes. Only a job that completed leaves finished files.
class Job final : public PrinterJob {
 public:
  struct Plan {
    std::unique_ptr<Outlet> outlet;
    std::unique_ptr<HostFileWriter> raw_file;  // the raw job's host file while it is written
    std::string final_path;     // where the raw job goes: its host file, or a device
    std::string pdf_path;       // the PDF to make at the end, if any
    std::unique_ptr<HostFileWriter> pdf_file;  // the PDF's host file while it is made
    bool pdf_optional = false;  // a PDF beside a spool file: its failure keeps the raw job
    std::optional<std::string> lp_printer;  // hand the PDF to lp (empty: the default printer)
  };

  Job(Plan plan, Printer::JobContext context) : plan_(std::move(plan)), context_(std::move(context)) {
    keep_ = !plan_.pdf_path.empty() && context_.pdf_maker;
    if (plan_.outlet) plan_.outlet->Report(&reason_);
  }
  ~Job() override { Abandon(); }

  void Write(std::span<const uint8_t> bytes) override {
    if (closed_ || failed_ || dropped_ || bytes.empty()) return;
    Run([&] {
      Keep(bytes);
      total_ += bytes.size();
      if (plan_.outlet) Send(bytes);
    });
  }

  void Close() override {
    if (closed_) return;
    closed_ = true;
    if (failed_ || dropped_) {
      Abandon();
      return;
    }
    Run([&] { Complete(); });
  }

  void Drop() override {
    if (failed_ || dropped_) return;
    dropped_ = true;
    Abandon();
    Record("stopped");
  }

  bool Dropped() const override { return dropped_; }

 private:
  // Runs one step of the job; a failure it meets is recorded and goes on, a drop its
  // watcher asked for ends the job here.
  template <typename Step>
  void Run(Step step) {
    try {
      step();
    } catch (const DosError&) {
      failed_ = true;
      Abandon();
      Record(reason_.empty() ? "not ready" : reason_);
      throw;
    }
    if (drop_asked_) Drop();
  }

  void Keep(std::span<const uint8_t> bytes) {
    if (!keep_) return;
    if (kept_.size() + bytes.size() > kMaxPrinterStreamBytes) {
      if (!plan_.pdf_optional) Refuse(reason_, dos_code::kDeviceFault, "too long for a PDF");
      keep_ = false;
      kept_ = {};
      std::fprintf(stderr, "korvidex: the print job is too long for a PDF; only the raw job is kept\n");
      return;
    }
    kept_.insert(kept_.end(), bytes.begin(), bytes.end());
  }

  void Send(std::span<const uint8_t> bytes) {
    Outlet& outlet = *plan_.outlet;
    if (outlet.Pending() == 0 && outlet.InPipe() == 0) MarkProgress();  // the target was idle, not stalled
    outlet.Queue(bytes);
    outlet.Send();
    while (outlet.Pending() > kBufferBytes) {
      if (!Wait(Stage::Sending, outlet.fd())) return;
      outlet.Send();
    }
  }

  void MarkProgress() {
    last_progress_ = Clock::now();
    last_taken_ = plan_.outlet ? plan_.outlet->Taken() : 0;
  }

  // One wait of the job: sleeps a step (until `fd` takes bytes, when there is one), checks
  // that the target is still making progress, moves the host's input and asks the watcher.
  // False when the watcher dropped the job; the caller then returns at once.
  bool Wait(Stage stage, int fd) {
    pollfd ready{fd, POLLOUT, 0};
    ::poll(&ready, fd >= 0 ? 1 : 0, kWaitStepMs);
    if (plan_.outlet) {
      Outlet& outlet = *plan_.outlet;
      outlet.ReadErrors();
      if (const size_t taken = outlet.Taken(); taken != last_taken_) {
        last_taken_ = taken;
        last_progress_ = Clock::now();
      }
      if (SecondsSince(last_progress_) >= context_.stall_limit_s) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", context_.stall_limit_s);
        Refuse(reason_, dos_code::kDeviceFault, Who() + "took nothing for " + limit + " s");
      }
    }
    return Look(stage);
  }

  // Moves the host's input (which may end the run) and asks the watcher about the job.
  bool Look(Stage stage) {
    if (context_.pump) context_.pump();
    if (!context_.watcher) return true;
    JobProgress progress;
    progress.stage = stage;
    progress.bytes_total = stage == Stage::HandingOn ? handed_on_ : total_;
    progress.bytes_taken = plan_.outlet ? plan_.outlet->Taken() : progress.bytes_total;
    progress.rows_done = pdf_rows_done_;
    progress.rows_total = pdf_rows_total_;
    progress.running_s = SecondsSince(opened_);
    if (context_.watcher(progress) == JobWatch::GoOn) return true;
    drop_asked_ = true;
    return false;
  }

  // Sends what is left and waits until the target has taken it and, for a command, until
  // the command has ended with success. False when the job was dropped meanwhile.
  bool Finish(Stage stage) {
    Outlet& outlet = *plan_.outlet;
    while (outlet.Pending() > 0) {
      outlet.Send();
      if (outlet.Pending() > 0 && !Wait(stage, outlet.fd())) return false;
    }
    // The pipe empties at the command's pace; it is watched, not waited on blindly. A
    // command that ends before it has read everything stopped reading.
    while (outlet.InPipe() > 0) {
      if (outlet.HasCommand() && outlet.Ended()) Refuse(reason_, dos_code::kDeviceFault, Who() + "stopped reading");
      if (!Wait(stage, -1)) return false;
    }
    outlet.CloseInput();
    if (outlet.HasCommand()) {
      while (!outlet.Ended()) {
        if (!Wait(stage, -1)) return false;
      }
    }
    plan_.outlet.reset();
    return true;
  }

  void Complete() {
    std::vector<std::string> written;
    if (plan_.outlet && !Finish(Stage::Draining)) return;
    if (!plan_.final_path.empty()) written.push_back(plan_.final_path);
    // The PDF is in place before the raw job takes its name.
    if (!plan_.pdf_path.empty() && !MakePdf(written)) return;
    if (plan_.raw_file) CommitJobFile(*plan_.raw_file, reason_);
    if (context_.destinations != nullptr) *context_.destinations = std::move(written);
  }

  // False when the job was dropped while the PDF was made.
  bool MakePdf(std::vector<std::string>& written) {
    if (!context_.pdf_maker) {
      if (plan_.pdf_optional) return true;
      Refuse(reason_, dos_code::kDeviceFault, "no PDF writer is built in");
    }
    if (!keep_) return true;  // too long: said so already
    std::vector<uint8_t> in_memory;  // the PDF on its way to lp
    HostFileWriter* file = plan_.pdf_file.get();
    const PdfSink sink = plan_.lp_printer ? PdfSink([&in_memory](std::span<const uint8_t> bytes) {
      in_memory.insert(in_memory.end(), bytes.begin(), bytes.end());
      return true;
    })
                                          : PdfSink([file](std::span<const uint8_t> bytes) { return file->Write(bytes); });
    std::string error;
    bool made = false;
    {
      PdfThread thread;
      // The thread also puts the raw job and the PDF on the disk, which takes a while too.
      thread.made = std::async(std::launch::async, [&] {
        if (plan_.raw_file) (void)plan_.raw_file->Flush();
        const bool pdf_made = context_.pdf_maker(std::span<const uint8_t>(kept_), sink, thread.work, error);
        if (pdf_made && file != nullptr) (void)file->Flush();
        return pdf_made;
      });
      // The program goes on reading its input while the PDF is made.
      while (thread.made.wait_for(std::chrono::milliseconds(kWaitStepMs)) != std::future_status::ready) {
        pdf_rows_done_ = thread.work.rows_done.load();
        pdf_rows_total_ = thread.work.rows_total.load();
        if (!Look(Stage::MakingPdf)) return false;
      }
      made = thread.made.get();
    }
    kept_ = {};
    if (!made) {
      if (plan_.pdf_optional) {
        Warn("cannot write " + plan_.pdf_path + ": " + error);
        plan_.pdf_file.reset();
        return true;
      }
      Refuse(reason_, dos_code::kDeviceFault, "cannot make the PDF: " + error);
    }
    if (plan_.lp_printer) {
      HandToLp(in_memory);
      if (drop_asked_) return false;
      written.push_back("lp:" + *plan_.lp_printer);
      return true;
    }
    if (const int failure = plan_.pdf_file->Commit(); failure != 0) {
      if (!plan_.pdf_optional) RefuseCommit(reason_, failure);
      Warn("cannot write " + plan_.pdf_path + ": " + std::strerror(failure));
      return true;
    }
    written.push_back(plan_.pdf_path);
    return true;
  }

  void HandToLp(std::span<const uint8_t> pdf) {
    std::vector<std::string> arguments = {"lp"};
    if (!plan_.lp_printer->empty()) arguments.insert(arguments.end(), {"-d", *plan_.lp_printer});
    const Spawned lp = SpawnReader(arguments, Lookup::SearchPath, Errors::Captured, reason_);
    plan_.outlet = std::make_unique<Outlet>(lp.input, lp, "lp: ");
    plan_.outlet->Report(&reason_);
    handed_on_ = pdf.size();
    MarkProgress();
    plan_.outlet->Queue(pdf);
    Finish(Stage::HandingOn);
  }

  std::string Who() const { return plan_.lp_printer ? "lp: " : ""; }

  void Warn(const std::string& message) { std::fprintf(stderr, "korvidex: print job: %s\n", message.c_str()); }

  // A job that ends unfinished: counted for the status line, and said on standard error
  // unless the user stopped it.
  void Record(const std::string& reason) {
    if (context_.failure == nullptr) return;
    ++context_.failure->number;
    context_.failure->target = Target();
    context_.failure->reason = reason;
    if (reason != "stopped") {
      std::fprintf(stderr, "korvidex: not printed to %s: %s\n", TerminalText(context_.failure->target).c_str(),
                   reason.c_str());
    }
  }

  // Where the job was going, as PrinterFailure names it.
  std::string Target() const {
    if (plan_.lp_printer) return "lp:" + *plan_.lp_printer;
    if (!plan_.final_path.empty()) return plan_.final_path;
    if (!plan_.pdf_path.empty()) return plan_.pdf_path;
    return context_.port;
  }

  // Ends whatever is still running and removes what an unfinished job wrote.
  void Abandon() {
    plan_.outlet.reset();
    plan_.raw_file.reset();
    plan_.pdf_file.reset();
    kept_ = {};
  }

  Plan plan_;
  Printer::JobContext context_;
  Clock::time_point opened_ = Clock::now();
  Clock::time_point last_progress_ = Clock::now();
  size_t last_taken_ = 0;
  size_t total_ = 0;      // bytes handed to the job
  size_t handed_on_ = 0;  // bytes of the PDF handed to lp
  int pdf_rows_done_ = 0;
  int pdf_rows_total_ = 0;
  std::string reason_;
  bool keep_ = false;
  std::vector<uint8_t> kept_;
  bool closed_ = false;
  bool failed_ = false;
  bool drop_asked_ = false;  // by the watcher, in the middle of a step
  bool dropped_ = false;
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

// A file target's host path: through a link, the file it names.
std::string ResolvedFile(const std::string& location) {
  std::error_code error;
  const std::string path = fs::weakly_canonical(fs::path(location), error).string();
  return error ? location : path;
}

// Whether `name` is one that earlier versions of the program gave a spool job's unfinished
// file: "LPT1-20261222-142501-001.prn.part" (or ".pdf.part"), or ".pdf.XXXXXX".
bool IsOldSpoolPartName(std::string_view name) {
  const std::string_view shape = "####-########-######-###.";
  if (name.size() < shape.size() + 4) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const char ch = name[i];
    if (i < 4 ? !((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
              : shape[i] == '#' ? !(ch >= '0' && ch <= '9') : ch != shape[i]) {
      return false;
    }
  }
  const std::string_view rest = name.substr(shape.size());
  return rest == "prn.part" || rest == "pdf.part" || (rest.starts_with("pdf.") && rest.size() == 10);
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

std::unique_ptr<PrinterJob> Printer::Open(std::string_view port, JobWatcher watcher) {
  const std::optional<std::string> key = PortKey(port);
  if (!key) throw DosError{dos_code::kDeviceUnavailable};
  const JobContext context{pump_, std::move(watcher), stall_limit_s_, pdf_maker_, &last_destinations_, &last_failure_, *key};
  std::string reason;
  try {
    return OpenPort(*key, context, reason);
  } catch (const DosError&) {
    ++last_failure_.number;
    last_failure_.target = TargetName(*key);
    last_failure_.reason = reason.empty() ? "not ready" : reason;
    std::fprintf(stderr, "korvidex: not printed to %s: %s\n", TerminalText(last_failure_.target).c_str(),
                 last_failure_.reason.c_str());
    throw;
  }
}

std::string Printer::TargetName(const std::string& key) const {
  const auto mapped = targets_.find(key);
  if (mapped == targets_.end()) return default_spool_.empty() ? key : default_spool_;
  const PrinterTarget& target = mapped->second;
  switch (target.kind) {
    case PrinterTarget::Kind::Command: return key;
    case PrinterTarget::Kind::Lp: return "lp:" + target.location;
    case PrinterTarget::Kind::SpoolFolder:
    case PrinterTarget::Kind::File:
    case PrinterTarget::Kind::Pdf: return target.location;
  }
  return key;
}

std::unique_ptr<PrinterJob> Printer::OpenPort(const std::string& key, const JobContext& context, std::string& reason) {
  const auto spool_job = [&](const std::string& folder, bool pdf_beside) {
    Job::Plan plan;
    auto [base, files] = pdf_beside ? ReserveJobName(folder, key, {".prn", ".pdf"}, reason)
                                    : ReserveJobName(folder, key, {".prn"}, reason);
    plan.raw_file = std::move(files[0]);
    plan.outlet = std::make_unique<Outlet>(::fileno(plan.raw_file->file()), Spawned{}, "", Outlet::Ownership::Borrowed);
    plan.final_path = base + ".prn";
    if (pdf_beside) {
      plan.pdf_path = base + ".pdf";
      plan.pdf_file = std::move(files[1]);
      plan.pdf_optional = true;
    }
    return std::make_unique<Job>(std::move(plan), context);
  };

  const auto mapped = targets_.find(key);
  if (mapped == targets_.end()) {
    if (default_spool_.empty()) Refuse(reason, dos_code::kDeviceUnavailable, "no printer on the port");
    return spool_job(default_spool_, static_cast<bool>(pdf_maker_));
  }
  const PrinterTarget& target = mapped->second;
  Job::Plan plan;
  switch (target.kind) {
    case PrinterTarget::Kind::SpoolFolder:
      return spool_job(target.location, false);
    case PrinterTarget::Kind::File: {
      // A plain file (or one still to come) is written under a part name beside it and
      // replaces the last job only when complete, so a failed job leaves the last one
      // whole; a device or a FIFO is written in place, opened without blocking.
      std::error_code error;
      const fs::file_status status = fs::status(target.location, error);
      const bool plain = fs::is_regular_file(status) || status.type() == fs::file_type::not_found;
      if (plain) {
        plan.final_path = ResolvedFile(target.location);
        plan.raw_file = CreateJobFile(plan.final_path, {}, reason);
        plan.outlet = std::make_unique<Outlet>(::fileno(plan.raw_file->file()), Spawned{}, "", Outlet::Ownership::Borrowed);
      } else {
        const int fd = ::open(target.location.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) RefuseOpen(reason, errno);
        plan.outlet = std::make_unique<Outlet>(fd, Spawned{}, "");
        plan.final_path = target.location;
      }
      break;
    }
    case PrinterTarget::Kind::Command: {
      const Spawned command = SpawnReader({"/bin/sh", "-c", target.location}, Lookup::ExactPath, Errors::Shared, reason);
      plan.outlet = std::make_unique<Outlet>(command.input, command, "");
      break;
    }
    case PrinterTarget::Kind::Pdf:
      if (!pdf_maker_) Refuse(reason, dos_code::kDeviceFault, "no PDF writer is built in");
      if (IsFolderText(target.location)) {
        auto [base, files] = ReserveJobName(target.location, key, {".pdf"}, reason);
        plan.pdf_path = base + ".pdf";
        plan.pdf_file = std::move(files[0]);
      } else {
        // A PDF that could not be put in place fails before anything is printed.
        plan.pdf_path = ResolvedFile(target.location);
        plan.pdf_file = CreateJobFile(plan.pdf_path, {}, reason);
      }
      break;
    case PrinterTarget::Kind::Lp:
      if (!pdf_maker_) Refuse(reason, dos_code::kDeviceFault, "no PDF writer is built in");
      if (!IsLpPrinterName(target.location)) Refuse(reason, dos_code::kDeviceFault, "lp: not a printer name");
      if (!OnPath("lp")) Refuse(reason, dos_code::kDeviceFault, "lp: not installed");
      plan.pdf_path = "lp:" + target.location;
      plan.lp_printer = target.location;
      break;
  }
  return std::make_unique<Job>(std::move(plan), context);
}

void Printer::SweepDeadJobs() const {
  std::vector<fs::path> spool_folders;
  if (!default_spool_.empty()) spool_folders.emplace_back(default_spool_);
  for (const auto& [port, target] : targets_) {
    const bool folder = target.kind == PrinterTarget::Kind::SpoolFolder ||
                        (target.kind == PrinterTarget::Kind::Pdf && IsFolderText(target.location));
    if (folder) {
      spool_folders.emplace_back(target.location);
    } else if (target.kind == PrinterTarget::Kind::File || target.kind == PrinterTarget::Kind::Pdf) {
      SweepHostTemporaries(fs::path(ResolvedFile(target.location)).parent_path());
    }
  }
  for (const fs::path& folder : spool_folders) {
    SweepHostTemporaries(folder);
    SweepUnlockedFiles(folder, IsOldSpoolPartName);
  }
}

}  // namespace korvidex
