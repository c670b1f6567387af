// Drive folders with many files: drive A holds the shipped files and, beside them, 10 or
// 10,000 more (hard links of one file). Start-up looks up three files there, F3 one and F2
// lists the drawing files, so each figure with 10,000 files is read beside the same one with
// 10: the difference is what the crowd of files costs.

#include <benchmark/benchmark.h>
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "app/data_folder.h"
#include "bench/shipped_data_folder.h"
#include "editor/editor.h"
#include "files/directory.h"
#include "files/drawing_files.h"
#include "platform/drives.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "program/driver.h"

namespace korvidex {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEnterAtEveryQuestion = "Enter Enter Enter Enter Enter";

// The shipped data folder with `extra` more files on drive A: F0000000.DAT on, every one a
// hard link of the first. Once made, it waits (at most ten seconds) until the folder's last
// change lies far enough back for a listing of it to be trusted, as a folder that a user
// works in has been for a while: figures taken earlier would show the folder read again at
// every lookup, which only a folder changed a moment ago needs.
class CrowdedDataFolder {
 public:
  explicit CrowdedDataFolder(int extra) {
    if (!shipped_.error().empty()) {
      error_ = shipped_.error();
      return;
    }
    const fs::path drive_a = DriveFolder(shipped_.path(), 'A');
    std::error_code failure;
    for (int k = 0; k < extra && !failure; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "F%07d.DAT", k);
      if (k == 0) {
        fs::copy_file(drive_a / "KRV-PRN.CDE", drive_a / name, failure);
      } else {
        fs::create_hard_link(drive_a / "F0000000.DAT", drive_a / name, failure);
      }
    }
    if (failure) {
      error_ = "extra files: " + failure.message();
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!FolderHasSettled(drive_a)) {
      if (std::chrono::steady_clock::now() > deadline) {
        error_ = "the drive folder's times did not settle";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  const fs::path& path() const { return shipped_.path(); }
  const std::string& error() const { return error_; }

  // A machine with the drives mapped as `korvidex --data` maps them.
  std::unique_ptr<Machine> NewMachine(HeadlessHost& host) const {
    auto machine = std::make_unique<Machine>(host);
    for (char letter = 'A'; letter <= 'D'; ++letter) machine->drives.Map(letter, DriveFolder(path(), letter));
    machine->printer.SetDefaultSpoolFolder(SpoolFolder(path()).string());
    return machine;
  }

 private:
  ShippedDataFolder shipped_;
  std::string error_;
};

// Start-up to the editor screen, then `script`, on a fresh machine and editor: one run of the
// program. False when the run did not end with drawing 0 named `expected_name`.
bool RunWith(const CrowdedDataFolder& data, std::string_view script, const char* expected_name) {
  HeadlessHost host;
  host.AddScript(kEnterAtEveryQuestion);
  host.AddScript(script);
  const std::unique_ptr<Machine> machine = data.NewMachine(host);
  auto editor = std::make_unique<Editor>(*machine);
  RunProgram(*editor);
  benchmark::DoNotOptimize(machine->screen.Video().data());
  return editor->document.Name(0) == expected_name;
}

void BM_StartupWithFilesOnDriveA(benchmark::State& state) {
  const CrowdedDataFolder data(static_cast<int>(state.range(0)));
  if (!data.error().empty()) return state.SkipWithError(data.error().c_str());
  for (auto _ : state) {
    if (!RunWith(data, "", "hlp")) return state.SkipWithError("start-up did not reach the editor");
  }
}
BENCHMARK(BM_StartupWithFilesOnDriveA)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// Start-up and five F3 loads of the drawing dic, as a short session does it.
void BM_StartupAndFiveLoadsWithFilesOnDriveA(benchmark::State& state) {
  const CrowdedDataFolder data(static_cast<int>(state.range(0)));
  if (!data.error().empty()) return state.SkipWithError(data.error().c_str());
  for (auto _ : state) {
    if (!RunWith(data, "F3 \"dic\" Enter F3 Enter F3 Enter F3 Enter F3 Enter", "dic")) {
      return state.SkipWithError("the loads did not happen");
    }
  }
}
BENCHMARK(BM_StartupAndFiveLoadsWithFilesOnDriveA)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// An editor that has started up on the data folder, for one command at a time.
struct StartedEditor {
  explicit StartedEditor(const CrowdedDataFolder& data) : machine(data.NewMachine(host)) {
    host.AddScript(kEnterAtEveryQuestion);
    editor = std::make_unique<Editor>(*machine);
    RunProgram(*editor);
  }
  HeadlessHost host;
  std::unique_ptr<Machine> machine;
  std::unique_ptr<Editor> editor;
};

// One F3: the name entry with the drawing's name standing, Enter, the load and the redraw of
// the drawing window.
void BM_F3LoadWithFilesOnDriveA(benchmark::State& state) {
  const CrowdedDataFolder data(static_cast<int>(state.range(0)));
  if (!data.error().empty()) return state.SkipWithError(data.error().c_str());
  StartedEditor started(data);
  started.editor->document.SetName(0, "dic");
  for (auto _ : state) {
    started.host.AddScript("Enter");
    LoadDrawing(*started.editor);
  }
  const auto& cells = started.editor->document.Drawing(0).cells;
  if (std::all_of(cells.begin(), cells.end(), [](GlyphCode code) { return code == 0; })) {
    state.SkipWithError("nothing was loaded");
  }
}
BENCHMARK(BM_F3LoadWithFilesOnDriveA)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// One F2: the directory screen with the listing of the drawing files, R at the menu, and the
// editor screen drawn again.
void BM_F2DirectoryWithFilesOnDriveA(benchmark::State& state) {
  const CrowdedDataFolder data(static_cast<int>(state.range(0)));
  if (!data.error().empty()) return state.SkipWithError(data.error().c_str());
  StartedEditor started(data);
  for (auto _ : state) {
    started.host.AddScript("\"r\" Enter");
    ShowDirectory(*started.editor);
  }
}
BENCHMARK(BM_F2DirectoryWithFilesOnDriveA)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// The first F2 of a run, which reads the folder: the editor is started afresh, outside the
// timing, before each one.
void BM_FirstF2DirectoryWithFilesOnDriveA(benchmark::State& state) {
  const CrowdedDataFolder data(static_cast<int>(state.range(0)));
  if (!data.error().empty()) return state.SkipWithError(data.error().c_str());
  for (auto _ : state) {
    state.PauseTiming();
    auto started = std::make_unique<StartedEditor>(data);
    started->host.AddScript("\"r\" Enter");
    state.ResumeTiming();
    ShowDirectory(*started->editor);
    state.PauseTiming();
    started.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstF2DirectoryWithFilesOnDriveA)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// The floor of that first listing: every entry of drive A's folder read once, names only.
void BM_ReferenceReadDriveFolder(benchmark::State& state) {
  const CrowdedDataFolder data(static_cast<int>(state.range(0)));
  if (!data.error().empty()) return state.SkipWithError(data.error().c_str());
  const std::string folder = DriveFolder(data.path(), 'A').string();
  size_t entries = 0;
  for (auto _ : state) {
    entries = 0;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return state.SkipWithError("the drive folder cannot be read");
    while (::readdir(listing) != nullptr) ++entries;
    ::closedir(listing);
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_ReferenceReadDriveFolder)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvidex
