// Runs the benchmarks, then prints the figures that matter to a user beside the reference
// measured in the same run (a plain copy of the 16,000-byte screen, the reading of the
// shipped files for the start-up, the process `true` for the whole program's start-up,
// netpbm's pnmtopng for the PNG of a printed page) and beside their targets. The figures
// are reported, never enforced: the exit status only says whether the benchmarks could run.
//
// Every benchmark runs three times unless --benchmark_repetitions says otherwise, and the
// table takes the fastest run: other work on the machine only ever slows a run down.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvidex {
namespace {

constexpr const char* kCopyReference = "BM_ReferenceMemcpyOfTheScreen";
constexpr const char* kFilesReference = "BM_ReferenceReadShippedFiles";
constexpr const char* kTrueReference = "BM_ReferenceTrueProcess";
constexpr const char* kPrintReference = "BM_PrintJobHeadless";
constexpr const char* kPatternPngReference = "BM_ReferencePnmtopngPatternPage";
constexpr const char* kVariedPngReference = "BM_ReferencePnmtopngVariedPage";

// How the table names a reference.
const char* ReferenceName(const char* reference) {
  if (reference == kCopyReference) return "copy ";
  if (reference == kFilesReference) return "files";
  if (reference == kPrintReference) return "headless job";
  if (reference == kTrueReference) return "true ";
  return "pnmtopng";
}

// Passes the runs on to the console and keeps the fastest time per iteration of each
// benchmark, in seconds.
class FigureCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) {
        shown.push_back(run);
        continue;
      }
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      // A benchmark with arguments is known by them too: "BM_Name/10000".
      const std::string name =
          run.run_name.args.empty() ? run.run_name.function_name : run.run_name.function_name + "/" + run.run_name.args;
      auto [at, added] = best_.try_emplace(name, seconds);
      if (!added) at->second = std::min(at->second, seconds);
      for (const auto& [counter_name, counter] : run.counters) counters_[name + "/" + counter_name] = counter.value;
      // With repetitions the console shows their summaries only.
      if (run.repetitions <= 1) shown.push_back(run);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  std::optional<double> Counter(const std::string& benchmark, const std::string& name) const {
    const auto at = counters_.find(benchmark + "/" + name);
    if (at == counters_.end()) return std::nullopt;
    return at->second;
  }

  std::optional<double> Best(const std::string& name) const {
    const auto at = best_.find(name);
    if (at == best_.end()) return std::nullopt;
    return at->second;
  }

 private:
  std::map<std::string, double> best_;
  std::map<std::string, double> counters_;
};

std::string Duration(double seconds) {
  char text[32];
  if (seconds < 1e-6) {
    std::snprintf(text, sizeof text, "%.0f ns", seconds * 1e9);
  } else if (seconds < 1e-3) {
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  }
  return text;
}

struct Figure {
  const char* label;
  const char* benchmark;
  const char* reference;  // shown as a multiple of this one's time
  // A target as a multiple of the reference, or as an absolute time; 0 when none.
  double target_times_reference;
  double target_seconds;
  // How the table names the reference when it is none of the common ones.
  const char* reference_label = nullptr;
};

constexpr Figure kFigures[] = {
    {"full redraw of the editor screen", "BM_RedrawEditorScreen", kCopyReference, 20.0, 0.0},
    {"headless start-up to the editor screen", "BM_HeadlessStartupToEditorScreen", kFilesReference, 0.0, 0.020},
    {"the same as a whole process, exec to exit", "BM_HeadlessProcessToEditorScreen", kTrueReference, 3.0, 0.0},
    {"one blink poll pass while waiting for a key", "BM_BlinkPollPass", kCopyReference, 0.0, 0.0},
    {"solid fill of the whole screen", "BM_TileFillWholeScreen", kCopyReference, 0.0, 0.0},
    {"fill of a combed area", "BM_TileFillCombedArea", kCopyReference, 0.0, 0.0},
    {"preview of a full large drawing", "BM_DrawPreviewPicture", kCopyReference, 0.0, 0.0},
    {"PCX file of a busy screen", "BM_EncodeFullScreenPcx", kCopyReference, 0.0, 0.0},
    {"printout stream, corrected, 8 strikes", "BM_CorrectedStreamEightStrikes", kCopyReference, 0.0, 0.0},
    {"page picture of a fast printout", "BM_RenderFastPrintout", kCopyReference, 0.0, 0.0},
    {"F8 corrected 8 strikes, window polling", "BM_PrintJobWindowPolling", kPrintReference, 2.0, 0.0},
    {"  the same, window polled every cell", "BM_PrintJobWindowPollingEveryCell", kPrintReference, 0.0, 0.0},
    {"undo of a paste over a whole drawing", "BM_UndoOfAFullDrawingPaste", kCopyReference, 0.0, 0.001},
    {"render-print, 8-strike page of a pattern", "BM_RenderPrintPatternPage", kPatternPngReference, 1.0, 0.0},
    {"render-print, 8-strike page of varied glyphs", "BM_RenderPrintVariedPage", kVariedPngReference, 1.0, 0.0},
    {"idle look at the work for the recovery copy", "BM_RecoveryIdleLook", kCopyReference, 0.0, 0.0},
    {"recovery copy of 8 drawings and the user set", "BM_RecoveryWriteFullCopy", kFilesReference, 0.0, 0.0},
    // Drive A with 10,000 files beside the shipped ones, each beside the same with 10.
    {"start-up, 10,000 files on drive A", "BM_StartupWithFilesOnDriveA/10000", "BM_StartupWithFilesOnDriveA/10", 0.0,
     0.015, "10 files"},
    {"start-up and five F3 loads, 10,000 files", "BM_StartupAndFiveLoadsWithFilesOnDriveA/10000",
     "BM_StartupAndFiveLoadsWithFilesOnDriveA/10", 4.0, 0.0, "10 files"},
    {"F3 load, 10,000 files on drive A", "BM_F3LoadWithFilesOnDriveA/10000", "BM_F3LoadWithFilesOnDriveA/10", 0.0, 0.003,
     "10 files"},
    {"F2 directory, 10,000 files on drive A", "BM_F2DirectoryWithFilesOnDriveA/10000", "BM_F2DirectoryWithFilesOnDriveA/10",
     0.0, 0.003, "10 files"},
    {"  the first F2 of a run, which reads the folder", "BM_FirstF2DirectoryWithFilesOnDriveA/10000",
     "BM_ReferenceReadDriveFolder/10000", 0.0, 0.003, "bare readdir"},
};

// Memory figures: a counter of a benchmark beside the bytes the work itself changed.
struct MemoryFigure {
  const char* label;
  const char* benchmark;
  const char* counter;
  double changed_bytes;  // the reference
  double target_bytes;
};

constexpr MemoryFigure kMemoryFigures[] = {
    // Each typed character changes one two-byte cell.
    {"undo history of 10,000 typed characters", "BM_HistoryOfTenThousandTypedCharacters", "history_bytes", 20000.0,
     1048576.0},
};

void PrintFigures(const FigureCollector& figures) {
  std::printf("\nFigures (fastest run) beside the references of this run\n");
  const auto copy = figures.Best(kCopyReference);
  const auto files = figures.Best(kFilesReference);
  if (copy) std::printf("  reference: copy of the 16,000-byte screen         %10s\n", Duration(*copy).c_str());
  if (files) std::printf("  reference: reading the shipped files of drive A  %10s\n", Duration(*files).c_str());
  if (const auto true_process = figures.Best(kTrueReference)) {
    std::printf("  reference: starting and ending `true`            %10s\n", Duration(*true_process).c_str());
  }
  if (const auto print = figures.Best(kPrintReference)) {
    std::printf("  reference: the same F8 job headless              %10s\n", Duration(*print).c_str());
  }
  for (const char* reference : {kPatternPngReference, kVariedPngReference}) {
    if (const auto png = figures.Best(reference)) {
      std::printf("  reference: pnmtopng of the %s page picture %9s\n",
                  reference == kPatternPngReference ? "pattern" : "varied ", Duration(*png).c_str());
    }
  }
  for (const Figure& figure : kFigures) {
    const auto time = figures.Best(figure.benchmark);
    if (!time) continue;
    const auto reference = figures.Best(figure.reference);
    std::printf("  %-46s %10s", figure.label, Duration(*time).c_str());
    if (reference && *reference > 0) {
      const double ratio = *time / *reference;
      std::printf("  = %9.1f x the %s", ratio,
                  figure.reference_label != nullptr ? figure.reference_label : ReferenceName(figure.reference));
      if (figure.target_times_reference > 0) {
        std::printf("   target <= %.0f x: %s", figure.target_times_reference,
                    ratio <= figure.target_times_reference ? "met" : "MISSED");
      }
    }
    if (figure.target_seconds > 0) {
      std::printf("   target < %s: %s", Duration(figure.target_seconds).c_str(),
                  *time < figure.target_seconds ? "met" : "MISSED");
    }
    std::printf("\n");
  }
  for (const MemoryFigure& figure : kMemoryFigures) {
    const auto bytes = figures.Counter(figure.benchmark, figure.counter);
    if (!bytes) continue;
    std::printf("  %-46s %7.1f KB  = %9.1f x the bytes changed   target < %.0f KB: %s\n", figure.label, *bytes / 1024.0,
                *bytes / figure.changed_bytes, figure.target_bytes / 1024.0, *bytes < figure.target_bytes ? "met" : "MISSED");
  }
  // File sizes: the PNG a figure's benchmark wrote beside the one its reference wrote.
  for (const Figure& figure : kFigures) {
    const auto bytes = figures.Counter(figure.benchmark, "png_bytes");
    const auto reference_bytes = figures.Counter(figure.reference, "png_bytes");
    if (!bytes || !reference_bytes || *reference_bytes <= 0) continue;
    const double ratio = *bytes / *reference_bytes;
    std::printf("  %-46s %10.0f bytes = %5.2f x pnmtopng's %.0f   target <= 1 x: %s\n", figure.label, *bytes, ratio,
                *reference_bytes, ratio <= 1.0 ? "met" : "MISSED");
  }
}

}  // namespace
}  // namespace korvidex

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  static char default_repetitions[] = "--benchmark_repetitions=3";
  const bool repetitions_given = std::any_of(args.begin() + 1, args.end(), [](const char* arg) {
    return std::strncmp(arg, "--benchmark_repetitions", 23) == 0;
  });
  if (!repetitions_given) args.push_back(default_repetitions);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  korvidex::FigureCollector figures;
  benchmark::RunSpecifiedBenchmarks(&figures);
  korvidex::PrintFigures(figures);
  benchmark::Shutdown();
  return 0;
}
