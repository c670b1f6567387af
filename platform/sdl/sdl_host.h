#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/screen.h"
#include "platform/host.h"
#include "platform/picture_scaler.h"
#include "platform/sdl/sdl_keymap.h"
#include "platform/sdl/x11_picture.h"
#include "platform/sdl/x11_watch.h"


namespace korvidex {

struct SdlHostOptions {
  // The window's first size: each pixel of the 320 x 200 screen is `scale` window pixels
  // wide, in a 4:3 picture (scale 3 gives 960 x 720). 0: the largest scale that fits the
  // desktop's work area, at most three times the desktop's own scale (PlaceFirstWindow).
  int scale = 0;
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
// What the program changes by itself is shown at most once a display refresh; what a key
// changed is shown at once.
//
// The mouse: a left click on the picture and each wheel step are reported to the program,
// which decides what they mean. The pointer hides while keys are typed and shows again when
// it moves.
//
// Window keys: F11 or Alt+Enter switches fullscreen; F12 writes a 4:3 PNG of the screen
// (1280 x 960) as korvidex-YYYYMMDD-HHMMSS.png into `screenshot_dir`; Ctrl+F12 switches
// `arrows_as_keypad`. Closing the window is reported to the program, which decides what it
// means (AnswerCloseRequest).
class SdlHost : public Host {
 public:
  explicit SdlHost(SdlHostOptions options);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Whether a display is named at all (DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER).
  static bool DisplaySet();
  // False when no window could be opened: no display answered (SDL's drivers that show
  // nothing are never used), or the window could not be made.
  bool Ready() const;
  // Why, when not Ready.
  const std::string& OpenError() const { return open_error_; }

  void PumpInput(Keyboard& keyboard) override;
  double BusyInputIntervalS() const override { return kWindowBusyInputIntervalS; }
  void Present(const Screen& screen) override;
  double SecondsSinceMidnight() override;
  void Idle(double timeout_s) override;
  void Pace(double seconds) override;
  void Beep() override;
  void RequestScreenshot(const std::string& path) override;
  void ShowStatus(const std::string& status) override;
  std::optional<WrittenFile> TakeWrittenFile() override;
  std::optional<PointerEvent> TakePointer() override;

 private:
  // Gives the hidden new window the size and place of PlaceFirstWindow.
  void PlaceWindow();
  void HandleWindowKey(WindowKey key);
  // The emulated pixel under a window point, if the picture is there.
  std::optional<PointerEvent> ClickAt(int window_x, int window_y) const;
  // Draws the picture rows made from the changed emulated rows, or the whole window.
  void Draw(DrawExtent extent);
  void DrawWhole() { Draw(DrawExtent::Whole); }
  // Draws through x11_picture_; false when its image could not be made.
  bool DrawX11Picture(DrawExtent extent);
  void UpdateTitle();
  bool WriteScreenshotPng(const std::string& path);
  void OpenAudio();
  uint64_t NowUs() const;  // a steady clock, in microseconds

  SdlHostOptions options_;
  std::string open_error_;
  std::string status_;  // the program's status, shown in the title
  std::optional<WrittenFile> written_file_;  // the screenshot key's file, until the program takes it
  KeyTranslator translator_;
  X11Watch x11_watch_;
  SDL_Window* window_ = nullptr;
  // The picture of the picture's own size in the X window, where it can be used.
  X11Picture x11_picture_;
  bool use_x11_picture_ = false;
  // The window-sized picture, blitted into the window surface, for a surface whose pixel
  // layout the scaler does not write; otherwise the picture is drawn into the surface itself.
  SDL_Surface* canvas_ = nullptr;
  // The window surface drawn into last, and its size: a new one is drawn whole.
  const SDL_Surface* drawn_surface_ = nullptr;
  int drawn_width_ = 0;
  int drawn_height_ = 0;
  PictureScaler scaler_{kScreenSourceWidth, kScreenHeight};
  ScreenSource source_;  // what the picture shows, so that only changed rows are drawn again
  std::vector<SDL_Rect> changed_bands_;

  const Screen* screen_ = nullptr;  // the screen shown last, for redraws and screenshots
  uint64_t shown_generation_ = 0;
  bool shown_any_ = false;
  bool redraw_pending_ = false;  // a change not yet shown because a refresh had not passed
  uint64_t last_draw_us_ = 0;
  uint64_t frame_gap_us_ = 16667;  // one refresh at 60 Hz
  bool key_since_frame_ = false;   // a key came after the last frame: the next is not held back

  // A click or wheel step not yet taken by the program; input behind it stays in SDL's queue.
  std::optional<PointerEvent> pointer_;
  bool fullscreen_ = false;
  bool num_lock_ = false;  // the emulated keyboard's NumLock, as the title shows it

  uint32_t audio_device_ = 0;
  bool audio_failed_ = false;
  bool audio_playing_ = false;
  std::array<int16_t, 2205> beep_samples_{};  // 0.1 s at 22050 Hz
};

}  // namespace korvidex
