// `korvidex render-print` of a full 8-strike page as a whole process, from the printer
// stream to the PNG file, beside netpbm's pnmtopng writing a PNG of the same picture from a
// PPM file. Two pages: a regular pattern of identical glyph rows, and glyphs of varied
// rows, which leave many shades of ink.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "editor/editor.h"
#include "print/page_render.h"
#include "print/print_stream.h"

extern char** environ;

namespace korvidex {
namespace {

namespace fs = std::filesystem;

// A printer stream of a full large drawing, corrected with 8 strikes, written to a file,
// with the PPM of its page picture beside it. Removed after.
class PageFiles {
 public:
  explicit PageFiles(bool varied) {
    std::random_device random;
    folder_ = fs::temp_directory_path() / ("korvidex-bench-png-" + std::to_string(random()));
    fs::create_directories(folder_);
    auto glyphs = std::make_unique<GlyphSets>();
    uint32_t state = 12345;
    for (const GlyphSetId id : {GlyphSetId::Main, GlyphSetId::User}) {
      glyphs->LoadSet(id, [&](std::span<uint16_t> set) {
        for (uint16_t& word : set) {
          state = state * 1103515245U + 12345U;
          word = varied ? static_cast<uint16_t>(state >> 12) : id == GlyphSetId::Main ? 0x5A3C : 0xC3A5;
        }
      });
    }
    auto drawing = std::make_unique<CellGrid>();
    for (int column = 0; column < kDrawingColumns; ++column) {
      for (int row = 0; row < kDrawingRows; ++row) drawing->At(row, column) = static_cast<GlyphCode>(33 + (row * 7 + column * 13) % 8150);
    }
    const std::vector<uint8_t> stream =
        BuildPrintStream(*glyphs, *drawing, kLargeColumnLimit, Settings{}, {PrintQuality::Corrected, 8, Polarity::Negative});
    std::ofstream(stream_path(), std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    PageReport report;
    const PagePicture picture = RenderPagePicture(ReadPrinterStream(stream, report));
    std::ofstream ppm(ppm_path(), std::ios::binary);
    ppm << "P6\n" << picture.width_px << " " << picture.height_px << "\n255\n";
    ppm.write(reinterpret_cast<const char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
  }
  ~PageFiles() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  PageFiles(const PageFiles&) = delete;
  PageFiles& operator=(const PageFiles&) = delete;

  std::string stream_path() const { return (folder_ / "page.prn").string(); }
  std::string ppm_path() const { return (folder_ / "page.ppm").string(); }
  std::string png_path() const { return (folder_ / "page.png").string(); }

 private:
  fs::path folder_;
};

// Runs a program to its end, its output into `output` when given; whether it succeeded.
bool RunProgram(std::vector<std::string> arguments, const std::string& output = {}) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty()) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ReportFileBytes(benchmark::State& state, const std::string& path) {
  std::error_code error;
  state.counters["png_bytes"] = static_cast<double>(fs::file_size(path, error));
}

void RenderPrintPage(benchmark::State& state, bool varied) {
  const PageFiles files(varied);
  for (auto _ : state) {
    if (!RunProgram({KORVIDEX_PROGRAM, "render-print", files.stream_path(), files.png_path()})) {
      state.SkipWithError("render-print failed");
      return;
    }
  }
  ReportFileBytes(state, files.png_path());
}

void PnmtopngPage(benchmark::State& state, bool varied) {
  const PageFiles files(varied);
  for (auto _ : state) {
    if (!RunProgram({"pnmtopng", files.ppm_path()}, files.png_path())) {
      state.SkipWithError("pnmtopng (netpbm) did not run");
      return;
    }
  }
  ReportFileBytes(state, files.png_path());
}

void BM_RenderPrintPatternPage(benchmark::State& state) { RenderPrintPage(state, false); }
void BM_ReferencePnmtopngPatternPage(benchmark::State& state) { PnmtopngPage(state, false); }
void BM_RenderPrintVariedPage(benchmark::State& state) { RenderPrintPage(state, true); }
void BM_ReferencePnmtopngVariedPage(benchmark::State& state) { PnmtopngPage(state, true); }
BENCHMARK(BM_RenderPrintPatternPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferencePnmtopngPatternPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderPrintVariedPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferencePnmtopngVariedPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace korvidex
