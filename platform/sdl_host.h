#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/screen.h"
#include "platform/host.h"
#include "platform/sdl_keymap.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace korvidex {

struct SdlHostOptions {
  // The window's first size: each pixel of the 320 x 200 screen is `scale` window pixels
  // wide, in a 4:3 picture (scale 3 gives 960 x 720).
  int scale = 3;
  bool fullscreen = false;
  // Right or left Shift with the arrow and paging keys gives the keypad's digits, for
  // keyboards without a numeric keypad. Ctrl+F12 switches it in the window.
  bool arrows_as_keypad = false;
  // Where F12 writes its screenshots.
  std::string screenshot_dir = ".";
};

// The emulated PC in a real window. Both screens are shown in a 4:3 picture, letterboxed in
// a resizable window: each emulated pixel is first enlarged by whole numbers in each
// direction, nearest-neighbour, and only the last step to the exact 4:3 size is smoothed, so
// pixels stay even and sharp at every window size.
//
// Window keys: F11 or Alt+Enter switches fullscreen; F12 writes a 4:3 PNG of the screen
// (1280 x 960) as korvidex-YYYYMMDD-HHMMSS.png into `screenshot_dir`; Ctrl+F12 switches
// `arrows_as_keypad`. Closing the window the first time presses F10, which starts the
// program's own exit questions; a second close ends the run at once.
class SdlHost : public Host {
 public:
  explicit SdlHost(SdlHostOptions options);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Whether a window can be opened here (a display is reachable).
  static bool DisplayAvailable();
  // False when the window could not be opened (the reason is on standard error).
  bool Ready() const;

  void PumpInput(Keyboard& keyboard) override;
  void Present(const Screen& screen) override;
  double SecondsSinceMidnight() override;
  void Idle(double timeout_s) override;
  void Pace(double seconds) override;
  void Beep() override;
  void RequestScreenshot(const std::string& path) override;

 private:
  void HandleWindowKey(WindowKey key);
  void Draw();
  void UpdateTexture(const Screen& screen);
  // Whether the screen shows what the window shows already.
  bool SameAsShown(const Screen& screen) const;
  void UpdateTitle();
  void WriteScreenshotPng(const std::string& path);
  void OpenAudio();
  uint64_t NowMs() const;

  SdlHostOptions options_;
  SdlKeyTranslator translator_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screen_texture_ = nullptr;  // 640 x 200; a 320-screen pixel is two texels
  SDL_Texture* sharp_texture_ = nullptr;   // whole-number enlargement of screen_texture_
  int sharp_width_ = 0, sharp_height_ = 0;

  const Screen* screen_ = nullptr;  // the screen shown last, for redraws and screenshots
  uint64_t shown_generation_ = 0;
  // What the texture holds, so that a screen put again unchanged is not drawn again.
  std::array<uint8_t, kVideoBytes> shown_video_{};
  ScreenMode shown_mode_ = ScreenMode::Graphics640;
  std::array<int, 4> shown_palette_{};
  bool shown_any_ = false;
  bool redraw_pending_ = false;  // a change not yet shown because a refresh had not passed
  uint64_t last_draw_ms_ = 0;
  uint64_t refresh_ms_ = 16;

  int close_requests_ = 0;
  bool fullscreen_ = false;

  uint32_t audio_device_ = 0;
  bool audio_failed_ = false;
  bool audio_playing_ = false;
  std::array<int16_t, 2205> beep_samples_{};  // 0.1 s at 22050 Hz
};

}  // namespace korvidex
