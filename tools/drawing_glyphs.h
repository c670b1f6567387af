#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/drawing_store.h"
#include "core/glyph_sets.h"

namespace korvidex {

// Which glyph sets draw a drawing that comes without them. A drawing file holds codes only:
// the same codes show electronic symbols in the electronics set and flowchart boxes in the
// general one. A folder of old drawings brings its own character files; otherwise the
// shipped sets are tried, and the one whose glyphs join up across the cells wins.

// How well a main set's glyphs fit the drawing; lower is better. Each cell that draws
// nothing in the set costs much, each edge where a symbol's ink meets a neighbouring
// symbol that has none there costs, each edge where the ink of both meets earns a little.
// Text and user codes, which look the same in both sets, are not weighed.
int GlyphFitCost(const CellGrid& drawing, const GlyphSetStorage& main_set);

// Where one pair of sets comes from: files in a folder, or the shipped sets of a letter.
struct SetSource {
  char letter = 'E';                       // the set letter: E electronics, G general, or the file's own
  std::filesystem::path main_file;         // empty: the shipped main set of `letter`
  std::filesystem::path user_file;         // empty: the shipped user set of `letter`
  std::string Describe() const;            // "set g (KRV-CHR.DAG beside the drawing)", "set e (shipped)"
};

// What the command line says about the sets.
struct SetRequest {
  std::optional<char> letter;      // --set e|g
  std::filesystem::path main_file;  // --chars
  std::filesystem::path user_file;  // --user-chars
  // Whether it names the main set; otherwise the choice is made and reported.
  bool NamesMainSet() const { return letter.has_value() || !main_file.empty(); }
};

// The character files KRV-CHR.DA? of `folder` (found without regard to case, as DOS names),
// each with the folder's user file of its letter, else of E, else the shipped one.
std::vector<SetSource> FolderSetSources(const std::filesystem::path& folder);

// The sets for `drawing` in `folder`: what `request` names, filled in from the folder's own
// files, else the shipped E or G; among several, the best fit. Never fails: files that cannot
// be read are dropped from the choice (and reported by LoadSets).
SetSource ChooseSetSource(const CellGrid& drawing, const std::filesystem::path& folder, const SetRequest& request);

// Loads both sets of `source` into `sets`. False with `error` set ("KRV-CHR.DAG is not a
// memory-image file or is cut short") when a file cannot be used.
bool LoadSets(const SetSource& source, GlyphSets& sets, std::string& error);

}  // namespace korvidex
