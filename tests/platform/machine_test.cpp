#include "platform/machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/keyboard.h"
#include "platform/headless_host.h"

namespace korvidex {
namespace {

// A scripted host that counts how often its input is looked at and asks, as a window does,
// to be looked at no more often than every few milliseconds while the program is busy.
class CountingHost : public HeadlessHost {
 public:
  explicit CountingHost(double interval_s) : interval_s_(interval_s) {}
  void PumpInput(Keyboard& keyboard) override {
    ++pumps;
    HeadlessHost::PumpInput(keyboard);
  }
  double BusyInputIntervalS() const override { return interval_s_; }
  int pumps = 0;

 private:
  double interval_s_;
};

TEST(MachineBusyReads, AWindowIsLookedAtEveryFewMillisecondsAndAScriptAtEveryRead) {
  CountingHost window(kWindowBusyInputIntervalS);
  Machine window_machine(window);
  window.AddScript("a Esc");
  int esc_reads = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int read = 0; read < 100000; ++read) {
    if (window_machine.ReadKeyWhileBusy().Is(key::kEsc)) ++esc_reads;
  }
  const double took_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LE(window.pumps, 1 + static_cast<int>(took_s / kWindowBusyInputIntervalS));
  // The keys still arrive in order while the work goes on, each read once.
  while (window.pumps < 3) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    if (window_machine.ReadKeyWhileBusy().Is(key::kEsc)) ++esc_reads;
    for (int read = 0; read < 16; ++read) {
      if (window_machine.ReadKeyWhileBusy().Is(key::kEsc)) ++esc_reads;
    }
  }
  EXPECT_EQ(esc_reads, 1);

  CountingHost script(0.0);
  Machine script_machine(script);
  script.AddScript("a b");
  EXPECT_EQ(script_machine.ReadKeyWhileBusy().Char(), 'a');
  EXPECT_EQ(script_machine.ReadKeyWhileBusy().Char(), 'b');
  EXPECT_TRUE(script_machine.ReadKeyWhileBusy().Empty());
  EXPECT_EQ(script.pumps, 3);
}

}  // namespace
}  // namespace korvidex
