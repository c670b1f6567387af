#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvidex {

// The largest printer stream that is kept or read whole (a job turned into a PDF, a stream
// given to render-print). The longest printout of a drawing is a few megabytes.
inline constexpr size_t kMaxPrinterStreamBytes = size_t{64} << 20;

// How long a target may accept nothing before the job fails as a printer that is not ready.
inline constexpr double kPrinterStallLimitS = 10.0;

// Where one printer port's bytes go, from --printer PORT=TARGET.
struct PrinterTarget {
  enum class Kind : uint8_t { SpoolFolder, File, Command, Pdf, Lp };
  Kind kind = Kind::SpoolFolder;
  // folder, file path, shell command, PDF folder or file, or the CUPS printer name (empty
  // for the default printer)
  std::string location;
};

// The TARGET of --printer PORT=TARGET: "|command" pipes the bytes to the command; "pdf:PATH"
// writes each job as a PDF into the folder or file PATH; "lp:" or "lp:PRINTER" hands that
// PDF to CUPS; a path that ends in "/" or names an existing folder is a spool folder,
// anything else a file.
PrinterTarget ParsePrinterTarget(std::string_view text);

// A CUPS queue name that can be handed to lp as it stands: letters, digits and "-_.@",
// not starting with "-", at most 127 characters.
bool IsLpPrinterName(std::string_view name);

// Turns a whole printer stream into a PDF file at `path`; false with `error` set when it
// cannot. Installed by the program where a PDF writer is built in.
using PdfMaker = std::function<bool(std::span<const uint8_t> stream, const std::string& path, std::string& error)>;

// An open print job. Bytes pass unchanged. A failure is thrown as DosError once, from the
// Write or Close that meets it; after that the job discards its bytes and Close only
// releases it, so that an error handler can close the job without a second failure.
//
// Writes never block: bytes wait in a bounded buffer and go out as the target accepts them.
// Only when the buffer is full, and at Close, does the job wait for the target, polling the
// host's input meanwhile (so a window can still be closed); a target that accepts nothing
// for the stall limit, measured in real time, fails the job with 25.
class PrinterJob {
 public:
  virtual ~PrinterJob() = default;
  virtual void Write(std::span<const uint8_t> bytes) = 0;
  virtual void Close() = 0;
};

// The printer ports of the emulated PC: LPT1..LPT3, COM1, COM2 (names without case, with or
// without a trailing ":" or ":BIN", the raw-output designation). Ports that are not mapped
// spool into the default folder when one is set, and are refused with error code 68
// otherwise; a port name never opens a host path.
//
// Each job on a spool folder becomes a new file there, "LPT1-20261222-142501-001.prn"
// (port, local date and time, then a number that keeps jobs of one second apart), so that
// jobs sort by time and none overwrites another. The file carries the name ".part" until
// the job is complete; a job that fails leaves nothing. In the default spool folder the
// job's PDF is written beside it, under the same name with ".pdf". A file target is
// replaced by each job once the job is complete (a device or a FIFO is written in place).
// A command gets the bytes on its standard input through /bin/sh -c, in a process group of
// its own; a command that cannot be started, stops reading, stalls or exits with a failure
// is a printer that is not ready (25), and is ended and reaped.
class Printer {
 public:
  // Ports that are not one of the five are ignored; the command line checks with IsPortName.
  void Map(std::string_view port, PrinterTarget target);
  void SetDefaultSpoolFolder(std::string folder) { default_spool_ = std::move(folder); }
  // Without a PDF maker, PDF and lp targets are not ready and the default spool folder
  // keeps the raw jobs alone.
  void SetPdfMaker(PdfMaker maker) { pdf_maker_ = std::move(maker); }
  // Called while a job waits for its target: moves the host's input into the keyboard.
  void SetInputPump(std::function<void()> pump) { pump_ = std::move(pump); }
  void SetStallLimit(double seconds) { stall_limit_s_ = seconds; }
  static bool IsPortName(std::string_view port);
  // Throws DosError (68 unknown port, 25 device fault, 70/71 for an unwritable target).
  std::unique_ptr<PrinterJob> Open(std::string_view port);

  // Where the last job that completed went: the host files it wrote (the spool file and its
  // PDF, the file, the PDF) or "lp:PRINTER"; empty for a command.
  const std::vector<std::string>& LastDestinations() const { return last_destinations_; }

  // What a job needs of its printer while it runs.
  struct JobContext {
    std::function<void()> pump;
    double stall_limit_s = kPrinterStallLimitS;
    PdfMaker pdf_maker;
    std::vector<std::string>* destinations = nullptr;
  };

 private:
  std::map<std::string, PrinterTarget> targets_;
  std::string default_spool_;
  PdfMaker pdf_maker_;
  std::function<void()> pump_;
  double stall_limit_s_ = kPrinterStallLimitS;
  std::vector<std::string> last_destinations_;
};

}  // namespace korvidex
