#pragma once

#include <filesystem>
#include <string_view>

#include "app/cli.h"
#include "platform/drives.h"

namespace korvidex {

// `korvidex --versions FILE` and `korvidex --restore-version N FILE`: the earlier versions
// of a drive file, kept in DIR/VERSIONS. FILE is a drive file as the program names it
// (X:NAME.EXT, drive A when no drive is given), resolved through the drives' name rules
// only, so no host path can be named. Give the exit status.
int ListVersionsCommand(const Options& options);
int RestoreVersionCommand(const Options& options);

// Puts the version file `version` back as the drive file `dos_name`, written as a save
// writes it, so that what the file held until then is kept as its newest version. Gives 0,
// or the code of what failed (LastWrite of `drives` says more).
int RestoreFileVersion(const Drives& drives, std::string_view dos_name, const std::filesystem::path& version);

}  // namespace korvidex
