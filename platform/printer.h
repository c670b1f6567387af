#pragma once

#include <atomic>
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

// Where a PDF's bytes go as they are made, in order; false when they cannot be written.
using PdfSink = std::function<bool(std::span<const uint8_t> bytes)>;

// What a PDF maker, working on a thread of its own, shares with the job that waits for it.
struct PdfWork {
  std::atomic<bool> stop{false};  // the job was dropped: give up at the next row
  std::atomic<int> rows_done{0};  // rows of the page picture on sheets so far
  std::atomic<int> rows_total{0};
};

// Turns a whole printer stream into a PDF written through `sink`; false with `error` set when
// it cannot, or once it saw `work.stop`. It runs on a worker thread of the job and touches
// nothing but its arguments, so that the program goes on reading its input meanwhile.
// Installed by the program where a PDF writer is built in.
using PdfMaker = std::function<bool(std::span<const uint8_t> stream, const PdfSink& sink, PdfWork& work, std::string& error)>;

// A print job that failed: where it was going and why, for the status line. The target is
// the spool file, the file or the PDF on the host, "lp:PRINTER", or the port alone for a
// command (whose text may hold what is not for the screen).
struct PrinterFailure {
  uint64_t number = 0;  // counts the failed jobs of the run; 0 before the first
  std::string target;
  std::string reason;  // "lp: not installed", "folder not writable", ...; "stopped" for a dropped job
};

// How far a job has come, for the status line while it runs.
struct JobProgress {
  enum class Stage : uint8_t {
    Sending,    // the program is still handing over the job's bytes
    Draining,   // all of them are handed over; the target is taking the rest
    MakingPdf,  // the job's PDF is being made
    HandingOn,  // the PDF goes to lp
  };
  Stage stage = Stage::Sending;
  size_t bytes_taken = 0;  // by the target: the raw bytes, or the PDF's while it is handed on
  size_t bytes_total = 0;  // handed to the job so far (all of them from Draining on)
  int rows_done = 0;       // of the page picture, while the PDF is made
  int rows_total = 0;
  double running_s = 0.0;  // real time since the job was opened
};

// What the program makes of a job that waits, asked each time the host's input has been
// looked at (about once a display frame).
enum class JobWatch : uint8_t { GoOn, Drop };
using JobWatcher = std::function<JobWatch(const JobProgress& progress)>;

// An open print job. Bytes pass unchanged. A failure is thrown as DosError once, from the
// Write or Close that meets it; after that the job discards its bytes and Close only
// releases it, so that an error handler can close the job without a second failure.
//
// Writes never block: bytes wait in a bounded buffer and go out as the target accepts them.
// Only when the buffer is full, and at Close, does the job wait for the target, moving the
// host's input and asking its watcher meanwhile; a target that makes no progress for the
// stall limit (takes no byte and, for a command, does not end), measured in real time, fails
// the job with 25. A slow target that keeps taking bytes is waited for however long it takes.
class PrinterJob {
 public:
  virtual ~PrinterJob() = default;
  virtual void Write(std::span<const uint8_t> bytes) = 0;
  virtual void Close() = 0;
  // Ends the job at once, as a failed job ends: what is buffered is dropped, a command is
  // ended and reaped, no unfinished file is left. Recorded as a failure "stopped", without a
  // DosError. Write and Close then do nothing.
  virtual void Drop() = 0;
  // Whether the job was dropped (by Drop or by its watcher).
  virtual bool Dropped() const = 0;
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
// job's PDF is written beside it, under the same name with ".pdf", before the raw job takes
// its name: a .prn always has its PDF, or a line on standard error that says why not. A
// file target is replaced by each job once the job is complete, keeping its mode (a device
// or a FIFO is written in place); one that its owner may not write is refused with 70.
// Every unfinished file is created anew in its target's folder (never through a link that
// is already there) and locked while its job runs, so that a later start can tell the
// leftovers of a run that died (SweepDeadJobs). A command gets the bytes on its standard
// input through /bin/sh -c, in a process group of its own; a command that cannot be
// started, stops reading, stalls or exits with a failure is a printer that is not ready
// (25), and is ended and reaped. A failed job says why on standard error and in LastFailure.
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
  // `watcher`, when given, is asked whenever the job waits.
  std::unique_ptr<PrinterJob> Open(std::string_view port, JobWatcher watcher = {});

  // Removes what jobs of runs that died left unfinished in the targets' folders (the part
  // files of spool jobs, files and PDFs that no running job holds). Called at start.
  void SweepDeadJobs() const;

  // Where the last job that completed went: the host files it wrote (the spool file and its
  // PDF, the file, the PDF) or "lp:PRINTER"; empty for a command.
  const std::vector<std::string>& LastDestinations() const { return last_destinations_; }
  // The last job that failed, at Open or later; a port that is not one of the five has no
  // target and is not counted.
  const PrinterFailure& LastFailure() const { return last_failure_; }

  // What a job needs of its printer while it runs.
  struct JobContext {
    std::function<void()> pump;
    JobWatcher watcher;
    double stall_limit_s = kPrinterStallLimitS;
    PdfMaker pdf_maker;
    std::vector<std::string>* destinations = nullptr;
    PrinterFailure* failure = nullptr;
    std::string port;  // the port's name, "LPT1"
  };

 private:
  std::map<std::string, PrinterTarget> targets_;
  std::string default_spool_;
  PdfMaker pdf_maker_;
  std::function<void()> pump_;
  double stall_limit_s_ = kPrinterStallLimitS;
  std::vector<std::string> last_destinations_;
  PrinterFailure last_failure_;

  std::unique_ptr<PrinterJob> OpenPort(const std::string& key, const JobContext& context, std::string& reason);
  // Where a job on the port `key` would go, named as PrinterFailure names it.
  std::string TargetName(const std::string& key) const;
};

}  // namespace korvidex
