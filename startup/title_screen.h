#pragma once

#include "core/screen.h"
#include "platform/list_files.h"

namespace korvidex {

// The framed 640 x 200 title screen: the outer frame, the upper and lower boxes, the product
// name and the lines about the program.
void DrawTitleScreen(Screen& screen);
// The two free-memory figures in the lower box.
void ShowMemoryReport(Screen& screen, const FreeMemoryReport& report);

}  // namespace korvidex
