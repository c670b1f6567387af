#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>

#include "core/keyboard.h"
#include "platform/key_translator.h"

namespace korvidex {

// SDL's names of the keys, as the key translation takes them: the place of a scan code, the
// key a key code means, and the modifiers of a modifier state.
PcKey PcKeyOfScancode(SDL_Scancode scancode);
PcKey PcKeyOfKeycode(SDL_Keycode keycode);
KeyModifiers ModifiersOfSdl(uint16_t mod);

// One SDL key-down through the translation.
inline WindowKey SdlKeyDown(KeyTranslator& translator, SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod,
                            Keyboard& keyboard) {
  return translator.KeyDown(PcKeyOfScancode(scancode), PcKeyOfKeycode(sym), ModifiersOfSdl(mod), keyboard);
}

}  // namespace korvidex
