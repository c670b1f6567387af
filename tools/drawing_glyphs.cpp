#include "tools/drawing_glyphs.h"

#include <algorithm>
#include <array>
#include <memory>

#include "assets/shipped_disk.h"
#include "core/ascii.h"
#include "core/dos_error.h"
#include "core/memory_image.h"
#include "platform/drives.h"
#include "platform/host_file.h"

namespace korvidex {

namespace {

constexpr int kCellPx = 8;
// A cell that draws nothing in a set is a plain sign of the wrong set; an edge counts less.
constexpr int kEmptyCellCost = 32;
constexpr int kLooseEdgeCost = 8;
constexpr int kJoinedEdgeGain = 1;

// Codes that look alike in every main set: blanks, rulers and text.
bool IsWeighed(int code) { return code >= 128 && code < kGlyphsPerSet; }

uint16_t Row(const GlyphSetStorage& set, int code, int row) { return set[static_cast<size_t>(row * kGlyphsPerSet + code)]; }

// The ink along one edge of a glyph, a bit a pixel.
enum class Edge : uint8_t { Left, Right, Top, Bottom };
unsigned EdgeInk(const GlyphSetStorage& set, int code, Edge edge) {
  unsigned ink = 0;
  for (int i = 0; i < kCellPx; ++i) {
    int attribute = 0;
    switch (edge) {
      case Edge::Left: attribute = GlyphPixel(Row(set, code, i), 0); break;
      case Edge::Right: attribute = GlyphPixel(Row(set, code, i), kCellPx - 1); break;
      case Edge::Top: attribute = GlyphPixel(Row(set, code, 0), i); break;
      case Edge::Bottom: attribute = GlyphPixel(Row(set, code, kCellPx - 1), i); break;
    }
    if (attribute != 0) ink |= 1u << i;
  }
  return ink;
}

bool IsEmpty(const GlyphSetStorage& set, int code) {
  for (int row = 0; row < kGlyphRows; ++row) {
    if (Row(set, code, row) != 0) return false;
  }
  return true;
}

// The cost of one edge between a weighed cell and its neighbour beyond `edge`.
int EdgeCost(const GlyphSetStorage& set, int code, int neighbour, Edge edge) {
  const unsigned ink = EdgeInk(set, code, edge);
  if (ink == 0 || !IsWeighed(neighbour)) return 0;
  static constexpr std::array<Edge, 4> kFacing = {Edge::Right, Edge::Left, Edge::Bottom, Edge::Top};
  const unsigned facing = EdgeInk(set, neighbour, kFacing[static_cast<size_t>(edge)]);
  return (ink & facing) != 0 ? -kJoinedEdgeGain : kLooseEdgeCost;
}

std::string Upper(std::string text) {
  for (char& ch : text) ch = AsciiUpper(ch);
  return text;
}

const char* ShippedMainName(char letter) { return letter == 'G' ? "KRV-CHR.DAG" : "KRV-CHR.DAE"; }
const char* ShippedUserName(char letter) { return letter == 'G' ? "KRV-CHRU.DAG" : "KRV-CHRU.DAE"; }

// The folder's file of that DOS name, found without regard to case; empty when there is none.
std::filesystem::path FolderFile(const Drives& drives, const std::string& name) {
  try {
    const std::vector<DirectoryEntry> found = drives.List('A', name);
    for (const DirectoryEntry& entry : found) {
      if (!entry.is_directory && EqualsIgnoringCase(entry.name + "." + entry.extension, name)) return drives.Resolve(name);
    }
  } catch (const DosError&) {
    // A folder that cannot be listed has no files of its own.
  }
  return {};
}

Drives FolderDrive(const std::filesystem::path& folder) {
  Drives drives;
  drives.Map('A', folder.empty() ? std::filesystem::path(".") : folder);
  return drives;
}

std::filesystem::path UserFileFor(const Drives& drives, char letter) {
  std::filesystem::path user = FolderFile(drives, std::string("KRV-CHRU.DA") + letter);
  if (user.empty() && letter != 'E') user = FolderFile(drives, "KRV-CHRU.DAE");
  return user;
}

// The set letter a character file's name gives: the last letter of KRV-CHR.DA?, else E.
char LetterOfFile(const std::filesystem::path& file) {
  const std::string name = Upper(file.filename().string());
  if (name.size() == 11 && name.starts_with("KRV-CHR.DA")) return name.back();
  return 'E';
}

bool LoadSet(const std::filesystem::path& file, const char* shipped, std::span<uint16_t> target, std::string& error) {
  if (file.empty()) {
    const ShippedFile* found = FindShippedFile(shipped);
    if (found != nullptr && ParseMemoryImage(found->bytes, target) == MemoryImageResult::Done) return true;
    error = std::string("the shipped ") + shipped + " is missing";
    return false;
  }
  std::vector<uint8_t> bytes;
  const HostFileRead read = ReadHostFile(file.string(), kMemoryImageHeaderBytes + kMemoryImageMaxBytes, bytes);
  if (!read.ok) {
    error = file.string() + " " + read.error;
    return false;
  }
  if (ParseMemoryImage(bytes, target) != MemoryImageResult::Done) {
    error = file.string() + " is not a memory-image file or is cut short";
    return false;
  }
  return true;
}

}  // namespace

int GlyphFitCost(const CellGrid& drawing, const GlyphSetStorage& main_set) {
  int cost = 0;
  for (int column = 1; column < kDrawingColumns; ++column) {
    for (int row = 1; row <= kLastRow; ++row) {
      const int code = drawing.At(row, column);
      if (!IsWeighed(code)) continue;
      if (IsEmpty(main_set, code)) {
        cost += kEmptyCellCost;
        continue;
      }
      const int right = column + 1 < kDrawingColumns ? drawing.At(row, column + 1) : 0;
      const int below = row < kLastRow ? drawing.At(row + 1, column) : 0;
      // Each edge between two weighed cells is looked at from both sides.
      cost += EdgeCost(main_set, code, right, Edge::Right) + EdgeCost(main_set, code, below, Edge::Bottom) +
              EdgeCost(main_set, code, drawing.At(row, column - 1), Edge::Left) +
              EdgeCost(main_set, code, drawing.At(row - 1, column), Edge::Top);
    }
  }
  return cost;
}

std::string SetSource::Describe() const {
  const std::string name(1, AsciiLower(letter));
  if (main_file.empty()) return "set " + name + " (shipped)";
  return "set " + name + " (" + main_file.filename().string() + ")";
}

std::vector<SetSource> FolderSetSources(const std::filesystem::path& folder) {
  const Drives drives = FolderDrive(folder);
  std::vector<SetSource> sources;
  try {
    for (const DirectoryEntry& entry : drives.List('A', "KRV-CHR.DA?")) {
      if (entry.is_directory || entry.name != "KRV-CHR" || entry.extension.size() != 3) continue;
      const char letter = entry.extension.back();
      sources.push_back(SetSource{letter, drives.Resolve("KRV-CHR.DA" + std::string(1, letter)), UserFileFor(drives, letter)});
    }
  } catch (const DosError&) {
    // A folder that cannot be listed brings no sets.
  }
  return sources;
}

SetSource ChooseSetSource(const CellGrid& drawing, const std::filesystem::path& folder, const SetRequest& request) {
  const Drives drives = FolderDrive(folder);
  std::vector<SetSource> candidates;
  if (!request.main_file.empty()) {
    const char letter = LetterOfFile(request.main_file);
    candidates.push_back(SetSource{letter, request.main_file, UserFileFor(drives, letter)});
  } else if (request.letter) {
    const char letter = AsciiUpper(*request.letter);
    candidates.push_back(SetSource{letter, FolderFile(drives, std::string("KRV-CHR.DA") + letter), UserFileFor(drives, letter)});
  } else {
    candidates = FolderSetSources(folder);
    if (candidates.empty()) {
      candidates.push_back(SetSource{'E', {}, UserFileFor(drives, 'E')});
      candidates.push_back(SetSource{'G', {}, UserFileFor(drives, 'G')});
    }
  }
  if (candidates.size() > 1) {
    // 64 KiB a set: kept off the stack.
    const auto set = std::make_unique<GlyphSetStorage>();
    int best_cost = 0;
    size_t best = candidates.size();
    for (size_t i = 0; i < candidates.size(); ++i) {
      std::string unused;
      set->fill(0);
      if (!LoadSet(candidates[i].main_file, ShippedMainName(candidates[i].letter), *set, unused)) continue;
      const int cost = GlyphFitCost(drawing, *set);
      if (best == candidates.size() || cost < best_cost) {
        best = i;
        best_cost = cost;
      }
    }
    if (best < candidates.size()) candidates.front() = candidates[best];
  }
  SetSource chosen = candidates.front();
  if (!request.user_file.empty()) chosen.user_file = request.user_file;
  return chosen;
}

bool LoadSets(const SetSource& source, GlyphSets& sets, std::string& error) {
  // Each set starts from nothing: a file shorter than a set leaves the rest blank. Cleared in
  // place, as the sets are too large for the small stacks of some hosts.
  const auto load = [&](GlyphSetId id, const std::filesystem::path& file, const char* shipped) {
    return sets.LoadSet(id, [&](std::span<uint16_t> target) {
      std::fill(target.begin(), target.end(), uint16_t{0});
      return LoadSet(file, shipped, target, error);
    });
  };
  return load(GlyphSetId::Main, source.main_file, ShippedMainName(source.letter)) &&
         load(GlyphSetId::User, source.user_file, ShippedUserName(source.letter));
}

}  // namespace korvidex
