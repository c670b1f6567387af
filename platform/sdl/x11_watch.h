#pragma once

#include <SDL.h>

namespace korvidex {

// Watches the X display behind the window, so that a lost connection (the X server ended,
// the client killed) or the window destroyed by another client ends the run through the
// program's normal path instead of Xlib ending the process on the spot. On other video
// drivers it watches nothing.
class X11Watch {
 public:
  // Starts watching `window`'s display: takes over Xlib's handlers for connection and
  // request errors (request errors about other resources still go to the handler before).
  void Watch(SDL_Window* window);
  // Takes a window-manager event that SDL hands on (SDL_SYSWMEVENT): a DestroyNotify of the
  // watched window means the window is gone.
  void TakeEvent(const SDL_SysWMmsg& message);
  // Whether the display or the window is gone; the X library must not be used after that.
  static bool Lost();
};

}  // namespace korvidex
