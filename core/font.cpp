#include <algorithm>

#include "core/screen.h"

// The code page 437 shapes come from Debian's SDL2_gfx font header at build time.
#include <SDL2_gfxPrimitives_font.h>

namespace korvidex {

const std::array<uint8_t, 256 * 8>& ScreenFont() {
  static const std::array<uint8_t, 256 * 8> font = [] {
    static_assert(sizeof(gfxPrimitivesFontdata) == 256 * 8, "an 8 x 8 font of 256 shapes");
    std::array<uint8_t, 256 * 8> shapes{};
    std::copy(std::begin(gfxPrimitivesFontdata), std::end(gfxPrimitivesFontdata), shapes.begin());
    return shapes;
  }();
  return font;
}

}  // namespace korvidex
