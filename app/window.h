#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/cli.h"
#include "app/setup_result.h"
#include "platform/host.h"

namespace korvidex {

// The window lives in a program of its own. `korvidex` carries no window code, so that the
// headless and render commands never load the window system's libraries; for a window it
// hands its whole command line over to `korvidex-window`, which is the same program with the
// window host added. Each links one of the two implementations of these functions.

// The name of the window program, looked for beside `korvidex`.
inline constexpr const char* kWindowProgramName = "korvidex-window";

// korvidex: replaces this process with the window program on the same arguments; returns
// only when that cannot be done, with the reason. korvidex-window: Done at once, and the
// command line goes on here.
SetupResult HandOverToWindowProgram(char** argv);

// The window host for a run, or the reason none can be opened here (no display set or
// answering, a window that cannot be made). F12 screenshots go into `data_dir`.
struct OpenedWindow {
  std::unique_ptr<Host> host;
  std::string failure;
};
OpenedWindow OpenWindowHost(const Options& options, const std::filesystem::path& data_dir);

}  // namespace korvidex
