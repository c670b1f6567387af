#include "app/ending_signals.h"

#include <csignal>
#include <initializer_list>

#if defined(__unix__) || defined(__APPLE__)
#include <signal.h>
#endif

namespace korvidex {
namespace {

// Written by the signal handler, read by the idle loop; the only global the program has for
// it, since a handler can reach nothing else.
volatile std::sig_atomic_t ending_signal = 0;

extern "C" void NoteEndingSignal(int number) { ending_signal = number; }

}  // namespace

void InstallEndingSignals() {
#if defined(__unix__) || defined(__APPLE__)
  struct sigaction action{};
  action.sa_handler = NoteEndingSignal;
  sigemptyset(&action.sa_mask);
  for (const int number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(number, &action, nullptr);
#else
  std::signal(SIGTERM, NoteEndingSignal);
  std::signal(SIGINT, NoteEndingSignal);
#endif
}

void IgnoreFileSizeSignal() {
#if defined(__unix__) || defined(__APPLE__)
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
#endif
}

int EndingSignal() { return ending_signal; }

}  // namespace korvidex
