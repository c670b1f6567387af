#pragma once

#include <array>

#include "core/keyboard.h"
#include "core/pointer.h"
#include "editor/editor.h"

namespace korvidex {

// The keys a click or a wheel step stands for, handed to a loop one at a time as if typed,
// so that the pointer has exactly the effect of its keys: blink, indicators, palette.
// Fixed size: the longest route crosses the drawing window both ways (36 + 22 keys).
class KeyRoute {
 public:
  static constexpr int kCapacity = 64;

  // Appends `times` presses of `key`; presses past the capacity are left out.
  void Add(KeyText key, int times = 1);
  bool Empty() const { return next_ >= count_; }
  KeyText Next() { return Empty() ? KeyText{} : keys_[static_cast<size_t>(next_++)]; }

 private:
  std::array<KeyText, kCapacity> keys_{};
  int count_ = 0;
  int next_ = 0;
};

// Arrow presses that take a cursor `columns` right (left when negative) and `rows` down.
void AddArrowMoves(KeyRoute& route, int columns, int rows);

// The character mode's route for a pointer report: a click on a drawing-window cell walks the
// cursor there with the arrows; a click on a palette entry walks the selection there with
// PgDn or PgUp; a wheel step is one PgUp or PgDn. Anything else is the empty route.
KeyRoute CharacterModeRoute(const Editor& editor, PointerEvent event);

}  // namespace korvidex
