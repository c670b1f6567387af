#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "core/screen.h"
#include "platform/image_output.h"
#include "platform/sdl/first_window.h"
#include "platform/sdl/x11_resources.h"

namespace korvidex {
namespace {

constexpr int kShotWidth = 1280;
constexpr int kShotHeight = 960;
constexpr int kAudioRate = 22050;

// The shortest time between two frames that no key asked for: one refresh of the display.
uint64_t FrameGapUs(int refresh_hz) { return static_cast<uint64_t>(1000000 / std::max(refresh_hz, 1)); }

// ALSA's own messages, which it prints to standard error when it finds no sound card: the
// beep is then silent, and that is all the user needs to know.
void DropAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                     const char* /*format*/, ...) {}

// SDL's video drivers that show no window: its fallbacks when no display answers.
bool ShowsNothing(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// The drivers for the displays the environment names, X first as SDL itself prefers; none
// other is tried (a Wayland client without its runtime folder prints to standard error).
// SDL_VIDEODRIVER set by the user still chooses.
void ChooseVideoDrivers() {
  if (std::getenv("SDL_VIDEODRIVER") != nullptr) return;
  std::string drivers;
  if (std::getenv("DISPLAY") != nullptr) drivers = "x11";
  if (std::getenv("WAYLAND_DISPLAY") != nullptr) drivers += drivers.empty() ? "wayland" : ",wayland";
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

std::string NoDisplayAnswers() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string where;
  if (display != nullptr) where = std::string(" at DISPLAY=") + display;
  if (wayland != nullptr) where += std::string(where.empty() ? " at" : " or") + " WAYLAND_DISPLAY=" + wayland;
  return "no display server answers" + where;
}

}  // namespace

SdlHost::SdlHost(SdlHostOptions options) : options_(std::move(options)) {
  translator_.arrows_as_keypad = options_.arrows_as_keypad;
  // Ctrl+C and SIGTERM end the process as usual instead of arriving as a close request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  ChooseVideoDrivers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    open_error_ = NoDisplayAnswers() + " (" + SDL_GetError() + ")";
    return;
  }
  // Where no display answers, SDL falls back to drivers that show nothing; a window there
  // would be invisible and never closed.
  if (ShowsNothing(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    open_error_ = NoDisplayAnswers();
    return;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Made hidden, so that it is shown once at the size and place that fit the desktop.
  window_ = SDL_CreateWindow("KORVIDEX", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 320, 240,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window_ != nullptr) PlaceWindow();
  // The program draws the picture itself into the window's surface, which SDL keeps in
  // shared memory with the X server: no renderer, so no graphics driver is loaded (it would
  // keep tens of megabytes and a pool of threads). SDL_FRAMEBUFFER_ACCELERATION set in the
  // environment still chooses otherwise.
  // On a local X server the picture goes through an image of its own size instead, and the
  // server paints the bars: the window surface, of the whole window's size, is never made.
  use_x11_picture_ = window_ != nullptr && x11_picture_.Open(window_);
  if (window_ == nullptr || (!use_x11_picture_ && SDL_GetWindowSurface(window_) == nullptr)) {
    open_error_ = SDL_GetError();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    return;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0) {
    frame_gap_us_ = FrameGapUs(mode.refresh_rate);
  }
  x11_watch_.Watch(window_);
  SDL_ShowWindow(window_);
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
  // A display that is gone takes the window with it; the X library must not be called again.
  if (X11Watch::Lost()) return;
  x11_picture_.Close();
  if (canvas_ != nullptr) SDL_FreeSurface(canvas_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlHost::Ready() const { return window_ != nullptr; }

void SdlHost::PlaceWindow() {
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    SDL_GetDisplayBounds(display, &usable);
  }
  // On X the window is sized in the display's pixels and follows the desktop's scale itself;
  // a Wayland compositor scales a window of the desktop's points on its own.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool x11 = driver != nullptr && std::strcmp(driver, "x11") == 0;
  const int desktop_scale = x11 ? DesktopScale(std::getenv("GDK_SCALE"), XftDpiOf(window_)) : 1;
  const FirstWindow first =
      PlaceFirstWindow(DesktopRect{usable.x, usable.y, usable.w, usable.h}, options_.scale, desktop_scale);
  SDL_SetWindowSize(window_, first.rect.width, first.rect.height);
  SDL_SetWindowPosition(window_, first.rect.x, first.rect.y);
}

bool SdlHost::DisplaySet() {
  // Without a display server SDL could fall back to drivers that take over the console.
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
         std::getenv("SDL_VIDEODRIVER") != nullptr;
}

uint64_t SdlHost::NowUs() const {
  using std::chrono::steady_clock;
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(steady_clock::now().time_since_epoch()).count());
}

void SdlHost::PumpInput(Keyboard& keyboard) {
  SDL_Event event;
  // A pointer report ends the pump: what came after it waits until the program took it.
  while (!pointer_ && !X11Watch::Lost() && SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_MOUSEMOTION:
        SDL_ShowCursor(SDL_ENABLE);
        break;
      case SDL_MOUSEBUTTONDOWN:
        SDL_ShowCursor(SDL_ENABLE);
        if (event.button.button == SDL_BUTTON_LEFT) pointer_ = ClickAt(event.button.x, event.button.y);
        break;
      case SDL_MOUSEWHEEL: {
        const int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (steps != 0) pointer_ = PointerEvent{steps > 0 ? PointerAction::WheelUp : PointerAction::WheelDown, 0, 0};
        break;
      }
      case SDL_KEYDOWN:
        SDL_ShowCursor(SDL_DISABLE);
        key_since_frame_ = true;
        HandleWindowKey(SdlKeyDown(translator_, event.key.keysym.sym, event.key.keysym.scancode, event.key.keysym.mod,
                                   keyboard));
        break;
      case SDL_TEXTINPUT:
        translator_.TextInput(event.text.text, keyboard);
        break;
      case SDL_QUIT:
        // What a close means is the program's decision.
        ReportCloseRequest();
        break;
      case SDL_SYSWMEVENT:
        x11_watch_.TakeEvent(*event.syswm.msg);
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
  if (X11Watch::Lost()) ReportDisplayLost();
  // With NumLock on the keypad types digits instead of moving: the title says so.
  const bool num_lock = (keyboard.LockState() & shift::kNumLock) != 0;
  if (num_lock != num_lock_) {
    num_lock_ = num_lock;
    UpdateTitle();
  }
}

std::optional<PointerEvent> SdlHost::TakePointer() { return std::exchange(pointer_, std::nullopt); }

std::optional<PointerEvent> SdlHost::ClickAt(int window_x, int window_y) const {
  if (window_ == nullptr || screen_ == nullptr || drawn_width_ <= 0 || drawn_height_ <= 0) return std::nullopt;
  const PictureRect& picture = scaler_.picture();
  if (picture.width <= 0 || picture.height <= 0) return std::nullopt;
  // Mouse places come in window points, the picture is laid out in surface pixels.
  int points_w = 0, points_h = 0;
  SDL_GetWindowSize(window_, &points_w, &points_h);
  if (points_w <= 0 || points_h <= 0) return std::nullopt;
  return ClickOnPicture(int64_t{window_x} * drawn_width_ / points_w, int64_t{window_y} * drawn_height_ / points_h,
                        picture, screen_->Width());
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
    case WindowKey::ExportDrawing:
      ReportExportRequest();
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
      written_file_ = WrittenFile{path.string(), WriteScreenshotPng(path.string())};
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
  if (window_ == nullptr || X11Watch::Lost()) return;
  std::string title = "KORVIDEX";
  if (!status_.empty()) title += " - " + status_;
  if (translator_.arrows_as_keypad) title += " - Shift+arrows act as the keypad";
  if (num_lock_) title += " - NumLock is on: the keypad types digits";
  SDL_SetWindowTitle(window_, title.c_str());
}

std::optional<WrittenFile> SdlHost::TakeWrittenFile() { return std::exchange(written_file_, std::nullopt); }

bool SdlHost::WriteScreenshotPng(const std::string& path) {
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
    return false;
  }
  return true;
}

void SdlHost::RequestScreenshot(const std::string& path) {
  if (screen_ == nullptr) return;
  std::string error;
  if (!WriteScreenshot(*screen_, path, error)) std::fprintf(stderr, "korvidex: %s\n", error.c_str());
}

bool SdlHost::DrawX11Picture(DrawExtent extent) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width <= 0 || height <= 0) return true;
  if (width != drawn_width_ || height != drawn_height_) {
    scaler_.Resize(width, height);
    drawn_width_ = width;
    drawn_height_ = height;
    extent = DrawExtent::Whole;
  }
  const PictureRect& picture = scaler_.picture();
  int pitch = 0;
  uint32_t* pixels = x11_picture_.Pixels(picture.width, picture.height, pitch);
  if (pixels == nullptr) return false;
  const std::vector<PictureRect>& drawn = scaler_.DrawPicture(pixels, pitch, extent);
  if (drawn.empty()) return true;
  x11_picture_.Show(width, height, picture, drawn, extent == DrawExtent::Whole);
  last_draw_us_ = NowUs();
  key_since_frame_ = false;
  return true;
}

void SdlHost::Draw(DrawExtent extent) {
  if (window_ == nullptr || !shown_any_ || X11Watch::Lost()) return;
  if (use_x11_picture_) {
    if (DrawX11Picture(extent)) return;
    // No image could be made or shared: the window surface shows the picture from now on.
    use_x11_picture_ = false;
    drawn_width_ = drawn_height_ = 0;
    extent = DrawExtent::Whole;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  // The picture is drawn straight into the window's surface when it holds 32-bit pixels
  // in the scaler's layout (X gives 0x00RRGGBB): no second window-sized buffer, which at
  // 3840 x 2160 would be 33 MB. Any other layout goes through a canvas of that layout.
  const bool direct =
      surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  SDL_Surface* target = surface;
  if (!direct) {
    if (canvas_ == nullptr || canvas_->w != surface->w || canvas_->h != surface->h) {
      if (canvas_ != nullptr) SDL_FreeSurface(canvas_);
      canvas_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
      if (canvas_ == nullptr) return;
    }
    target = canvas_;
  } else if (canvas_ != nullptr) {
    SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
  }
  // A new surface (the first, or one made for a new window size) holds nothing yet.
  if (surface != drawn_surface_ || surface->w != drawn_width_ || surface->h != drawn_height_) {
    scaler_.Resize(surface->w, surface->h);
    drawn_surface_ = surface;
    drawn_width_ = surface->w;
    drawn_height_ = surface->h;
    extent = DrawExtent::Whole;
  }
  // Only the picture pixels that show changed source pixels are drawn again, and only they
  // are sent to the display, as one rectangle for each run of neighbouring rows.
  SDL_LockSurface(target);
  const std::vector<PictureRect>& drawn =
      scaler_.Draw(static_cast<uint32_t*>(target->pixels), target->pitch, extent);
  SDL_UnlockSurface(target);
  if (drawn.empty()) return;
  changed_bands_.clear();
  for (const PictureRect& band : drawn) changed_bands_.push_back(SDL_Rect{band.x, band.y, band.width, band.height});
  if (!direct) {
    for (SDL_Rect& band : changed_bands_) SDL_BlitSurface(canvas_, &band, surface, &band);
  }
  SDL_UpdateWindowSurfaceRects(window_, changed_bands_.data(), static_cast<int>(changed_bands_.size()));
  last_draw_us_ = NowUs();
  key_since_frame_ = false;
}

void SdlHost::Present(const Screen& screen) {
  screen_ = &screen;
  if (screen.Generation() != shown_generation_ || !shown_any_) redraw_pending_ = true;
  // What the program does by itself (the blink, a circle being drawn) is shown at most once
  // a refresh; what a key did is shown at once, so that a key that comes just after a
  // frame is not held back for a whole refresh.
  if (!redraw_pending_ || (!key_since_frame_ && NowUs() - last_draw_us_ < frame_gap_us_)) return;
  shown_generation_ = screen.Generation();
  redraw_pending_ = false;
  const bool first_frame = !shown_any_;
  // A screen redrawn unchanged (the blink puts the same cell again and again) shows nothing.
  if (!source_.Take(screen, scaler_)) return;
  shown_any_ = true;
  Draw(first_frame ? DrawExtent::Whole : DrawExtent::ChangedRows);
}

void SdlHost::Idle(double timeout_s) {
  // Nothing arrives from a display that is gone: the next key poll ends the run.
  if (X11Watch::Lost()) return;
  if (audio_playing_ && SDL_GetQueuedAudioSize(audio_device_) == 0) {
    SDL_PauseAudioDevice(audio_device_, 1);
    audio_playing_ = false;
  }
  double wait_s = std::max(0.0, timeout_s);
  if (redraw_pending_) {
    // A change held back by the refresh limit is shown as soon as the limit allows.
    const auto due_us = static_cast<double>(last_draw_us_ + frame_gap_us_) - static_cast<double>(NowUs());
    wait_s = std::min(wait_s, std::max(0.0, due_us / 1e6));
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
  // SDL loads the same ALSA library when it falls back to it.
  snd_lib_error_set_handler(&DropAlsaMessage);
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
