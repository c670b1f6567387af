// korvidex: the command line. Sets up the emulated PC (host, drives, printer ports) and runs
// the editor, the key test or one of the render tools on it.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/data_folder.h"
#include "app/data_folder_lock.h"
#include "app/export_files.h"
#include "app/ending_signals.h"
#include "app/keytest.h"
#include "app/nets_command.h"
#include "app/recovery_session.h"
#include "app/render_command.h"
#include "app/versions_command.h"
#include "app/window.h"
#include "assets/shipped_disk.h"
#include "core/dos_error.h"
#include "editor/editor.h"
#include "editor/status.h"
#include "platform/headless_host.h"
#include "platform/host_file.h"
#include "platform/image_output.h"
#include "platform/machine.h"
#include "platform/versions.h"
#include "print/pdf/printout_pdf.h"
#include "print/pdf/render_print.h"
#include "recovery/recovery_folder.h"

namespace korvidex {
namespace {

constexpr int kExitNormal = 0;
constexpr int kExitBadCommandLine = 1;
constexpr int kExitFault = 2;
// A run ended by a signal exits with 128 + its number, as the shell reports a killed one.
constexpr int kExitBySignal = 128;

int Refuse(const std::string& message) {
  std::fprintf(stderr, "korvidex: %s\n", message.c_str());
  return kExitBadCommandLine;
}

// No window can be opened here: one line that says why and how to run without one.
int NoWindow(const std::string& reason) {
  return Refuse("cannot open a window: " + reason + "; to run without one, use --headless --keys FILE");
}

int Fault(const std::string& message) {
  std::fprintf(stderr, "korvidex: %s\n", message.c_str());
  return kExitFault;
}

// A key script longer than this is no script a person or a test writes.
constexpr size_t kLargestKeyScriptBytes = 64u << 20;

// The key script's text; nothing, with the reason, when it cannot be read.
std::optional<std::string> ReadScript(const std::string& source, std::string& error) {
  std::vector<uint8_t> bytes;
  const HostFileRead read = ReadHostFile(source, kLargestKeyScriptBytes, bytes);
  if (!read.ok) {
    error = "the key script " + source + " " + read.error;
    return std::nullopt;
  }
  if (read.longer) {
    error = "the key script " + source + " is longer than " + std::to_string(kLargestKeyScriptBytes >> 20) + " MB";
    return std::nullopt;
  }
  return std::string(bytes.begin(), bytes.end());
}

void WireMachine(Machine& machine, const Options& options, const std::filesystem::path& data_dir) {
  for (char letter = 'A'; letter <= 'D'; ++letter) machine.drives.Map(letter, DriveFolder(data_dir, letter));
  for (const DriveOption& drive : options.drives) machine.drives.Map(drive.letter, drive.folder);
  machine.drives.KeepVersionsIn(VersionsFolder(data_dir));
  machine.printer.SetDefaultSpoolFolder(SpoolFolder(data_dir).string());
  machine.printer.SetPdfMaker(PrintoutPdfMaker(options.paper));
  for (const PrinterOption& printer : options.printers) machine.printer.Map(printer.port, printer.target);
  // What runs that died left unfinished (a print job, a file half written) goes at start.
  machine.printer.SweepDeadJobs();
  for (char letter = 'A'; letter <= 'D'; ++letter) SweepHostTemporaries(machine.drives.Folder(letter));
  SweepHostTemporaries(RecoveryFolder(data_dir));
}

// The window's export key writes the active drawing into DIR/EXPORTS while the editor runs.
class ExportHandlerInstalled {
 public:
  ExportHandlerInstalled(Editor& editor, const std::filesystem::path& data_dir, Paper paper) : machine_(editor.machine) {
    machine_.SetExportHandler([&editor, folder = ExportsFolder(data_dir), paper] { ExportActiveDrawing(editor, folder, paper); });
  }
  ~ExportHandlerInstalled() { machine_.SetExportHandler({}); }
  ExportHandlerInstalled(const ExportHandlerInstalled&) = delete;
  ExportHandlerInstalled& operator=(const ExportHandlerInstalled&) = delete;

 private:
  Machine& machine_;
};

// `other_run`: the note that another run holds the data folder, or empty.
void RunEditor(Machine& machine, const std::filesystem::path& data_dir, const Options& options,
               const std::string& other_run) {
  auto editor = std::make_unique<Editor>(machine);
  if (!other_run.empty()) AddRunNote(*editor, other_run);
  const ExportHandlerInstalled exports(*editor, data_dir, options.paper);
  RecoverySession session(data_dir, options.recover ? RecoverySession::Restore::Newest : RecoverySession::Restore::No);
  session.Announce(machine);
  InstallEndingSignals();
  RunWithRecovery(*editor, session);
}

int RunMachine(const Options& options) {
  std::filesystem::path data_dir = options.data_dir;
  if (data_dir.empty()) data_dir = DefaultDataFolder(std::getenv("KORVIDEX_DATA"), std::getenv("HOME"));
  if (data_dir.empty()) return Refuse("no data folder: give --data DIR or set KORVIDEX_DATA");

  // The editor takes its data folder before anything else, so that a second run on it says
  // so on its first line, whatever follows. It works on all the same.
  std::optional<DataFolderLock> lock;
  std::string other_run;
  if (options.command == CliCommand::Editor) {
    lock.emplace(data_dir);
    if (lock->taken_by_another_run()) {
      other_run = OtherRunNotice(lock->holder_pid());
      std::fprintf(stderr,
                   "korvidex: %s, %s; this run works on it too, and a file either run saves over keeps its "
                   "earlier version in %s\n",
                   other_run.c_str(), data_dir.c_str(), VersionsFolder(data_dir).c_str());
    }
  }

  // The key script is read and checked before the data folder is set up, so a bad one runs
  // nothing.
  std::unique_ptr<Host> host;
  HeadlessHost* headless = nullptr;
  if (options.headless) {
    std::string script_error;
    const std::optional<std::string> script = ReadScript(options.keys, script_error);
    if (!script) return Refuse(script_error);
    auto scripted = std::make_unique<HeadlessHost>();
    KeyScriptError error;
    if (!scripted->LoadScript(*script, error)) {
      return Refuse(options.keys + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
                    error.message);
    }
    headless = scripted.get();
    host = std::move(scripted);
  }

  std::filesystem::path drive_a = DriveFolder(data_dir, 'A');
  for (const DriveOption& drive : options.drives) {
    if (drive.letter == 'A') drive_a = drive.folder;
  }
  if (const SetupResult prepared = PrepareDataFolder(data_dir, drive_a, ShippedFiles()); !prepared.ok()) {
    return Fault("the data folder could not be set up, nothing was left half made: " + prepared.reason());
  }

  if (!options.headless) {
    OpenedWindow window = OpenWindowHost(options, data_dir);
    if (window.host == nullptr) return NoWindow(window.failure);
    host = std::move(window.host);
  }

  // Machine and Editor hold whole screens and glyph sets: they live on the heap.
  auto machine = std::make_unique<Machine>(*host);
  WireMachine(*machine, options, data_dir);
  try {
    if (options.command == CliCommand::KeyTest) {
      // Key lines go to standard output in the window too, so that they can be kept or compared.
      RunKeyTest(*machine, true);
    } else {
      RunEditor(*machine, data_dir, options, other_run);
    }
  } catch (const RunEnded&) {
    // The script ran out or the window closed while nothing was left to save: a normal end.
  }

  // The run ended normally, so anything the program keeps at its end is kept; say why.
  if (host->DisplayLost()) std::fprintf(stderr, "korvidex: the display was lost; the run ended\n");

  int status = kExitNormal;
  if (EndingSignal() != 0) status = kExitBySignal + EndingSignal();
  std::string error;
  if (!options.screenshot.empty() && !WriteScreenshot(machine->screen, options.screenshot, error)) {
    status = Fault("screenshot " + options.screenshot + ": " + error);
  }
  if (headless != nullptr && headless->screenshot_failures() > 0) status = kExitFault;
  return status;
}

int Main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const CommandLine command_line = ParseCommandLine(args);
  if (!command_line.options) {
    std::fprintf(stderr, "korvidex: %s\nTry 'korvidex --help'.\n", command_line.error.c_str());
    return kExitBadCommandLine;
  }
  const Options& options = *command_line.options;
  switch (options.command) {
    case CliCommand::Help:
      std::fwrite(UsageText().data(), 1, UsageText().size(), stdout);
      return kExitNormal;
    case CliCommand::Version:
      std::fwrite(VersionText().data(), 1, VersionText().size(), stdout);
      return kExitNormal;
    case CliCommand::Render:
      return RunRenderCommand(argc - 1, argv + 1);
    case CliCommand::RenderPrint:
      return RunRenderPrintCommand(argc - 1, argv + 1);
    case CliCommand::Nets:
      return RunNetsCommand(argc - 1, argv + 1);
    case CliCommand::DiscardRecovery: {
      std::filesystem::path data_dir = options.data_dir;
      if (data_dir.empty()) data_dir = DefaultDataFolder(std::getenv("KORVIDEX_DATA"), std::getenv("HOME"));
      if (data_dir.empty()) return Refuse("no data folder: give --data DIR or set KORVIDEX_DATA");
      return DiscardRecovery(data_dir, options.yes ? DiscardQuestion::DropWithoutAsking : DiscardQuestion::AskOnATerminal);
    }
    case CliCommand::ListVersions:
      return ListVersionsCommand(options);
    case CliCommand::RestoreVersion:
      return RestoreVersionCommand(options);
    case CliCommand::Editor:
    case CliCommand::KeyTest:
      break;
  }
  IgnoreFileSizeSignal();
  if (!options.headless) {
    if (const SetupResult handed = HandOverToWindowProgram(argv); !handed.ok()) return Fault(handed.reason());
  }
  try {
    return RunMachine(options);
  } catch (const DosError& failure) {
    return Fault("unhandled error code " + std::to_string(failure.code));
  } catch (const std::exception& failure) {
    return Fault(failure.what());
  }
}

}  // namespace
}  // namespace korvidex

int main(int argc, char** argv) { return korvidex::Main(argc, argv); }
