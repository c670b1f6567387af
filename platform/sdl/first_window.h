#pragma once

#include <optional>
#include <string_view>

namespace korvidex {

// A rectangle of the desktop in its pixels: the work area (the display without its panels)
// or a window's place in it.
struct DesktopRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The first window's size and place.
struct FirstWindow {
  int scale = 1;  // each pixel of the 320 x 200 screen is `scale` window pixels wide
  DesktopRect rect;
};

// The window scale the desktop asks for: GDK_SCALE when it is a whole number of 1 or more,
// else Xft.dpi in steps of 96 (192 or more gives 2), else 1.
int DesktopScale(const char* gdk_scale, std::optional<double> xft_dpi);

// The value of Xft.dpi in the X resources (the RESOURCE_MANAGER text), if it is there.
std::optional<double> XftDpiOfResources(std::string_view resources);

// Where the first window goes in `area`. Without a `requested_scale` (0) the scale is the
// desktop's three times, or less where that would not fit the work area together with a
// window frame; at least 1. A requested scale is taken as it is. The window is centred in
// the work area, and its top-left corner (with the frame's title bar above it) never lies
// outside it, so the title bar can always be reached.
FirstWindow PlaceFirstWindow(DesktopRect area, int requested_scale, int desktop_scale);

}  // namespace korvidex
