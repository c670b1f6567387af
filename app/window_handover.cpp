// The window functions of `korvidex`, which has no window code: it hands over.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/window.h"

namespace korvidex {

SetupResult HandOverToWindowProgram(char** argv) {
  std::error_code failure;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) return SetupResult::Failed("cannot find the window program: " + failure.message());
  const std::filesystem::path window = self.parent_path() / kWindowProgramName;
  execv(window.c_str(), argv);
  return SetupResult::Failed("cannot start the window program " + window.string() + ": " + std::strerror(errno));
}

OpenedWindow OpenWindowHost(const Options& /*options*/, const std::filesystem::path& /*data_dir*/) {
  return OpenedWindow{nullptr, "this program opens no window itself"};
}

}  // namespace korvidex
