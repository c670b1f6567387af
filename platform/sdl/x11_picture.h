#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/picture_scaler.h"

namespace korvidex {

// The picture shown in an X window through a shared-memory image of the picture's own size,
// the bars beside it painted by the X server in the window's black background. At 3840 x
// 2160 this holds 25 MB where a window-sized surface holds 33 MB. Works only on a local X
// server with the shared-memory extension and a 32-bit 0x00RRGGBB visual; Open says when.
class X11Picture {
 public:
  X11Picture() = default;
  ~X11Picture();
  X11Picture(const X11Picture&) = delete;
  X11Picture& operator=(const X11Picture&) = delete;

  // Takes `window`'s X window; false (and nothing taken) where this way cannot be used.
  bool Open(SDL_Window* window);
  // Lets go of the image and the window; called before the window is destroyed.
  void Close();
  // Pixels of a picture `width` x `height` (made again when the size changes), rows
  // `pitch_bytes` apart; nullptr when the image could not be made.
  uint32_t* Pixels(int width, int height, int& pitch_bytes);
  // Shows the image's `bands` (in window coordinates, the picture at `picture`'s place);
  // with `bars`, the window (`width` x `height`) outside the picture is painted black first.
  void Show(int width, int height, const PictureRect& picture, const std::vector<PictureRect>& bands, bool bars);

 private:
  void FreeImage();

  void* display_ = nullptr;  // Display*, kept out of this header with the rest of Xlib
  unsigned long window_ = 0;
  void* visual_ = nullptr;  // Visual*
  int depth_ = 0;
  void* gc_ = nullptr;     // GC
  void* image_ = nullptr;  // XImage*
  void* shm_ = nullptr;    // XShmSegmentInfo*
};

}  // namespace korvidex
