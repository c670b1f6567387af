#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"
#include "print/pdf/printout_pdf.h"

namespace korvidex {

// What `korvidex` was asked to do. `render`, `render-print` and `nets` hand their arguments
// on to their own parsers; everything else is read into Options.
enum class CliCommand : uint8_t {
  Editor, KeyTest, Render, RenderPrint, Nets, Help, Version, DiscardRecovery, ListVersions, RestoreVersion
};

struct DriveOption {
  char letter;         // 'A'..'D'
  std::string folder;  // host folder
};

struct PrinterOption {
  std::string port;  // as given: LPT1..LPT3, COM1, COM2 in any case
  PrinterTarget target;
};

// The wiring of the emulated PC. Options only say how the machine is set up; the editor's
// own configuration is its start-up questions and settings file.
struct Options {
  CliCommand command = CliCommand::Editor;
  std::string data_dir;  // empty: DefaultDataFolder()
  std::vector<DriveOption> drives;
  std::vector<PrinterOption> printers;
  Paper paper = Paper::Letter;  // the sheets of every PDF printout
  int scale = 0;  // 0: the largest that fits the desktop, at most three times its own scale
  bool fullscreen = false;
  bool headless = false;
  std::string keys;        // key-script file, "-" for standard input (headless only)
  std::string screenshot;  // .png or .pgm written at the end of the run; empty: none
  bool recover = false;    // restore the newest recovery copy after the start-up questions
  bool yes = false;        // --discard-recovery drops without asking, on a terminal too
  std::string drive_file;  // --versions and --restore-version: the drive file, as given
  int version_number = 0;  // --restore-version: which version, 1 the newest
};

struct CommandLine {
  std::optional<Options> options;  // empty when the command line is refused
  std::string error;               // why it was refused
};

// Reads the arguments after the program name. Refuses unknown options, missing or malformed
// values, a drive or port named twice, --keys without --headless and the reverse.
CommandLine ParseCommandLine(std::span<const std::string> args);

// $KORVIDEX_DATA when set, else ~/.local/share/korvidex; empty when neither can be found.
// Takes the two variables' values (null when unset).
std::string DefaultDataFolder(const char* korvidex_data, const char* home);

// The text of --help and of --version.
std::string_view UsageText();
std::string_view VersionText();

}  // namespace korvidex
