#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <string_view>

namespace korvidex {

// A browser key as the window's key translation takes it: the physical key's scan code and
// the key code of that place on a US keyboard.
struct BrowserKey {
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode sym = SDLK_UNKNOWN;
};

// The key of a KeyboardEvent's `code` ("KeyA", "ShiftRight", "Numpad6") and `location`
// (3 for the keypad). Keys the PC had no place for give SDL_SCANCODE_UNKNOWN.
BrowserKey BrowserKeyFromCode(std::string_view code, unsigned long location);

}  // namespace korvidex
