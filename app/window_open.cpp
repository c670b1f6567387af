// The window functions of `korvidex-window`: it opens the window itself.

#include <memory>

#include "app/window.h"
#include "platform/sdl/sdl_host.h"

namespace korvidex {

SetupResult HandOverToWindowProgram(char** /*argv*/) { return SetupResult::Done(); }

OpenedWindow OpenWindowHost(const Options& options, const std::filesystem::path& data_dir) {
  // Tested before the host is built, so a run without a display gets this reason instead of a
  // window error.
  if (!SdlHost::DisplaySet()) return OpenedWindow{nullptr, "no display is set (DISPLAY or WAYLAND_DISPLAY)"};
  SdlHostOptions window;
  window.scale = options.scale;
  window.fullscreen = options.fullscreen;
  window.screenshot_dir = data_dir.string();
  auto host = std::make_unique<SdlHost>(window);
  // The host object exists even when its window could not be opened. The error text goes into the
  // result before `host` is destroyed on return.
  if (!host->Ready()) return OpenedWindow{nullptr, host->OpenError()};
  return OpenedWindow{std::move(host), {}};
}

}  // namespace korvidex
