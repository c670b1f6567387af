#pragma once

#include <string>
#include <string_view>

#include "editor/editor.h"

namespace korvidex {

// How long a notice such as "Saved A/KRV-ART.RCF" stays in the status line.
inline constexpr float kNoticeSeconds = 3.0F;
// A print job that failed says why for longer: the reason is worth reading.
inline constexpr float kPrintFailureNoticeSeconds = 5.0F;
// A notice that stays until another replaces it: longer than the clock can count.
inline constexpr float kNoticeForTheRun = 86400.0F;

// The status line as it stands: the run's notes and a live notice first, then the active
// drawing's number and name, the cursor's drawing column and row, the net under the cursor
// while it stands on a wire or a lead, the mode and the selected palette glyph, e.g. "Saved
// A/KRV-ART.RCF | drawing 1 rcf | col 12 row 5 | net N3: R1.2 C1.1 | character | 252
// capacitor". Before the editor first opens only the notes and the notice show.
std::string StatusText(const Editor& editor);

// A glyph as the status line names it: "252 capacitor" from the glyph sources of the main
// set in use, the code alone where the sources give no name, "user glyph N" for user codes.
std::string GlyphLabel(std::string_view main_set_letter, int code);

// Adds `note` to what the status line shows first for the rest of the run.
void AddRunNote(Editor& editor, std::string_view note);

// Shows `text` in the status line for `seconds` from now (a later notice replaces it).
void PostNotice(Editor& editor, std::string text, float seconds = kNoticeSeconds);

// Takes in what happened since the last call (drive writes, print jobs that failed ("Not
// printed: WHERE (WHY)"), files the host wrote, notices that ran out) and gives the host the status line when it differs from the one shown.
// Called each time the program waits.
void PublishStatus(Editor& editor);

// Where the print job that just finished on `port` went, for the status line: the one place
// that turns what the printer reports into a notice ("Printed to FILE and FILE.pdf"; the
// port alone for a command, which writes no file).
void NotePrintJob(Editor& editor, std::string_view port);

}  // namespace korvidex
