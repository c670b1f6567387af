#include "nets/netlist.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <optional>
#include <tuple>

namespace korvidex {

namespace {

constexpr int kCells = kDrawingWords;
// How far text may stand from what it names: designators within three cells, values within
// two, label names within two columns and one row, pin numbers within one cell of the wire
// that leaves the pin.
constexpr int kTextReach = 3;
constexpr int kValueReach = 2;
constexpr int kLabelReach = 2;
constexpr int kPinNumberReach = 1;

int IndexOf(CellAt cell) { return cell.row + kDrawingRows * cell.column; }
CellAt CellOf(int index) { return {index % kDrawingRows, index / kDrawingRows}; }
bool Inside(CellAt cell) {
  return cell.row >= 0 && cell.row < kDrawingRows && cell.column >= 0 && cell.column < kDrawingColumns;
}
CellAt Step(CellAt cell, Side side, int cells = 1) {
  switch (side) {
    case Side::Left: return {cell.row, cell.column - cells};
    case Side::Right: return {cell.row, cell.column + cells};
    case Side::Up: return {cell.row - cells, cell.column};
    case Side::Down: return {cell.row + cells, cell.column};
  }
  return cell;
}
CellAt Step(CellAt cell, Direction direction, int cells) {
  constexpr int kRows[kDirections] = {0, -1, -1, -1, 0, 1, 1, 1};
  constexpr int kColumns[kDirections] = {-1, -1, 0, 1, 1, 1, 0, -1};
  const size_t at = static_cast<size_t>(direction);
  return {cell.row + kRows[at] * cells, cell.column + kColumns[at] * cells};
}
// Reading order: row by row, left to right.
bool ReadsBefore(CellAt a, CellAt b) { return std::tie(a.row, a.column) < std::tie(b.row, b.column); }

class UnionFind {
 public:
  explicit UnionFind(int size) : parent_(static_cast<size_t>(size)) { std::iota(parent_.begin(), parent_.end(), 0); }
  int Find(int item) {
    while (parent_[static_cast<size_t>(item)] != item) {
      int& up = parent_[static_cast<size_t>(item)];
      up = parent_[static_cast<size_t>(up)];
      item = up;
    }
    return item;
  }
  void Join(int a, int b) { parent_[static_cast<size_t>(Find(a))] = Find(b); }

 private:
  std::vector<int> parent_;
};

// A run of text cells on one row.
struct Word {
  std::string text;
  int row = 0;
  int first = 0;  // columns
  int last = 0;
  bool used = false;
};

// How far a word stands from a cell: the rows and columns between them, the larger first.
std::pair<int, int> Distance(const Word& word, CellAt cell) {
  const int rows = std::abs(word.row - cell.row);
  const int columns = cell.column < word.first ? word.first - cell.column
                      : cell.column > word.last ? cell.column - word.last
                                                : 0;
  return {std::max(rows, columns), rows + columns};
}

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The letters that designators of a kind of part may start with besides its own prefix:
// a relay's contact is K1, a zener Z1, a transformer's coils T1. Pads ("?") take any.
struct OtherDesignators {
  std::string_view prefix;
  std::array<std::string_view, 4> letters;
};
constexpr OtherDesignators kOtherDesignators[] = {
    {"R", {"RV", "VR"}},        {"C", {"VC"}},        {"L", {"T", "TR", "FB"}}, {"D", {"Z", "ZD", "LED", "BR"}},
    {"Q", {"T", "TR"}},         {"U", {"IC"}},        {"K", {"RL"}},           {"S", {"SW", "K", "RL", "CB"}},
    {"F", {"CB"}},              {"B", {"BT"}},        {"X", {"Y", "J", "P"}},  {"LP", {"H"}},
    {"V", {"B", "BT"}},         {"LS", {"BZ"}},       {"BZ", {"LS"}},          {"FB", {"L"}},
    {"J", {"JP"}},              {"AE", {"ANT"}},      {"MK", {"M"}}};
constexpr std::string_view kPadDesignators[] = {"R",  "RV", "C",  "L",  "T",  "D",  "Z",  "Q", "U",  "IC",
                                                "K",  "S",  "SW", "F",  "B",  "BT", "X",  "Y", "J",  "P",
                                                "LP", "M",  "V",  "I",  "LS", "MK", "AE", "BR", "BZ", "FB"};

// Whether designators starting with `letters` name parts of `prefix`, and whether as their
// own prefix (`own`).
bool NamesKind(std::string_view letters, std::string_view prefix, bool& own) {
  own = letters.starts_with(prefix) && prefix != "?";
  if (letters == prefix) return true;
  if (prefix == "?") {
    own = std::find(std::begin(kPadDesignators), std::end(kPadDesignators), letters) != std::end(kPadDesignators);
    return own;
  }
  for (const OtherDesignators& other : kOtherDesignators) {
    if (other.prefix != prefix) continue;
    return std::find(other.letters.begin(), other.letters.end(), letters) != other.letters.end() ||
           letters.starts_with(prefix);
  }
  return letters.starts_with(prefix);
}

// "R1", "LP12", "RV1", "Q3A"; or the part's own prefix with letters ("RC", "RE"). `own` says
// whether it starts with the part's own prefix.
bool IsDesignatorWord(std::string_view word, std::string_view prefix, bool& own) {
  if (word.size() > 6) return false;
  size_t letters = 0;
  while (letters < word.size() && IsUpper(word[letters])) ++letters;
  if (letters == 0) return false;
  if (letters == word.size()) {
    own = true;
    return prefix != "?" && word.starts_with(prefix) && word.size() <= 3;
  }
  size_t digits = letters;
  while (digits < word.size() && IsDigit(word[digits])) ++digits;
  if (digits == letters || digits - letters > 3) return false;
  if (digits + 1 < word.size() || (digits < word.size() && !IsUpper(word[digits]))) return false;
  return NamesKind(word.substr(0, letters), prefix, own);
}

// "10K", "4K7", "1N", "12V", "4060"; a type number "NE555", "BC547B".
bool IsValueWord(std::string_view word) {
  if (word.empty()) return false;
  if (IsDigit(word[0])) return true;
  size_t letters = 0;
  while (letters < word.size() && IsUpper(word[letters])) ++letters;
  size_t digits = letters;
  while (digits < word.size() && IsDigit(word[digits])) ++digits;
  return letters >= 1 && letters <= 4 && digits - letters >= 3;
}

// Orders "R2" before "R10" and "1" before "10": digits compare as numbers.
bool NaturalLess(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      size_t end_a = i, end_b = j;
      while (end_a < a.size() && IsDigit(a[end_a])) ++end_a;
      while (end_b < b.size() && IsDigit(b[end_b])) ++end_b;
      const std::string_view number_a = a.substr(i, end_a - i), number_b = b.substr(j, end_b - j);
      if (number_a.size() != number_b.size()) return number_a.size() < number_b.size();
      if (number_a != number_b) return number_a < number_b;
      i = end_a;
      j = end_b;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

// A claim of a word by something that wants a name: the best scores are taken first, and
// each word and each claimant is taken once.
struct Claim {
  std::tuple<int, int, int> score;
  int claimant;
  int word;
};
template <typename Take>
void Settle(std::vector<Claim>& claims, std::vector<Word>& words, std::vector<bool>& settled, Take take) {
  std::stable_sort(claims.begin(), claims.end(), [](const Claim& a, const Claim& b) { return a.score < b.score; });
  for (const Claim& claim : claims) {
    if (settled[static_cast<size_t>(claim.claimant)] || words[static_cast<size_t>(claim.word)].used) continue;
    settled[static_cast<size_t>(claim.claimant)] = true;
    words[static_cast<size_t>(claim.word)].used = true;
    take(claim.claimant, claim.word);
  }
}

// One lead found on a part cell, before the parts are numbered.
struct FoundLead {
  int cell = 0;
  int node = 0;
  Side side = Side::Left;
  std::string pin;
  int unit = 0;  // cells joined without a core between them
};

struct FoundPart {
  std::vector<int> cells;  // in reading order
  std::vector<FoundLead> leads;
  std::string prefix;
  int designator_word = -1;
  int top = kDrawingRows, bottom = -1, left = kDrawingColumns, right = -1;  // its frame
};

class NetFinder {
 public:
  NetFinder(const CellGrid& drawing, const LeadTable& table) : drawing_(drawing), table_(table), nodes_(kCells * kSides) {}

  Netlist Run() {
    ReadCells();
    FindParts();
    JoinEnds();
    ReadWords();
    NumberPinsFromText();
    NameParts();
    NameLabels();
    ReadValues();
    MergeSameDesignators();
    NumberRemainingPins();
    BuildParts();
    BuildNets();
    return std::move(result_);
  }

 private:
  const GlyphLeads& LeadsAt(int cell) const { return *cells_[static_cast<size_t>(cell)]; }
  int Node(int cell, int node) { return nodes_.Find(cell * kSides + node); }

  void ReadCells() {
    cells_.resize(kCells);
    for (int column = 0; column < kDrawingColumns; ++column) {
      for (int row = 0; row < kDrawingRows; ++row) {
        const int cell = IndexOf({row, column});
        const int code = drawing_.cells[static_cast<size_t>(cell)];
        cells_[static_cast<size_t>(cell)] = &table_.For(code);
        if (code >= kFirstUserCode && code <= kLastUserCode) result_.user_glyphs.push_back({row, column});
      }
    }
    std::sort(result_.user_glyphs.begin(), result_.user_glyphs.end(), ReadsBefore);
  }

  // Part cells that join each other (both ask) are one part; a coil that joins a bus piece
  // marked as a core takes it in.
  void FindParts() {
    UnionFind parts(kCells), units(kCells);
    core_.assign(kCells, false);
    std::vector<int> part_cells;
    for (int row = 0; row < kDrawingRows; ++row) {
      for (int column = 0; column < kDrawingColumns; ++column) {
        const int cell = IndexOf({row, column});
        const GlyphLeads& leads = LeadsAt(cell);
        if (leads.kind != GlyphClass::Part) continue;
        part_cells.push_back(cell);
        for (int way = 0; way < kDirections; ++way) {
          const Direction direction = static_cast<Direction>(way);
          const int distance = leads.join[static_cast<size_t>(direction)];
          if (distance == 0) continue;
          const CellAt other_at = Step(CellOf(cell), direction, distance);
          if (!Inside(other_at)) continue;
          const int other = IndexOf(other_at);
          const GlyphLeads& other_leads = LeadsAt(other);
          if (other_leads.kind == GlyphClass::Part &&
              other_leads.join[static_cast<size_t>(Opposite(direction))] == distance) {
            // A core joins the coils round it into one part; each coil stays a unit of its own.
            parts.Join(cell, other);
            if (!leads.core && !other_leads.core) units.Join(cell, other);
          } else if (distance == 1 && other_leads.kind == GlyphClass::Bus && other_leads.core) {
            parts.Join(cell, other);
            core_[static_cast<size_t>(other)] = true;
          }
        }
      }
    }
    std::vector<int> part_by_root(kCells, -1), unit_by_root(kCells, -1);
    int units_found = 0;
    for (const int cell : part_cells) {
      int& part_index = part_by_root[static_cast<size_t>(parts.Find(cell))];
      if (part_index < 0) {
        part_index = static_cast<int>(found_.size());
        found_.emplace_back();
        found_.back().prefix = std::string(LeadsAt(cell).name.View());
      }
      FoundPart& part = found_[static_cast<size_t>(part_index)];
      // The prefix is that of the first cell with leads (a resistor's, not the light arrows'
      // above it), or of the first cell where none has leads.
      const bool had_leads = !part.leads.empty();
      part.cells.push_back(cell);
      int& unit = unit_by_root[static_cast<size_t>(units.Find(cell))];
      if (unit < 0) unit = units_found++;
      AddLeads(part, cell, unit);
      if (!had_leads && !part.leads.empty()) part.prefix = std::string(LeadsAt(cell).name.View());
    }
    // Core pieces belong to the part of the coil beside them.
    for (int cell = 0; cell < kCells; ++cell) {
      if (!core_[static_cast<size_t>(cell)]) continue;
      const int part = part_by_root[static_cast<size_t>(parts.Find(cell))];
      found_[static_cast<size_t>(part)].cells.push_back(cell);
    }
    // A part without a single lead (a frame, an ornament) connects nothing: it is no part.
    std::erase_if(found_, [](const FoundPart& part) { return part.leads.empty(); });
    for (FoundPart& part : found_) {
      std::sort(part.cells.begin(), part.cells.end(),
                [](int a, int b) { return ReadsBefore(CellOf(a), CellOf(b)); });
      for (const int cell : part.cells) {
        const CellAt at = CellOf(cell);
        part.top = std::min(part.top, at.row);
        part.bottom = std::max(part.bottom, at.row);
        part.left = std::min(part.left, at.column);
        part.right = std::max(part.right, at.column);
      }
    }
  }

  // The leads of one part cell; a lead that faces a cell of its own part is inside the part.
  void AddLeads(FoundPart& part, int cell, int unit) {
    const GlyphLeads& leads = LeadsAt(cell);
    std::array<bool, kSides> added{};
    for (const Side side : kAllSides) {
      const size_t at = static_cast<size_t>(side);
      if (leads.end[at] != EndKind::Lead || added[leads.node[at]]) continue;
      const CellAt outside = Step(CellOf(cell), side);
      if (Inside(outside) && LeadsAt(IndexOf(outside)).kind == GlyphClass::Part &&
          PartsJoined(cell, IndexOf(outside))) {
        continue;
      }
      added[leads.node[at]] = true;
      // A lead with ends on several sides (a pad) leaves the part where a wire meets it.
      Side leaves = side;
      for (const Side other : kAllSides) {
        const size_t other_at = static_cast<size_t>(other);
        if (leads.end[other_at] == EndKind::Lead && leads.node[other_at] == leads.node[at] && Meets(cell, other)) {
          leaves = other;
          break;
        }
      }
      part.leads.push_back({cell, leads.node[at], leaves, std::string(leads.pin[leads.node[at]].View()), unit});
    }
  }

  // Whether the end on `side` of `cell` meets an end of the cell beside it.
  bool Meets(int cell, Side side) const {
    const EndKind end = LeadsAt(cell).end[static_cast<size_t>(side)];
    const CellAt other_at = Step(CellOf(cell), side);
    if (end == EndKind::None || !Inside(other_at)) return false;
    const EndKind other_end = LeadsAt(IndexOf(other_at)).end[static_cast<size_t>(Opposite(side))];
    return other_end != EndKind::None && (end == EndKind::Bus) == (other_end == EndKind::Bus);
  }

  // Whether two neighbouring part cells ask to join each other.
  bool PartsJoined(int cell, int other) const {
    for (const Side side : kAllSides) {
      const CellAt at = Step(CellOf(cell), side);
      if (!Inside(at) || IndexOf(at) != other) continue;
      return LeadsAt(cell).join[static_cast<size_t>(DirectionOf(side))] == 1 &&
             LeadsAt(other).join[static_cast<size_t>(Opposite(DirectionOf(side)))] == 1;
    }
    return false;
  }

  // Ends that face each other across a cell edge meet: a wire or a lead with a wire or a lead,
  // a bus with a bus.
  void JoinEnds() {
    for (int column = 0; column < kDrawingColumns; ++column) {
      for (int row = 0; row < kDrawingRows; ++row) {
        const int cell = IndexOf({row, column});
        const GlyphLeads& leads = LeadsAt(cell);
        for (const Side side : {Side::Right, Side::Down}) {
          const EndKind end = leads.end[static_cast<size_t>(side)];
          if (end == EndKind::None) continue;
          const CellAt other_at = Step({row, column}, side);
          if (!Inside(other_at)) continue;
          const int other = IndexOf(other_at);
          const GlyphLeads& other_leads = LeadsAt(other);
          if (!Meets(cell, side)) continue;
          if (end == EndKind::Bus && (core_[static_cast<size_t>(cell)] || core_[static_cast<size_t>(other)])) continue;
          nodes_.Join(cell * kSides + leads.node[static_cast<size_t>(side)],
                      other * kSides + other_leads.node[static_cast<size_t>(Opposite(side))]);
        }
      }
    }
  }

  void ReadWords() {
    for (int row = 0; row < kDrawingRows; ++row) {
      for (int column = 0; column < kDrawingColumns; ++column) {
        const int cell = IndexOf({row, column});
        if (LeadsAt(cell).kind != GlyphClass::Text) continue;
        const int code = drawing_.cells[static_cast<size_t>(cell)];
        const char character = code > 32 && code < 127 ? static_cast<char>(code) : '?';
        const bool continues = !words_.empty() && words_.back().row == row && words_.back().last == column - 1;
        if (!continues) words_.push_back({std::string(), row, column, column});
        words_.back().text += character;
        words_.back().last = column;
      }
    }
    words_by_row_.assign(kDrawingRows, {});
    for (size_t word = 0; word < words_.size(); ++word)
      words_by_row_[static_cast<size_t>(words_[word].row)].push_back(static_cast<int>(word));
  }

  // A pin without a name takes the number written beside the wire that leaves it: above a
  // wire across, right of a wire down, before the other sides.
  void NumberPinsFromText() {
    std::vector<std::pair<int, int>> pins;  // part, lead
    std::vector<Claim> claims;
    for (size_t part = 0; part < found_.size(); ++part) {
      for (size_t lead = 0; lead < found_[part].leads.size(); ++lead) {
        const FoundLead& found = found_[part].leads[lead];
        if (!found.pin.empty()) continue;
        const CellAt outside = Step(CellOf(found.cell), found.side);
        const bool across = found.side == Side::Left || found.side == Side::Right;
        for (const int word : WordsNear(outside.row, outside.row, outside.column, outside.column, kPinNumberReach)) {
          const Word& candidate = words_[static_cast<size_t>(word)];
          if (!IsDigits(candidate.text) || candidate.text.size() > 3) continue;
          const auto [distance, steps] = Distance(candidate, outside);
          if (distance > kPinNumberReach) continue;
          const bool preferred = across ? candidate.row < outside.row : candidate.first > outside.column;
          claims.push_back({{distance, preferred ? 0 : 1, steps}, static_cast<int>(pins.size()), word});
        }
        pins.emplace_back(static_cast<int>(part), static_cast<int>(lead));
      }
    }
    std::vector<bool> settled(pins.size(), false);
    Settle(claims, words_, settled, [&](int pin, int word) {
      const auto [part, lead] = pins[static_cast<size_t>(pin)];
      found_[static_cast<size_t>(part)].leads[static_cast<size_t>(lead)].pin = words_[static_cast<size_t>(word)].text;
    });
  }

  // How far a word stands from a part: from its nearest cell, or nothing when it stands
  // inside the part's frame (a chip's name and type).
  std::pair<int, int> DistanceToPart(const Word& word, const FoundPart& part) const {
    if (word.row > part.top && word.row < part.bottom && word.first > part.left && word.last < part.right) return {0, 0};
    std::pair<int, int> nearest{kDrawingColumns, 0};
    for (const int cell : part.cells) nearest = std::min(nearest, Distance(word, CellOf(cell)));
    return nearest;
  }

  // The words that reach into the frame `top`..`bottom`, `left`..`right` widened by `reach`.
  std::vector<int> WordsNear(int top, int bottom, int left, int right, int reach) const {
    std::vector<int> near;
    for (int row = std::max(0, top - reach); row <= std::min(kDrawingRows - 1, bottom + reach); ++row) {
      for (const int word : words_by_row_[static_cast<size_t>(row)]) {
        const Word& candidate = words_[static_cast<size_t>(word)];
        if (candidate.last >= left - reach && candidate.first <= right + reach) near.push_back(word);
      }
    }
    return near;
  }
  std::vector<int> WordsNear(const FoundPart& part, int reach) const {
    return WordsNear(part.top, part.bottom, part.left, part.right, reach);
  }

  // The nearest designator-like text names a part, text that starts with its own prefix first,
  // then the other designators of its kind; inside a part's frame only its own prefix names
  // it (the rest are its pins' names).
  void NameParts() {
    std::vector<Claim> claims;
    for (size_t part = 0; part < found_.size(); ++part) {
      for (const int word : WordsNear(found_[part], kTextReach)) {
        const Word& candidate = words_[static_cast<size_t>(word)];
        bool own = false;
        if (candidate.used || !IsDesignatorWord(candidate.text, found_[part].prefix, own)) continue;
        const std::pair<int, int> nearest = DistanceToPart(candidate, found_[part]);
        if (nearest.first > kTextReach || (nearest.first == 0 && !own)) continue;
        claims.push_back({{own ? 0 : 1, nearest.first, nearest.second}, static_cast<int>(part), word});
      }
    }
    std::vector<bool> settled(found_.size(), false);
    Settle(claims, words_, settled,
           [&](int part, int word) { found_[static_cast<size_t>(part)].designator_word = word; });
  }

  // A label without a name of its own takes the nearest text beside it (its row first, then
  // the rows above and below) that is not a bare number.
  void NameLabels() {
    std::vector<int> labels;
    std::vector<Claim> claims;
    for (int row = 0; row < kDrawingRows; ++row) {
      for (int column = 0; column < kDrawingColumns; ++column) {
        const int cell = IndexOf({row, column});
        const GlyphLeads& leads = LeadsAt(cell);
        if (leads.kind != GlyphClass::Label) continue;
        const int label = static_cast<int>(labels.size());
        labels.push_back(cell);
        label_names_.push_back(std::string(leads.name.View()));
        if (!leads.name.Empty()) continue;
        for (const int word : WordsNear(row, row, column, column, kLabelReach)) {
          const Word& candidate = words_[static_cast<size_t>(word)];
          if (candidate.used || IsDigits(candidate.text)) continue;
          const auto [distance, steps] = Distance(candidate, {row, column});
          const int rows = std::abs(candidate.row - row);
          if (distance <= kLabelReach && rows <= 1) claims.push_back({{rows, distance, steps}, label, word});
        }
      }
    }
    std::vector<bool> settled(labels.size(), false);
    Settle(claims, words_, settled, [&](int label, int word) {
      label_names_[static_cast<size_t>(label)] = words_[static_cast<size_t>(word)].text;
    });
    label_cells_ = labels;
  }

  // A value stands right after the designator ("R1 10K"), or is the nearest value-like text.
  void ReadValues() {
    values_.assign(found_.size(), -1);
    for (size_t part = 0; part < found_.size(); ++part) {
      const int designator = found_[part].designator_word;
      if (designator < 0) continue;
      const Word& name = words_[static_cast<size_t>(designator)];
      for (const int word : words_by_row_[static_cast<size_t>(name.row)]) {
        Word& next = words_[static_cast<size_t>(word)];
        if (next.first == name.last + 2 && !next.used && IsValueWord(next.text)) {
          next.used = true;
          values_[part] = word;
        }
      }
    }
    std::vector<Claim> claims;
    for (size_t part = 0; part < found_.size(); ++part) {
      if (values_[part] >= 0) continue;
      for (const int word : WordsNear(found_[part], kValueReach)) {
        const Word& candidate = words_[static_cast<size_t>(word)];
        if (candidate.used || !IsValueWord(candidate.text)) continue;
        const std::pair<int, int> nearest = DistanceToPart(candidate, found_[part]);
        if (nearest.first <= kValueReach) claims.push_back({{nearest.first, nearest.second, 0}, static_cast<int>(part), word});
      }
    }
    std::vector<bool> settled(found_.size(), false);
    for (size_t part = 0; part < found_.size(); ++part) settled[part] = values_[part] >= 0;
    Settle(claims, words_, settled, [&](int part, int word) { values_[static_cast<size_t>(part)] = word; });
  }

  // Parts that carry the same designator are one part drawn in pieces (a relay's coil and its
  // contact): the later pieces join the first as units of their own.
  void MergeSameDesignators() {
    std::map<std::string, size_t> first_by_name;
    for (size_t part = 0; part < found_.size(); ++part) {
      const int word = found_[part].designator_word;
      if (word < 0) continue;
      const auto [first, added] = first_by_name.emplace(words_[static_cast<size_t>(word)].text, part);
      if (added) continue;
      FoundPart& into = found_[first->second];
      int next_unit = 0;
      for (const FoundLead& lead : into.leads) next_unit = std::max(next_unit, lead.unit + 1);
      for (FoundLead lead : found_[part].leads) {
        lead.unit += next_unit;
        into.leads.push_back(lead);
      }
      into.cells.insert(into.cells.end(), found_[part].cells.begin(), found_[part].cells.end());
      if (values_[first->second] < 0) values_[first->second] = values_[part];
      found_[part] = FoundPart{};
      found_[part].designator_word = -2;  // merged away
    }
  }

  // Pins still without a name are numbered round the part as a chip's are. Repeated numbers
  // (two coils of a transformer, two halves of a fuse) are numbered again unit by unit.
  void NumberRemainingPins() {
    for (size_t part = 0; part < found_.size(); ++part) {
      FoundPart& found = found_[part];
      if (found.designator_word == -2) continue;
      std::vector<FoundLead*> unnamed;
      std::vector<std::string> taken;
      for (FoundLead& lead : found.leads) {
        if (lead.pin.empty()) unnamed.push_back(&lead);
        else taken.push_back(lead.pin);
      }
      if (!unnamed.empty()) {
        // Counter-clockwise round the part's middle, from pin 1 where the text numbers one,
        // else from the top left corner: down the left side first, as a chip's pins go.
        double middle_row = 0, middle_column = 0;
        for (const int cell : found.cells) {
          middle_row += CellOf(cell).row;
          middle_column += CellOf(cell).column;
        }
        middle_row /= static_cast<double>(found.cells.size());
        middle_column /= static_cast<double>(found.cells.size());
        const auto angle = [&](int cell) {
          return std::atan2(middle_row - CellOf(cell).row, CellOf(cell).column - middle_column);
        };
        double start = std::atan2(1.0, -1.0);
        for (const FoundLead& lead : found.leads)
          if (lead.pin == "1") start = angle(lead.cell);
        const auto walk = [&](const FoundLead* lead) {
          double turn = angle(lead->cell) - start;
          while (turn < 0) turn += 2 * std::numbers::pi;
          return std::pair(turn, lead->cell);
        };
        std::sort(unnamed.begin(), unnamed.end(), [&](const FoundLead* a, const FoundLead* b) { return walk(a) < walk(b); });
        int number = 0;
        std::string numbered;
        for (FoundLead* lead : unnamed) {
          do ++number;
          while (std::find(taken.begin(), taken.end(), std::to_string(number)) != taken.end());
          lead->pin = std::to_string(number);
          (numbered += numbered.empty() ? "" : " ") += lead->pin;
        }
        position_notes_.push_back({static_cast<int>(part), numbered});
      }
      RenumberRepeats(found);
    }
  }

  static void RenumberRepeats(FoundPart& part) {
    std::vector<std::string> pins;
    for (const FoundLead& lead : part.leads) pins.push_back(lead.pin);
    std::sort(pins.begin(), pins.end());
    if (std::adjacent_find(pins.begin(), pins.end()) == pins.end()) return;
    std::vector<FoundLead*> numbered;
    for (FoundLead& lead : part.leads)
      if (IsDigits(lead.pin)) numbered.push_back(&lead);
    std::stable_sort(numbered.begin(), numbered.end(), [](const FoundLead* a, const FoundLead* b) {
      if (a->unit != b->unit) return a->unit < b->unit;
      if (a->pin != b->pin) return NaturalLess(a->pin, b->pin);
      return ReadsBefore(CellOf(a->cell), CellOf(b->cell));
    });
    int number = 0;
    for (FoundLead* lead : numbered) lead->pin = std::to_string(++number);
  }

  void BuildParts() {
    // Designators: those read from the drawing, then "R?1" for each prefix in reading order.
    std::vector<size_t> order;
    std::map<std::string, int> unnamed_count;
    for (size_t part = 0; part < found_.size(); ++part) {
      if (found_[part].designator_word == -2) continue;
      order.push_back(part);
    }
    std::vector<std::string> designators(found_.size());
    for (const size_t part : order) {
      const int word = found_[part].designator_word;
      const std::string prefix = found_[part].prefix == "?" ? "X" : found_[part].prefix;
      designators[part] = word >= 0 ? words_[static_cast<size_t>(word)].text
                                    : prefix + "?" + std::to_string(++unnamed_count[prefix]);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return NaturalLess(designators[a], designators[b]); });
    std::vector<int> index_of(found_.size(), -1);
    for (const size_t part : order) {
      index_of[part] = static_cast<int>(result_.parts.size());
      Part built;
      built.designator = designators[part];
      built.designator_read = found_[part].designator_word >= 0;
      if (values_[part] >= 0) built.value = words_[static_cast<size_t>(values_[part])].text;
      std::vector<int> cells = found_[part].cells;
      std::sort(cells.begin(), cells.end(), [](int a, int b) { return ReadsBefore(CellOf(a), CellOf(b)); });
      for (const int cell : cells) {
        built.cells.push_back(CellOf(cell));
        built.codes.push_back(drawing_.cells[static_cast<size_t>(cell)]);
      }
      std::vector<FoundLead> leads = found_[part].leads;
      std::stable_sort(leads.begin(), leads.end(),
                       [](const FoundLead& a, const FoundLead& b) { return NaturalLess(a.pin, b.pin); });
      for (const FoundLead& lead : leads) {
        built.leads.push_back(static_cast<int>(result_.leads.size()));
        result_.leads.push_back({index_of[part], lead.pin, CellOf(lead.cell), lead.side, Node(lead.cell, lead.node)});
      }
      if (!built.designator_read) result_.notes.push_back({"no designator for " + built.designator, built.cells.front()});
      result_.parts.push_back(std::move(built));
    }
    for (const auto& [part, pins] : position_notes_) {
      if (index_of[static_cast<size_t>(part)] < 0) continue;
      const Part& built = result_.parts[static_cast<size_t>(index_of[static_cast<size_t>(part)])];
      result_.notes.push_back({"pins of " + built.designator + " numbered by their place: " + pins, built.cells.front()});
    }
  }

  void BuildNets() {
    // For now each lead's `net` holds its node's root; the nets take their places below.
    struct Gathered {
      std::vector<int> leads;
      std::vector<int> labels;  // indices into label_cells_
      std::vector<int> taps;    // bus roots
      std::tuple<int, int, int> first{kDrawingRows, 0, 0};  // row, column and side of its first end
    };
    // Gathered by the root node of each net; the roots are kept in the order they were met.
    std::vector<int> gathered_at(static_cast<size_t>(kCells) * kSides, -1);
    std::vector<std::pair<int, Gathered>> gathered;
    gathered.reserve(result_.leads.size() + label_cells_.size());
    const auto gather = [&](int root) -> Gathered& {
      int& at = gathered_at[static_cast<size_t>(root)];
      if (at < 0) {
        at = static_cast<int>(gathered.size());
        gathered.emplace_back(root, Gathered{});
      }
      return gathered[static_cast<size_t>(at)].second;
    };
    for (size_t lead = 0; lead < result_.leads.size(); ++lead) {
      Gathered& net = gather(result_.leads[lead].net);
      net.leads.push_back(static_cast<int>(lead));
      const PartLead& found = result_.leads[lead];
      net.first = std::min(net.first, std::tuple(found.cell.row, found.cell.column, static_cast<int>(found.side)));
    }
    for (size_t label = 0; label < label_cells_.size(); ++label) {
      const int root = Node(label_cells_[label], 0);
      Gathered& net = gather(root);
      net.labels.push_back(static_cast<int>(label));
      const CellAt at = CellOf(label_cells_[label]);
      net.first = std::min(net.first, std::tuple(at.row, at.column, 0));
    }
    std::vector<int> bus_by_root(static_cast<size_t>(kCells) * kSides, 0);  // bus number + 1
    for (int cell = 0; cell < kCells; ++cell) {
      if (LeadsAt(cell).kind != GlyphClass::BusEntry) continue;
      const int bus_root = Node(cell, 0);
      gather(Node(cell, 1)).taps.push_back(bus_root);
    }

    // Nets with leads, named by their labels (named ones first), the others N1, N2, ... in
    // reading order.
    std::vector<std::pair<int, Gathered*>> kept;
    for (auto& [root, net] : gathered) {
      // A net holds part leads, or joins two labels (terminals wired to each other).
      if (!net.leads.empty() || net.labels.size() > 1) {
        kept.emplace_back(root, &net);
        continue;
      }
      for (const int label : net.labels) {
        const std::string& name = label_names_[static_cast<size_t>(label)];
        result_.notes.push_back({"label " + (name.empty() ? std::string("without a name") : name) + " meets no lead",
                                 CellOf(label_cells_[static_cast<size_t>(label)])});
      }
    }
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second->first < b.second->first; });
    // Labels of one name are one net, wherever they stand.
    std::vector<Net> nets;
    std::vector<std::vector<int>> roots;
    nets.reserve(kept.size());
    roots.reserve(kept.size());
    std::map<std::string, size_t> named;
    int unnamed = 0;
    for (const auto& [root, net_found] : kept) {
      std::vector<std::string> defaults, texts;
      for (const int label : net_found->labels) {
        const std::string& name = label_names_[static_cast<size_t>(label)];
        const bool fixed = !LeadsAt(label_cells_[static_cast<size_t>(label)]).name.Empty();
        if (name.empty()) {
          result_.notes.push_back({"label without a name", CellOf(label_cells_[static_cast<size_t>(label)])});
          continue;
        }
        std::vector<std::string>& names = fixed ? defaults : texts;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      }
      defaults.insert(defaults.end(), texts.begin(), texts.end());
      size_t at = nets.size();
      if (defaults.empty()) {
        nets.emplace_back().name = "N" + std::to_string(++unnamed);
      } else if (const auto found = named.find(defaults.front()); found != named.end()) {
        at = found->second;
      } else {
        named.emplace(defaults.front(), at);
        nets.emplace_back().name = defaults.front();
      }
      if (at == roots.size()) roots.emplace_back();
      Net& net = nets[at];
      roots[at].push_back(root);
      for (size_t alias = 1; alias < defaults.size(); ++alias) {
        if (std::find(net.aliases.begin(), net.aliases.end(), defaults[alias]) == net.aliases.end())
          net.aliases.push_back(defaults[alias]);
      }
      net.leads.insert(net.leads.end(), net_found->leads.begin(), net_found->leads.end());
      net.labels += static_cast<int>(net_found->labels.size());
      for (const int bus_root : net_found->taps) {
        int& bus = bus_by_root[static_cast<size_t>(bus_root)];
        if (bus == 0) {
          result_.buses.push_back({"BUS" + std::to_string(result_.buses.size() + 1), {}});
          bus = static_cast<int>(result_.buses.size());
        }
        if (std::find(net.buses.begin(), net.buses.end(), bus - 1) == net.buses.end()) net.buses.push_back(bus - 1);
      }
    }

    // Named nets by name, then the numbered ones.
    std::vector<size_t> order(nets.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<bool> numbered(nets.size());
    for (size_t net = 0; net < nets.size(); ++net) numbered[net] = named.find(nets[net].name) == named.end();
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) -> bool {
      if (numbered[a] != numbered[b]) return numbered[b];
      return !numbered[a] && NaturalLess(nets[a].name, nets[b].name);
    });
    std::vector<int> net_by_root(static_cast<size_t>(kCells) * kSides, -1);
    for (const size_t at : order) {
      for (const int root : roots[at]) net_by_root[static_cast<size_t>(root)] = static_cast<int>(result_.nets.size());
      result_.nets.push_back(std::move(nets[at]));
    }
    for (size_t net = 0; net < result_.nets.size(); ++net) {
      Net& built = result_.nets[net];
      for (const int bus : built.buses) result_.buses[static_cast<size_t>(bus)].nets.push_back(static_cast<int>(net));
      for (const int lead : built.leads) result_.leads[static_cast<size_t>(lead)].net = static_cast<int>(net);
      // The parts stand in the order of their designators, and each part's leads in the
      // order of their pins.
      std::sort(built.leads.begin(), built.leads.end());
      if (built.leads.size() == 1 && built.labels == 0 && built.buses.empty())
        result_.unconnected.push_back(built.leads.front());
    }
    std::sort(result_.unconnected.begin(), result_.unconnected.end());

    result_.cell_nets.assign(static_cast<size_t>(kCells) * kSides, -1);
    for (int cell = 0; cell < kCells; ++cell) {
      const GlyphLeads& leads = LeadsAt(cell);
      for (const Side side : kAllSides) {
        const size_t at = static_cast<size_t>(side);
        if (leads.end[at] == EndKind::None || leads.end[at] == EndKind::Bus) continue;
        result_.cell_nets[static_cast<size_t>(cell) * kSides + leads.node[at]] =
            net_by_root[static_cast<size_t>(Node(cell, leads.node[at]))];
      }
    }
  }

  const CellGrid& drawing_;
  const LeadTable& table_;
  UnionFind nodes_;
  std::vector<const GlyphLeads*> cells_;
  std::vector<bool> core_;
  std::vector<FoundPart> found_;
  std::vector<Word> words_;
  std::vector<std::vector<int>> words_by_row_;  // word indices, left to right
  std::vector<int> label_cells_;
  std::vector<std::string> label_names_;
  std::vector<int> values_;
  std::vector<std::pair<int, std::string>> position_notes_;
  Netlist result_;
};

}  // namespace

std::vector<int> Netlist::NetsAt(CellAt cell) const {
  std::vector<int> found;
  if (!Inside(cell) || cell_nets.empty()) return found;
  for (int node = 0; node < kSides; ++node) {
    const int net = cell_nets[static_cast<size_t>(IndexOf(cell)) * kSides + static_cast<size_t>(node)];
    if (net >= 0 && std::find(found.begin(), found.end(), net) == found.end()) found.push_back(net);
  }
  return found;
}

std::string LeadName(const Netlist& netlist, int lead) {
  const PartLead& found = netlist.leads[static_cast<size_t>(lead)];
  return netlist.parts[static_cast<size_t>(found.part)].designator + "." + found.pin;
}

Netlist FindNets(const CellGrid& drawing, const LeadTable& table) { return NetFinder(drawing, table).Run(); }

}  // namespace korvidex
