// A printer that is slow but keeps going, for the printer tests: reads its standard input at
// RATE bytes a second in small steady steps until the input ends, and writes what it read
// to OUT. Before it reads, it writes its process group into PID-FILE when one is given, so
// that a test can see that it started and that it is gone.
//
//   korvidex_slow_reader RATE OUT [PID-FILE]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: korvidex_slow_reader RATE OUT [PID-FILE]\n");
    return 2;
  }
  const long rate = std::strtol(argv[1], nullptr, 10);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (rate <= 0 || out == nullptr) return 2;
  if (argc > 3) {
    std::FILE* pid = std::fopen(argv[3], "w");
    if (pid == nullptr) return 2;
    std::fprintf(pid, "%ld\n", static_cast<long>(::getpgrp()));
    std::fclose(pid);
  }
  // Fifty steps a second, each taking its share of the rate.
  constexpr int kStepsPerSecond = 50;
  const auto step = std::chrono::microseconds(1000000 / kStepsPerSecond);
  std::vector<char> chunk(static_cast<size_t>(std::max(1L, rate / kStepsPerSecond)));
  auto next = std::chrono::steady_clock::now();
  for (;;) {
    size_t got = 0;
    while (got < chunk.size()) {
      const ssize_t read = ::read(STDIN_FILENO, chunk.data() + got, chunk.size() - got);
      if (read <= 0) break;
      got += static_cast<size_t>(read);
    }
    if (got == 0) break;
    std::fwrite(chunk.data(), 1, got, out);
    std::fflush(out);
    if (got < chunk.size()) break;
    next += step;
    std::this_thread::sleep_until(next);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
