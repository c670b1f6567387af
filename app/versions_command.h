#pragma once

#include "app/cli.h"

namespace korvidex {

// `korvidex --versions FILE` and `korvidex --restore-version N FILE`: the earlier versions
// of a drive file, kept in DIR/VERSIONS. FILE is a drive file as the program names it
// (X:NAME.EXT, drive A when no drive is given), resolved through the drives' name rules
// only, so no host path can be named. Give the exit status.
int ListVersionsCommand(const Options& options);
int RestoreVersionCommand(const Options& options);

}  // namespace korvidex
