/*
 * Finds the X display behind an SDL window and has XftDpiOfResources read its resource string;
 * without X the answer is nullopt.
 */
#include "platform/sdl/x11_resources.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include "platform/sdl/first_window.h"

namespace korvidex {

std::optional<double> XftDpiOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL reads this version before it fills the struct and fails without it.
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  const char* resources = XResourceManagerString(info.info.x11.display);
  if (resources == nullptr) return std::nullopt;
  return XftDpiOfResources(resources);
#else
  (void)window;
  return std::nullopt;
#endif
}

}  // namespace korvidex
