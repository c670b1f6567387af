#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>

#include "editor/editor.h"
#include "editor/editor_screen.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "print/print_drawing.h"

namespace korvidex {
namespace {

// A headless host whose every look at the input costs what a window's does: a poll and a
// failed read on a socket, as a display connection is read when no event waits. The keys
// still come from the script.
class WindowLikeHost : public HeadlessHost {
 public:
  explicit WindowLikeHost(double busy_interval_s) : busy_interval_s_(busy_interval_s) {
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sockets_.data());
  }
  ~WindowLikeHost() override {
    ::close(sockets_[0]);
    ::close(sockets_[1]);
  }
  void PumpInput(Keyboard& keyboard) override {
    pollfd ready{sockets_[0], POLLIN, 0};
    ::poll(&ready, 1, 0);
    std::array<char, 64> event{};
    benchmark::DoNotOptimize(::recv(sockets_[0], event.data(), event.size(), MSG_DONTWAIT));
    HeadlessHost::PumpInput(keyboard);
  }
  double BusyInputIntervalS() const override { return busy_interval_s_; }

 private:
  double busy_interval_s_;
  std::array<int, 2> sockets_{};
};

// F8 on a full large drawing, corrected with 8 strikes (the longest printout), into
// /dev/null, on the given host.
template <typename HostType>
void PrintLongestJob(benchmark::State& state, HostType& host) {
  Machine machine(host);
  auto editor = std::make_unique<Editor>(machine);
  editor->main_glyphs.LoadSet([](std::span<uint16_t, kSetWords> set) { std::fill(set.begin(), set.end(), 0x5A3C); });
  editor->document.LoadUserGlyphSet([](std::span<uint16_t, kSetWords> set) { std::fill(set.begin(), set.end(), 0xC3A5); });
  for (int row = 0; row < kDrawingRows; ++row) {
    for (int column = 0; column < kDrawingColumns; ++column) {
      editor->document.SetCell(0, row, column, static_cast<GlyphCode>(33 + (row * 7 + column * 13) % 8150));
    }
  }
  machine.printer.Map("LPT1", PrinterTarget{PrinterTarget::Kind::File, "/dev/null"});
  RedrawEditorScreen(*editor);
  for (auto _ : state) {
    host.AddScript("c Enter 8 Enter n Enter");
    benchmark::DoNotOptimize(PrintDrawing(*editor));
  }
}

void BM_PrintJobHeadless(benchmark::State& state) {
  HeadlessHost host;
  PrintLongestJob(state, host);
}
BENCHMARK(BM_PrintJobHeadless)->Unit(benchmark::kMillisecond);

// The window's polling path: input looked at every few milliseconds by the clock.
void BM_PrintJobWindowPolling(benchmark::State& state) {
  WindowLikeHost host(kWindowBusyInputIntervalS);
  PrintLongestJob(state, host);
}
BENCHMARK(BM_PrintJobWindowPolling)->Unit(benchmark::kMillisecond);

// The same window input looked at on every keyboard read, as printing once did.
void BM_PrintJobWindowPollingEveryCell(benchmark::State& state) {
  WindowLikeHost host(0.0);
  PrintLongestJob(state, host);
}
BENCHMARK(BM_PrintJobWindowPollingEveryCell)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvidex
