// The editor screen's hot paths: the full redraw, and one pass of the blink poll that runs
// while the command loop waits for a key.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "bench/busy_editor.h"
#include "editor/editor.h"
#include "editor/editor_screen.h"

namespace {

// Counts every allocation of the program, so that a benchmark can report how many one pass
// makes.
std::atomic<long> allocations{0};

// Kept out of line so that the compiler does not pair the replaced operators with malloc
// and free itself.
[[gnu::noinline]] void Release(void* memory) noexcept { std::free(memory); }

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* memory) noexcept { Release(memory); }
void operator delete[](void* memory) noexcept { Release(memory); }
void operator delete(void* memory, std::size_t) noexcept { Release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Release(memory); }

namespace korvidex {
namespace {

// Every glyph drawn and every window cell holding a glyph, so that no cell takes the blank
// shortcut.
auto MakeBenchEditor() {
  return BusyEditor([](int code, int row) { return static_cast<uint16_t>(code * 31 + row * 7 + 1); },
                    [](int row, int column) { return static_cast<GlyphCode>(128 + (row * 7 + column) % 4000); });
}

void BM_RedrawEditorScreen(benchmark::State& state) {
  auto bench = MakeBenchEditor();
  for (auto _ : state) {
    benchmark::DoNotOptimize(RedrawEditorScreen(*bench.editor));
    benchmark::DoNotOptimize(bench.machine.screen.Video().data());
  }
}
BENCHMARK(BM_RedrawEditorScreen)->Unit(benchmark::kMicrosecond);

// One poll pass as the command loop makes it: read a key (none), blink.
void BM_BlinkPollPass(benchmark::State& state) {
  auto bench = MakeBenchEditor();
  Editor& editor = *bench.editor;
  double now = 43200.0;
  const Cell cursor{18, 11};
  const long allocations_before = allocations.load();
  for (auto _ : state) {
    now += 0.01;  // walks through both phases and the cycle resets
    bench.host.SetClock(now);
    benchmark::DoNotOptimize(bench.machine.ReadKey());
    BlinkStep(editor, cursor, 200, editor.palette_cursor.SelectedCode());
  }
  state.counters["allocations_per_pass"] = benchmark::Counter(
      static_cast<double>(allocations.load() - allocations_before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BlinkPollPass);

}  // namespace
}  // namespace korvidex
