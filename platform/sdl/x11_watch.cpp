#include "platform/sdl/x11_watch.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace korvidex {

namespace {

// Xlib calls its error handlers without a way to reach an object, so what they find is kept
// here: whether the display or the window is gone. One window a process.
bool display_lost = false;

#if defined(SDL_VIDEO_DRIVER_X11)
::Window watched_window = 0;
XErrorHandler previous_error_handler = nullptr;

// A lost connection: noted instead of the message and exit of Xlib's own handler.
int NoteLostConnection(Display* /*display*/) {
  display_lost = true;
  return 0;
}

// Called by Xlib after the handler above in place of exit(); returning keeps the process,
// and every later call on the dead display fails without reaching the server.
void KeepRunningAfterLostConnection(Display* /*display*/, void* /*user_data*/) { display_lost = true; }

// A request that failed because the window is gone means the window was destroyed.
int NoteDestroyedWindow(Display* display, XErrorEvent* error) {
  const bool about_window = error->resourceid == watched_window &&
                            (error->error_code == BadWindow || error->error_code == BadDrawable);
  if (about_window) {
    display_lost = true;
    return 0;
  }
  return previous_error_handler != nullptr ? previous_error_handler(display, error) : 0;
}
#endif

}  // namespace

void X11Watch::Watch(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  watched_window = info.info.x11.window;
  XSetIOErrorHandler(&NoteLostConnection);
  XSetIOErrorExitHandler(info.info.x11.display, &KeepRunningAfterLostConnection, nullptr);
  previous_error_handler = XSetErrorHandler(&NoteDestroyedWindow);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
  (void)window;
#endif
}

void X11Watch::TakeEvent(const SDL_SysWMmsg& message) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = message.msg.x11.event;
  if (event.type == DestroyNotify && event.xdestroywindow.window == watched_window) display_lost = true;
#else
  (void)message;
#endif
}

bool X11Watch::Lost() { return display_lost; }

}  // namespace korvidex
