#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyboard.h"

namespace korvidex {

// One token of a key script.
struct ScriptStep {
  enum class Kind : uint8_t { Key, Wait, Clock, Screenshot, Text };
  Kind kind = Kind::Key;
  KeyText key;              // Key
  uint8_t shift_state = 0;  // Key: the held keys that come with it
  double seconds = 0.0;     // Wait, Clock
  std::string path;         // Screenshot; Text: the characters typed, one key each
};

struct KeyScriptError {
  int line = 0;
  int column = 0;
  std::string message;
};

// Parses the key-script format and appends its steps. Returns false and fills `error` (line
// and column of the bad token, counted from 1) when the script is malformed; `steps` is then
// left as it was, so nothing of a bad script is run.
bool ParseKeyScript(std::string_view text, std::vector<ScriptStep>& steps, KeyScriptError& error);
// The same, but each quoted text stays one step of Kind::Text, so that typed text costs about
// its own size; for the host that plays a script.
bool ParseKeyScriptKeepingText(std::string_view text, std::vector<ScriptStep>& steps, KeyScriptError& error);

// The shift state a character of quoted text is typed with: left Shift for capitals and the
// shifted symbols of the US layout.
uint8_t TypedShiftState(char ch);

}  // namespace korvidex
