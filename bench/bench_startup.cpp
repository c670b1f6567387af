// Start-up to the editor screen without a window, as `korvidex --headless` does it: the tables
// allocated, the title screen, Enter at every start-up question, the settings file and both
// glyph sets read from drive A with the shipped files, the editor screen drawn. Beside it the
// floor for that work: reading every shipped file of drive A once.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/data_folder.h"
#include "bench/shipped_data_folder.h"
#include "program/driver.h"
#include "assets/shipped_disk.h"
#include "editor/editor.h"
#include "platform/headless_host.h"
#include "platform/machine.h"

namespace korvidex {
namespace {

constexpr std::string_view kEnterAtEveryQuestion = "Enter Enter Enter Enter Enter";

// Whether the run ended standing in the editor: the 320 x 200 screen with its prompt line.
bool InEditor(const Editor& editor, const Machine& machine) {
  return machine.screen.Mode() == ScreenMode::Graphics320 &&
         editor.prompt_line.rfind(editor.document.Name(static_cast<size_t>(editor.active_drawing)) + " 2dr", 0) == 0;
}

void BM_HeadlessStartupToEditorScreen(benchmark::State& state) {
  const ShippedDataFolder data;
  if (!data.error().empty()) {
    state.SkipWithError(data.error().c_str());
    return;
  }
  bool reached_editor = true;
  for (auto _ : state) {
    HeadlessHost host;
    KeyScriptError script_error;
    if (!host.LoadScript(kEnterAtEveryQuestion, script_error)) {
      state.SkipWithError("the key script was refused");
      return;
    }
    // Held on the heap, as the program holds them: whole screens and glyph sets.
    auto machine = std::make_unique<Machine>(host);
    for (char letter = 'A'; letter <= 'D'; ++letter) machine->drives.Map(letter, DriveFolder(data.path(), letter));
    machine->printer.SetDefaultSpoolFolder(SpoolFolder(data.path()).string());
    auto editor = std::make_unique<Editor>(*machine);
    RunProgram(*editor);
    reached_editor = reached_editor && InEditor(*editor, *machine);
    benchmark::DoNotOptimize(machine->screen.Video().data());
  }
  if (!reached_editor) state.SkipWithError("start-up did not reach the editor screen");
}
BENCHMARK(BM_HeadlessStartupToEditorScreen)->Unit(benchmark::kMillisecond);

// The floor of the start-up's file work: every shipped file of drive A read once.
void BM_ReferenceReadShippedFiles(benchmark::State& state) {
  const ShippedDataFolder data;
  if (!data.error().empty()) {
    state.SkipWithError(data.error().c_str());
    return;
  }
  const std::filesystem::path drive_a = DriveFolder(data.path(), 'A');
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const ShippedFile& file : ShippedFiles()) {
      std::ifstream in(drive_a / file.name, std::ios::binary);
      const std::vector<char> contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      bytes += contents.size();
      benchmark::DoNotOptimize(contents.data());
    }
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReferenceReadShippedFiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvidex
