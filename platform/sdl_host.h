#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/screen.h"
#include "platform/host.h"
#include "platform/sdl_keymap.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

namespace korvidex {

// Where one picture pixel takes its colour from: the first source pixel it covers and the
// share (0..256) of the next one.
struct PictureSample {
  int first;
  int next_share;
};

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
// a resizable window: each window pixel takes the colour of the emulated pixel it lies in,
// and only a window pixel that straddles two emulated pixels mixes their colours by how
// much of it each covers, so pixels stay even and sharp at every window size. The picture
// is drawn by the program into the window's own surface, and only the rows that changed are
// drawn and sent to the display: a blinking cursor costs a few rows, not a whole frame.
//
// Window keys: F11 or Alt+Enter switches fullscreen; F12 writes a 4:3 PNG of the screen
// (1280 x 960) as korvidex-YYYYMMDD-HHMMSS.png into `screenshot_dir`; Ctrl+F12 switches
// `arrows_as_keypad`. Closing the window the first time presses Esc until any mode is back
// in the character mode, then F10, which starts the program's own exit questions; a second
// close ends the run at once.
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
  double BusyInputIntervalS() const override { return kWindowBusyInputIntervalS; }
  void Present(const Screen& screen) override;
  double SecondsSinceMidnight() override;
  void Idle(double timeout_s) override;
  void Pace(double seconds) override;
  void Beep() override;
  void RequestScreenshot(const std::string& path) override;
  void ShowStatus(const std::string& status) override;

 private:
  void HandleWindowKey(WindowKey key);
  // Draws the picture rows made from the changed emulated rows, or the whole window.
  void Draw(bool whole);
  void DrawWhole() { Draw(true); }
  // Takes the screen's changed rows into `source_` and marks them in `dirty_rows_`; returns
  // false when none changed.
  bool UpdateSource(const Screen& screen);
  void MapPicture(int width, int height);
  void UpdateTitle();
  void WriteScreenshotPng(const std::string& path);
  void OpenAudio();
  uint64_t NowMs() const;

  SdlHostOptions options_;
  std::string status_;  // the program's status, shown in the title
  SdlKeyTranslator translator_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* canvas_ = nullptr;  // the window-sized picture, blitted into the window surface
  // The shown screen as 640 x 200 colours (a 320-screen pixel is two of them).
  std::vector<uint32_t> source_;
  // For each picture column and row: the first source column or row it covers, and the
  // share (0..256) of the next one in it.
  std::vector<PictureSample> column_samples_, row_samples_;
  std::array<uint32_t, 640> mixed_row_{};  // one source row mixed with the next
  std::array<bool, kScreenHeight> dirty_rows_{};
  std::vector<SDL_Rect> changed_bands_;
  int picture_x_ = 0, picture_y_ = 0;

  const Screen* screen_ = nullptr;  // the screen shown last, for redraws and screenshots
  uint64_t shown_generation_ = 0;
  // What the picture shows, so that only changed rows are drawn again.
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
