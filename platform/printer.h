#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace korvidex {

// Where one printer port's bytes go, from --printer PORT=TARGET.
struct PrinterTarget {
  enum class Kind : uint8_t { SpoolFolder, File, Command };
  Kind kind = Kind::SpoolFolder;
  std::string location;  // folder, file path, or shell command
};

// The TARGET of --printer PORT=TARGET: "|command" pipes the bytes to the command, a path
// that ends in "/" or names an existing folder is a spool folder, anything else a file.
PrinterTarget ParsePrinterTarget(std::string_view text);

// An open print job. Bytes pass unchanged. A failure is thrown as DosError once, from the
// Write or Close that meets it; after that the job discards its bytes and Close only
// releases it, so that an error handler can close the job without a second failure.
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
// jobs sort by time and none overwrites another. A file target is replaced by each job. A
// command gets the bytes on its standard input through /bin/sh -c; a command that cannot
// be started, stops reading or exits with a failure is a printer that is not ready (25).
class Printer {
 public:
  // Ports that are not one of the five are ignored; the command line checks with IsPortName.
  void Map(std::string_view port, PrinterTarget target);
  void SetDefaultSpoolFolder(std::string folder) { default_spool_ = std::move(folder); }
  static bool IsPortName(std::string_view port);
  // Throws DosError (68 unknown port, 25 device fault, 70/71 for an unwritable target).
  std::unique_ptr<PrinterJob> Open(std::string_view port);

 private:
  std::map<std::string, PrinterTarget> targets_;
  std::string default_spool_;
};

}  // namespace korvidex
