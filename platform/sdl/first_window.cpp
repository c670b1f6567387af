/*
 * Works out the first window's size and place by text parsing and arithmetic alone, calling
 * neither SDL nor X. The dpi that XftDpiOfResources reads has the form DesktopScale takes as its
 * second choice, and DesktopScale's result fits PlaceFirstWindow's last argument. The functions
 * keep no state between calls.
 */
#include "platform/sdl/first_window.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

namespace korvidex {
namespace {

constexpr int kPictureWidthPerScale = 320;
constexpr int kPictureHeightPerScale = 240;  // the 4:3 picture of the 320 x 200 screen
constexpr int kPreferredScale = 3;
constexpr int kLargestScale = 10;
constexpr double kPlainDpi = 96.0;
// Room for a window manager's frame at the desktop's scale 1: the title bar above the
// window, thin edges at the other sides.
constexpr int kFrameTopPx = 32;
constexpr int kFrameEdgePx = 4;

// The whole text must be digits, with an optional minus: "1.5", "2x" and "" give nothing. Negative
// numbers pass, so the caller checks the range.
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

int DesktopScale(const char* gdk_scale, std::optional<double> xft_dpi) {
  if (gdk_scale != nullptr) {
    if (const std::optional<int> scale = WholeNumber(gdk_scale); scale && *scale >= 1) {
      return std::min(*scale, kLargestScale);
    }
  }
  // The cast drops the fraction, so 144 dpi gives 1.
  if (xft_dpi && *xft_dpi >= kPlainDpi) return std::min(static_cast<int>(*xft_dpi / kPlainDpi), kLargestScale);
  return 1;
}

std::optional<double> XftDpiOfResources(std::string_view resources) {
  constexpr std::string_view kName = "Xft.dpi:";
  while (!resources.empty()) {
    const size_t end = std::min(resources.find('\n'), resources.size());
    std::string_view line = resources.substr(0, end);
    // A last line without a newline has end == size; the min keeps the removal in bounds and
    // empties the view, which ends the loop.
    resources.remove_prefix(std::min(end + 1, resources.size()));
    if (!line.starts_with(kName)) continue;
    line.remove_prefix(kName.size());
    // strtod needs a terminated string, which a string_view does not promise.
    const std::string value(line);
    char* after = nullptr;
    const double dpi = std::strtod(value.c_str(), &after);
    if (after == value.c_str() || dpi <= 0.0) return std::nullopt;
    return dpi;
  }
  return std::nullopt;
}

FirstWindow PlaceFirstWindow(DesktopRect area, int requested_scale, int desktop_scale) {
  desktop_scale = std::clamp(desktop_scale, 1, kLargestScale);
  const int top = kFrameTopPx * desktop_scale;
  const int edge = kFrameEdgePx * desktop_scale;
  int scale = requested_scale;
  if (scale <= 0) {
    // In a 1920 x 1080 area at desktop scale 2, width allows 1904 / 320 = 5 and height 1008 / 240
    // = 4, so 4 wins over the preferred 6.
    const int fits = std::min((area.width - 2 * edge) / kPictureWidthPerScale,
                              (area.height - top - edge) / kPictureHeightPerScale);
    scale = std::min(kPreferredScale * desktop_scale, fits);
  }
  // A tiny area can make `fits` zero or negative.
  scale = std::clamp(scale, 1, kLargestScale);
  FirstWindow window;
  window.scale = scale;
  window.rect.width = kPictureWidthPerScale * scale;
  window.rect.height = kPictureHeightPerScale * scale;
  // The frame's box, centred and kept inside the work area from its top-left corner on.
  const int box_width = window.rect.width + 2 * edge;
  const int box_height = window.rect.height + top + edge;
  window.rect.x = area.x + std::max(0, (area.width - box_width) / 2) + edge;
  window.rect.y = area.y + std::max(0, (area.height - box_height) / 2) + top;
  return window;
}

}  // namespace korvidex
