#include "platform/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "core/screen.h"
#include "platform/image_output.h"

namespace korvidex {
namespace {

constexpr int kSourceWidth = 640;
// Esc presses that bring any mode back to the character mode's command loop.
constexpr int kKeysToLeave = 4;
constexpr int kShotWidth = 1280;
constexpr int kShotHeight = 960;
constexpr int kAudioRate = 22050;

uint32_t Argb(Rgb rgb) { return 0xFF000000u | (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b; }

// The largest 4:3 rectangle centred in a w x h area.
SDL_Rect PictureRect(int w, int h) {
  int pw = w, ph = w * 3 / 4;
  if (ph > h) ph = h, pw = h * 4 / 3;
  return SDL_Rect{(w - pw) / 2, (h - ph) / 2, std::max(pw, 1), std::max(ph, 1)};
}

// For each of `out` picture pixels along one direction: the first of `in` source pixels it
// covers and the share (0..256) of the next one. Enlarged, a picture pixel lies in one source
// pixel or straddles two; made smaller, it takes the source pixel at its centre.
void MapAxis(int in, int out, std::vector<PictureSample>& samples) {
  samples.resize(static_cast<size_t>(std::max(out, 0)));
  const double step = static_cast<double>(in) / out;
  for (int o = 0; o < out; ++o) {
    PictureSample& sample = samples[static_cast<size_t>(o)];
    if (step >= 1.0) {
      sample = PictureSample{std::min(in - 1, static_cast<int>((o + 0.5) * step)), 0};
      continue;
    }
    const double end = (o + 1) * step;
    const int first = std::min(in - 1, static_cast<int>(o * step));
    const double boundary = first + 1.0;
    int share = 0;
    if (end > boundary + 1e-9 && first + 1 < in) share = static_cast<int>(std::lround((end - boundary) / step * 256));
    sample = PictureSample{first, std::clamp(share, 0, 256)};
  }
}

// Two colours mixed by the share (0..256) of the second.
uint32_t Mix(uint32_t a, uint32_t b, int share) {
  if (share == 0) return a;
  const auto keep = static_cast<uint32_t>(256 - share);
  const auto take = static_cast<uint32_t>(share);
  const uint32_t red = (((a >> 16) & 0xFF) * keep + ((b >> 16) & 0xFF) * take) >> 8;
  const uint32_t green = (((a >> 8) & 0xFF) * keep + ((b >> 8) & 0xFF) * take) >> 8;
  const uint32_t blue = ((a & 0xFF) * keep + (b & 0xFF) * take) >> 8;
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

}  // namespace

SdlHost::SdlHost(SdlHostOptions options) : options_(std::move(options)) {
  translator_.arrows_as_keypad = options_.arrows_as_keypad;
  // Ctrl+C and SIGTERM end the process as usual instead of arriving as a close request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "korvidex: cannot open a window: %s\n", SDL_GetError());
    return;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const int scale = std::clamp(options_.scale, 1, 10);
  window_ = SDL_CreateWindow("KORVIDEX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  // The program draws the picture itself into the window's surface, which SDL keeps in
  // shared memory with the X server: no renderer, so no graphics driver is loaded (it would
  // keep tens of megabytes and a pool of threads). SDL_FRAMEBUFFER_ACCELERATION set in the
  // environment still chooses otherwise.
  if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
    std::fprintf(stderr, "korvidex: cannot open a window: %s\n", SDL_GetError());
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    return;
  }
  source_.assign(static_cast<size_t>(kSourceWidth) * kScreenHeight, 0xFF000000u);
  SDL_SetWindowMinimumSize(window_, 320, 240);
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0) {
    refresh_ms_ = static_cast<uint64_t>(std::max(1, 1000 / mode.refresh_rate));
  }
  if (options_.fullscreen) HandleWindowKey(WindowKey::ToggleFullscreen);
  UpdateTitle();
  SDL_StartTextInput();

  // A square wave at 880 Hz with short ramps at both ends, so that it does not click.
  const int ramp = 200;
  const int count = static_cast<int>(beep_samples_.size());
  for (int i = 0; i < count; ++i) {
    const int level = std::min({ramp, i, count - 1 - i});
    const int sign = (i * 880 * 2 / kAudioRate) % 2 == 0 ? 1 : -1;
    beep_samples_[i] = static_cast<int16_t>(sign * 4000 * level / ramp);
  }
}

SdlHost::~SdlHost() {
  if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
  if (canvas_ != nullptr) SDL_FreeSurface(canvas_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlHost::Ready() const { return window_ != nullptr; }

bool SdlHost::DisplayAvailable() {
  // Without a display server SDL could fall back to drivers that take over the console.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("SDL_VIDEODRIVER") == nullptr) {
    return false;
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const bool available = SDL_GetNumVideoDisplays() > 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return available;
}

uint64_t SdlHost::NowMs() const { return SDL_GetTicks64(); }

void SdlHost::PumpInput(Keyboard& keyboard) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_KEYDOWN:
        HandleWindowKey(translator_.KeyDown(event.key.keysym.sym, event.key.keysym.scancode, event.key.keysym.mod,
                                            keyboard));
        break;
      case SDL_TEXTINPUT:
        translator_.TextInput(event.text.text, keyboard);
        break;
      case SDL_QUIT:
        // The first request asks the program to end itself: Esc, as often as it takes to
        // leave the deepest mode (a drag in the edit mode, the edit mode, the bitmap mode),
        // then F10, which opens the exit questions in the character mode. Only a second
        // request ends the run without them. A request that finds no room in the key buffer
        // is not counted, so no close ever skips the questions unseen.
        if (close_requests_ > 0) {
          ++close_requests_;
        } else if (keyboard.FreeSlots() >= kKeysToLeave + 1) {
          for (int i = 0; i < kKeysToLeave; ++i) keyboard.Push(KeyText::Character(key::kEsc), keyboard.LockState());
          keyboard.Push(KeyText::Extended(key::kF10), keyboard.LockState());
          ++close_requests_;
        }
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          DrawWhole();
        }
        break;
      default:
        break;
    }
  }
  if (close_requests_ >= 2) throw RunEnded{};
}

void SdlHost::HandleWindowKey(WindowKey key) {
  switch (key) {
    case WindowKey::None:
      return;
    case WindowKey::ToggleFullscreen:
      if (window_ == nullptr) return;
      if (SDL_SetWindowFullscreen(window_, fullscreen_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
        fullscreen_ = !fullscreen_;
      }
      DrawWhole();
      return;
    case WindowKey::ToggleArrowKeypad:
      translator_.arrows_as_keypad = !translator_.arrows_as_keypad;
      UpdateTitle();
      return;
    case WindowKey::Screenshot: {
      if (screen_ == nullptr) return;
      char stamp[32];
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      std::strftime(stamp, sizeof stamp, "korvidex-%Y%m%d-%H%M%S", &local);
      namespace fs = std::filesystem;
      fs::path path = fs::path(options_.screenshot_dir) / (std::string(stamp) + ".png");
      std::error_code ignored;
      for (int n = 2; fs::exists(path, ignored) && n < 100; ++n) {
        path = fs::path(options_.screenshot_dir) / (std::string(stamp) + "-" + std::to_string(n) + ".png");
      }
      WriteScreenshotPng(path.string());
      return;
    }
  }
}

void SdlHost::ShowStatus(const std::string& status) {
  if (status == status_) return;
  status_ = status;
  UpdateTitle();
}

void SdlHost::UpdateTitle() {
  if (window_ == nullptr) return;
  std::string title = "KORVIDEX";
  if (!status_.empty()) title += " - " + status_;
  if (translator_.arrows_as_keypad) title += " - Shift+arrows act as the keypad";
  SDL_SetWindowTitle(window_, title.c_str());
}

void SdlHost::WriteScreenshotPng(const std::string& path) {
  // Each emulated row becomes 4 or 5 picture rows, so that the picture has the 4:3 shape
  // the screen has on a monitor.
  std::vector<unsigned char> rgb(static_cast<size_t>(kShotWidth) * kShotHeight * 3);
  const Screen& screen = *screen_;
  const int width = screen.Width();
  std::array<Rgb, 4> colours{};
  for (int a = 0; a < 4; ++a) colours[a] = DisplayColour(screen.PaletteColour(a));
  size_t at = 0;
  for (int y = 0; y < kShotHeight; ++y) {
    const int sy = y * kScreenHeight / kShotHeight;
    for (int x = 0; x < kShotWidth; ++x) {
      const Rgb c = colours[screen.Pixel(x * width / kShotWidth, sy) & 3];
      rgb[at++] = c.r;
      rgb[at++] = c.g;
      rgb[at++] = c.b;
    }
  }
  std::string error;
  if (!WriteCompactPng(path, kShotWidth, kShotHeight, rgb.data(), error)) {
    std::fprintf(stderr, "korvidex: screenshot not written: %s\n", error.c_str());
    Beep();
  }
}

void SdlHost::RequestScreenshot(const std::string& path) {
  if (screen_ == nullptr) return;
  std::string error;
  if (!WriteScreenshot(*screen_, path, error)) std::fprintf(stderr, "korvidex: %s\n", error.c_str());
}

bool SdlHost::UpdateSource(const Screen& screen) {
  bool same_look = shown_any_ && screen.Mode() == shown_mode_;
  for (int a = 0; a < 4; ++a) same_look = same_look && screen.PaletteColour(a) == shown_palette_[a];
  const auto& video = screen.Video();
  bool any = false;
  for (int y = 0; y < kScreenHeight; ++y) {
    const auto row = video.begin() + static_cast<ptrdiff_t>(y) * kBytesPerRow;
    const auto shown = shown_video_.begin() + static_cast<ptrdiff_t>(y) * kBytesPerRow;
    dirty_rows_[static_cast<size_t>(y)] = !(same_look && std::equal(row, row + kBytesPerRow, shown));
    any = any || dirty_rows_[static_cast<size_t>(y)];
  }
  if (!any) return false;

  shown_mode_ = screen.Mode();
  for (int a = 0; a < 4; ++a) shown_palette_[a] = screen.PaletteColour(a);
  std::array<uint32_t, 4> colours{};
  for (int a = 0; a < 4; ++a) colours[a] = Argb(DisplayColour(screen.PaletteColour(a)));
  const bool wide = screen.Mode() == ScreenMode::Graphics640;
  for (int y = 0; y < kScreenHeight; ++y) {
    if (!dirty_rows_[static_cast<size_t>(y)]) continue;
    const uint8_t* row = video.data() + y * kBytesPerRow;
    uint32_t* out = &source_[static_cast<size_t>(y) * kSourceWidth];
    for (int b = 0; b < kBytesPerRow; ++b) {
      const unsigned byte = row[b];
      if (wide) {
        for (int i = 0; i < 8; ++i) *out++ = colours[(byte >> (7 - i)) & 1];
      } else {
        for (int i = 0; i < 4; ++i) {
          const uint32_t colour = colours[(byte >> (6 - 2 * i)) & 3];
          *out++ = colour;
          *out++ = colour;
        }
      }
    }
  }
  shown_video_ = video;
  return true;
}

void SdlHost::MapPicture(int width, int height) {
  if (canvas_ != nullptr) SDL_FreeSurface(canvas_);
  canvas_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  const SDL_Rect picture = PictureRect(width, height);
  picture_x_ = picture.x;
  picture_y_ = picture.y;
  MapAxis(kSourceWidth, picture.w, column_samples_);
  MapAxis(kScreenHeight, picture.h, row_samples_);
}

void SdlHost::Draw(bool whole) {
  if (window_ == nullptr || !shown_any_) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  if (canvas_ == nullptr || canvas_->w != surface->w || canvas_->h != surface->h) {
    MapPicture(surface->w, surface->h);
    whole = true;
  }
  if (canvas_ == nullptr) return;
  if (whole) SDL_FillRect(canvas_, nullptr, 0xFF000000u);
  // Only the picture rows that show a changed source row are drawn again, and only they are
  // sent to the display, as bands of neighbouring rows.
  std::vector<SDL_Rect>& bands = changed_bands_;
  bands.clear();
  SDL_LockSurface(canvas_);
  for (size_t r = 0; r < row_samples_.size(); ++r) {
    const PictureSample& row = row_samples_[r];
    const bool uses_next = row.next_share > 0;
    if (!whole && !dirty_rows_[static_cast<size_t>(row.first)] &&
        !(uses_next && dirty_rows_[static_cast<size_t>(row.first + 1)])) {
      continue;
    }
    const uint32_t* upper = &source_[static_cast<size_t>(row.first) * kSourceWidth];
    const uint32_t* lower = uses_next ? upper + kSourceWidth : upper;
    for (int x = 0; x < kSourceWidth; ++x) mixed_row_[static_cast<size_t>(x)] = Mix(upper[x], lower[x], row.next_share);
    const int y = picture_y_ + static_cast<int>(r);
    auto* out = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(canvas_->pixels) + y * canvas_->pitch) + picture_x_;
    for (const PictureSample& column : column_samples_) {
      const auto at = static_cast<size_t>(column.first);
      *out++ = Mix(mixed_row_[at], mixed_row_[std::min<size_t>(at + 1, kSourceWidth - 1)], column.next_share);
    }
    if (!bands.empty() && bands.back().y + bands.back().h == y) {
      ++bands.back().h;
    } else {
      bands.push_back(SDL_Rect{0, y, canvas_->w, 1});
    }
  }
  SDL_UnlockSurface(canvas_);
  if (whole) bands.assign(1, SDL_Rect{0, 0, canvas_->w, canvas_->h});
  if (bands.empty()) return;
  for (SDL_Rect& band : bands) SDL_BlitSurface(canvas_, &band, surface, &band);
  SDL_UpdateWindowSurfaceRects(window_, bands.data(), static_cast<int>(bands.size()));
  last_draw_ms_ = NowMs();
}

void SdlHost::Present(const Screen& screen) {
  screen_ = &screen;
  if (screen.Generation() != shown_generation_ || !shown_any_) redraw_pending_ = true;
  if (!redraw_pending_ || NowMs() - last_draw_ms_ < refresh_ms_) return;
  shown_generation_ = screen.Generation();
  redraw_pending_ = false;
  const bool first_frame = !shown_any_;
  // A screen redrawn unchanged (the blink puts the same cell again and again) shows nothing.
  if (!UpdateSource(screen)) return;
  shown_any_ = true;
  Draw(first_frame);
}

void SdlHost::Idle(double timeout_s) {
  if (close_requests_ >= 2) throw RunEnded{};
  if (audio_playing_ && SDL_GetQueuedAudioSize(audio_device_) == 0) {
    SDL_PauseAudioDevice(audio_device_, 1);
    audio_playing_ = false;
  }
  double wait_s = std::max(0.0, timeout_s);
  if (redraw_pending_) {
    // A change held back by the refresh limit is shown as soon as the limit allows.
    const double due_s = static_cast<double>(last_draw_ms_ + refresh_ms_) / 1000.0 - static_cast<double>(NowMs()) / 1000.0;
    wait_s = std::min(wait_s, std::max(0.0, due_s));
  }
  // A sounding beep is looked at again when it should have ended, to release the device.
  if (audio_playing_) wait_s = std::min(wait_s, 0.2);
  const int wait_ms = static_cast<int>(std::ceil(wait_s * 1000.0));
  SDL_WaitEventTimeout(nullptr, wait_ms);
  if (redraw_pending_ && screen_ != nullptr) Present(*screen_);
}

void SdlHost::Pace(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  if (redraw_pending_ && screen_ != nullptr) Present(*screen_);
}

double SdlHost::SecondsSinceMidnight() {
  using std::chrono::system_clock;
  const auto now = system_clock::now();
  const std::time_t whole = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&whole, &local);
  const double fraction =
      std::clamp(std::chrono::duration<double>(now - system_clock::from_time_t(whole)).count(), 0.0, 0.999999);
  // A leap second is folded into the second before it, so the clock never reaches 86400.
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + std::min(local.tm_sec, 59) + fraction;
}

void SdlHost::OpenAudio() {
  if (audio_device_ != 0 || audio_failed_) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    audio_failed_ = true;
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (audio_device_ == 0) audio_failed_ = true;
}

void SdlHost::Beep() {
  // Opened at the first beep, so a program that never beeps keeps no sound device busy.
  OpenAudio();
  if (audio_device_ == 0) return;
  if (SDL_GetQueuedAudioSize(audio_device_) > 0) return;  // still sounding
  SDL_QueueAudio(audio_device_, beep_samples_.data(), static_cast<uint32_t>(beep_samples_.size() * sizeof(int16_t)));
  SDL_PauseAudioDevice(audio_device_, 0);
  audio_playing_ = true;
}

}  // namespace korvidex
