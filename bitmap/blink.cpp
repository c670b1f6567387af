/*
 * Times the cursor blink for the bitmap modes from the clock and one shared BlinkState. A poll
 * turns the time since the cycle began into a phase, and the waiting loop draws that phase, then
 * idles until the next change or returns a key.
 */
#include "bitmap/blink.h"

#include "bitmap/cursor_routines.h"
#include "editor/editor_screen.h"

namespace korvidex {

BlinkPhase PollBlink(Editor& editor, float shown_s, CycleReset reset) {
  BlinkState& blink = editor.blink;
  const float now = editor.machine.SecondsSinceMidnight();
  // Judged by what the last poll measured: after 0.55 this poll starts the cycle, measures 0 and
  // gives Shown.
  const bool due = reset == CycleReset::AtHalfSecond ? blink.elapsed >= 0.5F : blink.elapsed > 0.5F;
  if (due) blink.blink_start = now;
  blink.elapsed = now - blink.blink_start;
  if (blink.elapsed <= shown_s) return BlinkPhase::Shown;
  if (blink.elapsed <= 0.6F) return BlinkPhase::Hidden;
  return BlinkPhase::Unchanged;
}

void RestartBlink(Editor& editor) { editor.blink.blink_start = editor.machine.SecondsSinceMidnight(); }

KeyText WaitKeyBlinkingHotSpot(Editor& editor, float shown_s) {
  Machine& machine = editor.machine;
  for (;;) {
    const KeyText key = machine.ReadKey();
    switch (PollBlink(editor, shown_s, CycleReset::PastHalfSecond)) {
      case BlinkPhase::Shown: LightHotSpot(editor); break;
      case BlinkPhase::Hidden: DarkenHotSpot(editor); break;
      case BlinkPhase::Unchanged: break;
    }
    // Tested only after drawing, so the HotSpot may be lit or dark when the key is returned.
    if (!key.Empty()) return key;
    machine.Idle(SecondsToBlinkChange(editor.blink, shown_s));
  }
}

}  // namespace korvidex
