// korvidex_frame_latency WINDOW COUNT: how long a key takes to show in the program's window.
//
// On the X display of $DISPLAY it waits for the window's picture to change by itself (the
// cursor blinks every quarter second), then sends a key as a real X key event (Right and Left
// in turn, so that the cursor moves and comes back) and reads the window's picture until it
// differs: the time from the key to the first changed picture is one sample. After a blink
// the next one is a quarter second away, so a change sooner than that is the key's frame.
//
// Keys go at two moments: 50 ms after a blink, when the window may show a frame at once, and
// right after one, when the window shows at most one frame per display refresh and holds the
// key's frame back until that refresh has passed. Prints every sample, then the median and
// the worst of each, in milliseconds.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Only a change sooner than this after the key counts as its frame; the blink comes later.
constexpr double kBlinkHalfPeriodMs = 200.0;
constexpr double kGiveUpMs = 2000.0;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class WindowPicture {
 public:
  WindowPicture(Display* display, Window window) : display_(display), window_(window) {}

  // The window's pixels now; false when the window cannot be read.
  bool Read(std::vector<char>& pixels) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window_, &attributes) == 0) return false;
    XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    const size_t size = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
    pixels.assign(image->data, image->data + size);
    XDestroyImage(image);
    return true;
  }

  // Reads until the picture differs from `before`; the time taken in ms, or a negative
  // value when nothing changed within `limit_ms`.
  double WaitForChange(const std::vector<char>& before, double limit_ms, std::vector<char>& after) {
    const Clock::time_point start = Clock::now();
    while (MsSince(start) < limit_ms) {
      if (!Read(after)) return -1.0;
      if (after != before) return MsSince(start);
    }
    return -1.0;
  }

 private:
  Display* display_;
  Window window_;
};

void SendKey(Display* display, KeySym symbol) {
  const KeyCode code = XKeysymToKeycode(display, symbol);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: korvidex_frame_latency WINDOW-ID COUNT\n");
    return 1;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const int count = std::max(1, std::atoi(argv[2]));
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "korvidex_frame_latency: no X display\n");
    return 1;
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "korvidex_frame_latency: the X server has no XTest\n");
    return 1;
  }
  WindowPicture picture(display, window);
  std::vector<char> now, next;
  if (!picture.Read(now)) {
    std::fprintf(stderr, "korvidex_frame_latency: cannot read window %s\n", argv[1]);
    return 1;
  }
  struct Moment {
    const char* name;
    std::chrono::milliseconds delay;
    std::vector<double> samples;
    int missed = 0;
  };
  Moment moments[] = {{"a quiet moment", std::chrono::milliseconds(50), {}, 0},
                      {"right after a frame", std::chrono::milliseconds(0), {}, 0}};
  for (int i = 0; i < 2 * count; ++i) {
    Moment& moment = moments[i % 2];
    // A blink has just been shown: the window stays as it is for a quarter second.
    if (picture.WaitForChange(now, kGiveUpMs, next) < 0) {
      std::fprintf(stderr, "korvidex_frame_latency: the window does not blink\n");
      return 1;
    }
    now.swap(next);
    std::this_thread::sleep_for(moment.delay);
    SendKey(display, (i / 2) % 2 == 0 ? XK_Right : XK_Left);
    const double latency_ms = picture.WaitForChange(now, kGiveUpMs, next);
    now.swap(next);
    if (latency_ms < 0 || latency_ms >= kBlinkHalfPeriodMs) {
      ++moment.missed;
      continue;
    }
    moment.samples.push_back(latency_ms);
    std::printf("key %2d at %s: %.2f ms\n", i + 1, moment.name, latency_ms);
  }
  XCloseDisplay(display);
  for (Moment& moment : moments) {
    std::vector<double>& samples = moment.samples;
    if (samples.empty()) {
      std::printf("key at %s: no key showed within %.0f ms\n", moment.name, kBlinkHalfPeriodMs);
      continue;
    }
    std::sort(samples.begin(), samples.end());
    std::printf("key at %s to changed picture: median %.2f ms, worst %.2f ms over %zu keys", moment.name,
                samples[samples.size() / 2], samples.back(), samples.size());
    if (moment.missed > 0) std::printf(" (%d showed no change within %.0f ms)", moment.missed, kBlinkHalfPeriodMs);
    std::printf("\n");
  }
  return 0;
}
