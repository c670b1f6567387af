#pragma once

#include <SDL.h>

#include <optional>

namespace korvidex {

// Xft.dpi of the X resources of `window`'s display, where the window is on X and the
// resources give one: the desktop's font scale, which toolkits follow for the whole desktop.
std::optional<double> XftDpiOf(SDL_Window* window);

}  // namespace korvidex
