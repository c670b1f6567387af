#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace korvidex {

// Where one printer port's bytes go, from --printer PORT=TARGET.
struct PrinterTarget {
  enum class Kind : uint8_t { SpoolFolder, File, Command };
  Kind kind = Kind::SpoolFolder;
  std::string location;  // folder, file path, or shell command
};

// An open print job. Bytes pass unchanged; Close flushes and reports failures as DosError.
class PrinterJob {
 public:
  virtual ~PrinterJob() = default;
  virtual void Write(std::span<const uint8_t> bytes) = 0;
  virtual void Close() = 0;
};

// The printer ports of the emulated PC: LPT1..LPT3, COM1, COM2 (names without case).
// Ports that are not mapped spool into the default folder when one is set, and are
// refused with error code 68 otherwise; a port name never opens a host path.
class Printer {
 public:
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
