#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyboard.h"

namespace korvidex {

// One token of a key script.
struct ScriptStep {
  enum class Kind : uint8_t { Key, Wait, Clock, Screenshot };
  Kind kind = Kind::Key;
  KeyText key;              // Key
  uint8_t shift_state = 0;  // Key: the held keys that come with it
  double seconds = 0.0;     // Wait, Clock
  std::string path;         // Screenshot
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

}  // namespace korvidex
