#pragma once

#include <cstdint>

namespace korvidex {

// Where control goes next. Commands return one of these instead of jumping; the program
// driver (program/driver) moves between the loops and the commands that live above the editor.
enum class Resume : uint8_t {
  Startup,          // the start-up sequence from its first step
  StartupQuestions, // the start-up questions again, from the drive question
  LoopTop,          // top of the CommandLoop, screen intact
  Redraw,           // RedrawEditorScreen, then the CommandLoop
  BitmapTop,        // top of the BitmapLoop
  EditEntry,        // entry of the bitmap edit loop
  CharacterHelp,    // F1 in character mode
  Directory,        // F2
  LoadDrawing,      // F3
  PrintDrawing,     // F8
  SaveDrawing,      // F9
  ExitSequence,     // F10
  PcxExport,        // Alt-F9
  Quit,             // the program ends
};

}  // namespace korvidex
