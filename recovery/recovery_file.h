#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawing_store.h"
#include "core/glyph_sets.h"

namespace korvidex {

// Unsaved work as a recovery copy keeps it: the drawings that differ from what was last
// saved or loaded, each with its place and name, and the user glyph set when it differs.
struct RecoveredDrawing {
  int drawing = 0;  // 0..7
  std::string name;
  CellGrid cells;
};

struct RecoveredUserSet {
  int16_t highest_installed_code = 0;
  GlyphSetStorage glyphs{};
};

struct RecoveredWork {
  uint64_t written_at_ms = 0;  // when the copy was written (milliseconds since 1970, UTC)
  std::vector<RecoveredDrawing> drawings;  // in drawing order, each place at most once
  std::optional<RecoveredUserSet> user_set;
};

// The longest drawing name a copy holds: the three characters of a drawing file's extension.
inline constexpr size_t kRecoveredNameMax = 3;

// Whether a copy keeps `name` as a drawing's name: 0 to kRecoveredNameMax characters that DOS
// takes in a file name, the names a drawing can be saved under.
bool IsRecoverableName(std::string_view name);

// A recovery file: the magic "KRVRECO" and 0x1A, a format version word, the time written,
// the drawings (count, then place, name and cells of each), the user set (a flag, then
// HighestInstalledCode and every glyph word), and a CRC-32 of all bytes before it. Numbers
// are little-endian. A name that is not recoverable (typed characters no file name takes)
// is kept as the empty name, which asks for a name at the next save.
std::vector<uint8_t> EncodeRecoveryFile(const RecoveredWork& work);

// Reads a recovery file. Gives nothing, with the reason in `error`, for anything that is not
// exactly one complete copy of a known version: a wrong magic or version, a short or long
// file, a drawing place out of range or given twice, a name that is not recoverable, a
// checksum that does not match.
std::optional<RecoveredWork> ParseRecoveryFile(std::span<const uint8_t> bytes, std::string& error);

}  // namespace korvidex
