#pragma once

#include <string>

#include "editor/editor.h"

namespace korvidex {

// The framed strip of cell rows 21..23, columns 8..30, where commands ask and failures show.
void FrameMessageBox(Editor& editor);
// Beeps, shows the code's 21-character text for a readable moment (paced through the host,
// no key awaited), then takes the box away with RestoreUnderMessageBox.
void ShowErrorMessage(Editor& editor, int code);
// Redraws the cells under the box from the active drawing, empties LastKey and puts the
// cursor back at SavedCursorCell.
void RestoreUnderMessageBox(Editor& editor);
// The text shown for an error code.
std::string ErrorText(int code);
// The same without the blanks that centre it in the box ("disk full"), for one-line messages.
std::string ErrorWords(int code);

// How long an error text stays on screen.
inline constexpr double kMessagePauseSeconds = 1.5;

}  // namespace korvidex
