#include "platform/printer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/dos_error.h"

namespace korvidex {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 5> kPorts = {"LPT1", "LPT2", "LPT3", "COM1", "COM2"};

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

// Writing into a pipe whose reader has gone must fail with EPIPE instead of ending the
// program, so SIGPIPE is ignored while bytes go to a command. An ignored signal is
// discarded, not left pending, so restoring the old action afterwards is safe.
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

// A job into a host file: a spool file or a file target.
class FileJob final : public PrinterJob {
 public:
  explicit FileJob(std::FILE* file) : file_(file) {}
  ~FileJob() override {
    if (file_ != nullptr) std::fclose(file_);
  }

  void Write(std::span<const uint8_t> bytes) override {
    if (file_ == nullptr || failed_ || bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Failed(errno);
  }

  void Close() override {
    if (file_ == nullptr) return;
    const bool flushed = std::fflush(file_) == 0;
    const int error = errno;
    const bool closed = std::fclose(file_) == 0;
    const int close_error = errno;
    file_ = nullptr;
    if (failed_) return;
    if (!flushed) Failed(error);
    if (!closed) Failed(close_error);
  }

 private:
  [[noreturn]] void Failed(int error) {
    failed_ = true;
    throw DosError{WriteFailureCode(error)};
  }

  std::FILE* file_;
  bool failed_ = false;
};

// A job piped into a shell command.
class CommandJob final : public PrinterJob {
 public:
  explicit CommandJob(std::FILE* pipe) : pipe_(pipe) {}
  ~CommandJob() override {
    if (pipe_ != nullptr) {
      const IgnoreBrokenPipe ignore;
      ::pclose(pipe_);
    }
  }

  void Write(std::span<const uint8_t> bytes) override {
    if (pipe_ == nullptr || failed_ || bytes.empty()) return;
    const IgnoreBrokenPipe ignore;
    if (std::fwrite(bytes.data(), 1, bytes.size(), pipe_) != bytes.size()) NotReady();
  }

  void Close() override {
    if (pipe_ == nullptr) return;
    int status = -1;
    bool flushed = false;
    {
      const IgnoreBrokenPipe ignore;
      flushed = std::fflush(pipe_) == 0;
      status = ::pclose(pipe_);
    }
    pipe_ = nullptr;
    if (failed_) return;
    if (!flushed || status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) NotReady();
  }

 private:
  [[noreturn]] void NotReady() {
    failed_ = true;
    throw DosError{dos_code::kDeviceFault};
  }

  std::FILE* pipe_;
  bool failed_ = false;
};

std::FILE* OpenFile(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
  if (fd < 0) throw DosError{OpenFailureCode(errno)};
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ::close(fd);
    throw DosError{dos_code::kDeviceFault};
  }
  return file;
}

std::unique_ptr<PrinterJob> OpenSpoolJob(const std::string& folder, const std::string& port) {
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
    const std::string path = (fs::path(folder) / (port + "-" + stamp.data() + suffix.data() + ".prn")).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      throw DosError{OpenFailureCode(errno)};
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
      ::close(fd);
      throw DosError{dos_code::kDeviceFault};
    }
    return std::make_unique<FileJob>(file);
  }
  throw DosError{dos_code::kTooManyFiles};
}

std::unique_ptr<PrinterJob> OpenCommandJob(const std::string& command) {
  std::fflush(nullptr);  // nothing of ours may be written twice by the child
  std::FILE* pipe = ::popen(command.c_str(), "we");
  if (pipe == nullptr) throw DosError{dos_code::kDeviceFault};
  return std::make_unique<CommandJob>(pipe);
}

}  // namespace

PrinterTarget ParsePrinterTarget(std::string_view text) {
  if (text.starts_with('|')) return {PrinterTarget::Kind::Command, std::string(text.substr(1))};
  std::error_code error;
  if (text.ends_with('/') || fs::is_directory(fs::path(text), error)) {
    return {PrinterTarget::Kind::SpoolFolder, std::string(text)};
  }
  return {PrinterTarget::Kind::File, std::string(text)};
}

bool Printer::IsPortName(std::string_view port) { return PortKey(port).has_value(); }

void Printer::Map(std::string_view port, PrinterTarget target) {
  if (const std::optional<std::string> key = PortKey(port)) targets_[*key] = std::move(target);
}

std::unique_ptr<PrinterJob> Printer::Open(std::string_view port) {
  const std::optional<std::string> key = PortKey(port);
  if (!key) throw DosError{dos_code::kDeviceUnavailable};
  const auto mapped = targets_.find(*key);
  if (mapped == targets_.end()) {
    if (default_spool_.empty()) throw DosError{dos_code::kDeviceUnavailable};
    return OpenSpoolJob(default_spool_, *key);
  }
  const PrinterTarget& target = mapped->second;
  switch (target.kind) {
    case PrinterTarget::Kind::SpoolFolder:
      return OpenSpoolJob(target.location, *key);
    case PrinterTarget::Kind::File:
      return std::make_unique<FileJob>(OpenFile(target.location, O_TRUNC));
    case PrinterTarget::Kind::Command:
      return OpenCommandJob(target.location);
  }
  throw DosError{dos_code::kDeviceUnavailable};
}

}  // namespace korvidex
