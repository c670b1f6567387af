#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "assets/shipped_disk.h"
#include "core/glyph_sets.h"
#include "core/memory_image.h"
#include "tools/source/glyph_source.h"

#include "tests/assets/shipped_sets.h"

namespace korvidex {
namespace {

// Pixel attribute of a glyph of a main set.
int Pixel(const GlyphSetStorage& set, int code, int x, int y) {
  const uint16_t word = set[y * kGlyphsPerSet + code];
  const int shift = (x < 4 ? 0 : 8) + 6 - 2 * (x % 4);
  return word >> shift & 3;
}

enum class Side { Right, Down };
// Whether the figure must be closed, or only its joins are checked.
enum class Ends { Closed, Open };
// Whether every pair of neighbours must touch, or only match where one of them is drawn
// (the cells of a part that meet at a corner of the part, not along an edge).
enum class Touching { EveryPair, WhereDrawn };

// The pixels of `code` along one edge: the right column or the bottom row, or with
// `far` false the left column or the top row.
std::string Edge(const GlyphSetStorage& set, int code, Side side, bool far) {
  std::string edge;
  for (int k = 0; k < 8; ++k) {
    const int at = far ? 7 : 0;
    edge += Pixel(set, code, side == Side::Right ? at : k, side == Side::Right ? k : at) != 0 ? '#' : '.';
  }
  return edge;
}

// Checks a figure of cells (0 = no cell): where two neighbours both hold a glyph their
// facing edges must be the same pixels and not empty; where a glyph faces an empty cell or
// the outside, its edge must be empty (no line runs into nothing).
void ExpectJoined(const GlyphSetStorage& set, const std::vector<std::vector<int>>& figure, const std::string& what,
                  Ends ends = Ends::Closed, Touching touching = Touching::EveryPair) {
  const int rows = static_cast<int>(figure.size());
  for (int r = 0; r < rows; ++r) {
    const int columns = static_cast<int>(figure[r].size());
    for (int c = 0; c < columns; ++c) {
      const int code = figure[r][c];
      const int right = c + 1 < columns ? figure[r][c + 1] : 0;
      const int below = r + 1 < rows && c < static_cast<int>(figure[r + 1].size()) ? figure[r + 1][c] : 0;
      const int left = c > 0 ? figure[r][c - 1] : 0;
      const int above = r > 0 && c < static_cast<int>(figure[r - 1].size()) ? figure[r - 1][c] : 0;
      if (code == 0) continue;
      const std::string where = what + ": code " + std::to_string(code) + " at row " + std::to_string(r) +
                                " column " + std::to_string(c);
      if (right != 0) {
        EXPECT_EQ(Edge(set, code, Side::Right, true), Edge(set, right, Side::Right, false)) << where << " to the right";
        if (touching == Touching::EveryPair)
          EXPECT_NE(Edge(set, code, Side::Right, true), "........") << where << " to the right";
      } else if (ends == Ends::Closed) {
        EXPECT_EQ(Edge(set, code, Side::Right, true), "........") << where << " runs off to the right";
      }
      if (below != 0) {
        EXPECT_EQ(Edge(set, code, Side::Down, true), Edge(set, below, Side::Down, false)) << where << " below";
        if (touching == Touching::EveryPair) EXPECT_NE(Edge(set, code, Side::Down, true), "........") << where << " below";
      } else if (ends == Ends::Closed) {
        EXPECT_EQ(Edge(set, code, Side::Down, true), "........") << where << " runs off downwards";
      }
      if (left == 0 && ends == Ends::Closed) {
        EXPECT_EQ(Edge(set, code, Side::Right, false), "........") << where << " runs off to the left";
      }
      if (above == 0 && ends == Ends::Closed) {
        EXPECT_EQ(Edge(set, code, Side::Down, false), "........") << where << " runs off upwards";
      }
    }
  }
}

// The code of the glyph that a main set's source names so.
int CodeNamed(const char* set, const std::string& name) {
  static std::map<std::string, std::map<std::string, int>> codes;
  std::map<std::string, int>& by_name = codes[set];
  if (by_name.empty()) {
    CompiledGlyphSet compiled;
    SourceError error;
    const char* source = std::string(set) == "KRV-CHR.DAE" ? "electronics.glyphs" : "general.glyphs";
    EXPECT_TRUE(CompileGlyphSource(ReadAssetSource(source), compiled, error)) << source << ":" << error.line;
    for (const auto& [code, glyph_name] : compiled.names) by_name.emplace(glyph_name, code);
  }
  const auto found = by_name.find(name);
  EXPECT_NE(found, by_name.end()) << set << " has no glyph named " << name;
  return found == by_name.end() ? 0 : found->second;
}

struct LineStyleCase {
  int offset;          // pieces at offset + 216 .. offset + 223
  const char* tee;     // the first of the style's tees: stem down, then left, up, right
  const char* crossing;
};
constexpr LineStyleCase kStyles[] = {{-84, "double-tee-down", "double-crossing"},
                                     {-68, "dashed-tee-down", "dashed-crossing"},
                                     {0, "wire-tee-down", "crossing"},
                                     {176, "track-tee-down", "track-crossing"}};

TEST(LineStyles, PiecesCornersTeesAndCrossingsOfEveryStyleCloseAFigure) {
  for (const char* name : {"KRV-CHR.DAE", "KRV-CHR.DAG"}) {
    const GlyphSetStorage set = LoadShippedSet(name);
    for (const LineStyleCase& style : kStyles) {
      const int h = style.offset + 216, v = style.offset + 217, h2 = style.offset + 218, v2 = style.offset + 219;
      const int up_right = style.offset + 220, right_down = style.offset + 221, down_left = style.offset + 222,
                left_up = style.offset + 223;
      const int tees = CodeNamed(name, style.tee), crossing = CodeNamed(name, style.crossing);
      const int tee_down = tees, tee_left = tees + 1, tee_up = tees + 2, tee_right = tees + 3;
      // A window of four panes, with both kinds of straight piece on every side.
      const std::vector<std::vector<int>> figure = {
          {right_down, h, h2, tee_down, h2, h, down_left},
          {v, 0, 0, v, 0, 0, v2},
          {tee_right, h2, h, crossing, h, h2, tee_left},
          {v2, 0, 0, v2, 0, 0, v},
          {up_right, h, h2, tee_up, h2, h, left_up},
      };
      ExpectJoined(set, figure, std::string(name) + " style " + std::to_string(style.offset));
    }
  }
}

TEST(LineStyles, KeypadTurnsJoinTheCornerToTheNewPiece) {
  // The corner stored and the piece placed one cell on, for each turn of the keypad
  // drawing (adjustment 0 and 2), must join: the corner's edge meets the new piece's.
  const GlyphSetStorage set = LoadShippedSet("KRV-CHR.DAE");
  for (const LineStyleCase& style : kStyles) {
    for (const int adjustment : {0, 2}) {
      const int l = style.offset;
      const std::string what = "style " + std::to_string(l) + " adjustment " + std::to_string(adjustment);
      // Going left, then down: corner l + 221, new piece l + 219 - a below it.
      ExpectJoined(set, {{l + 221, l + 218}, {l + 219 - adjustment, 0}}, what + " left then down", Ends::Open);
      // Going right, then up: corner l + 223, new piece l + 217 above it.
      ExpectJoined(set, {{l + 217, 0}, {l + 223, 0}}, what + " right then up", Ends::Open);
      // Going down, then right: corner l + 220, new piece l + 218 - a to its right.
      ExpectJoined(set, {{l + 217, 0}, {l + 220, l + 218 - adjustment}}, what + " down then right", Ends::Open);
    }
  }
}

TEST(LineStyles, MixedSingleAndDoubleCornersAndTeesCloseABoxOfEachKind) {
  const GlyphSetStorage set = LoadShippedSet("KRV-CHR.DAG");
  // Double lines across with single lines down, and single lines across with double lines
  // down; every mixed corner and tee turns up in one of the two.
  ExpectJoined(set, {{260, 132, 268, 132, 265}, {217, 0, 217, 0, 217}, {267, 132, 270, 132, 262}}, "double across");
  ExpectJoined(set, {{264, 216, 340, 216, 261}, {133, 0, 133, 0, 133}, {263, 216, 342, 216, 266}}, "single across");
  ExpectJoined(set, {{0, 217, 0}, {132, 344, 132}, {0, 217, 0}}, "double across a single line", Ends::Open);
  ExpectJoined(set, {{0, 133, 0}, {216, 345, 216}, {0, 133, 0}}, "single across a double line", Ends::Open);
}

// The same part turned `quarters` quarters clockwise: the variant that many places on in
// its palette row.
int Turned(int code, int quarters) {
  const int variant = (code - 128) % 4;
  return code - variant + (variant + quarters) % 4;
}

// A figure of cells turned a quarter clockwise: each cell moves and is turned with it.
std::vector<std::vector<int>> TurnedFigure(const std::vector<std::vector<int>>& figure) {
  const int rows = static_cast<int>(figure.size()), columns = static_cast<int>(figure[0].size());
  std::vector<std::vector<int>> turned(static_cast<size_t>(columns), std::vector<int>(static_cast<size_t>(rows), 0));
  for (int r = 0; r < columns; ++r)
    for (int c = 0; c < rows; ++c) {
      const int code = figure[static_cast<size_t>(rows - 1 - c)][static_cast<size_t>(r)];
      // Wires turn as their line style does; the parts as their palette rows do.
      turned[static_cast<size_t>(r)][static_cast<size_t>(c)] = code == 216 ? 217 : code == 217 ? 216 : code == 0 ? 0 : Turned(code, 1);
    }
  return turned;
}

TEST(Symbols, PartsJoinTheWiresAndEachOtherInEveryTurn) {
  const GlyphSetStorage set = LoadShippedSet("KRV-CHR.DAE");
  // Parts between horizontal wires, in variant 0 and turned by two quarters; the same parts
  // turned by one quarter between vertical wires. The fuse is one half and that half turned
  // twice; the resistor's variants are its body with their middle piece between the halves.
  const std::vector<std::vector<int>> horizontal = {
      {236, 240}, {236, 244, 240}, {236, 156, 240}, {236, 160, 240}, {236, 164, 240}, {252}, {256}, {260, 264},
      {272}, {276}, {404}, {288, 290}, {292}, {204}, {196}, {200}, {208}, {296, 300}, {296, 360}, {172}, {176}};
  for (const std::vector<int>& parts : horizontal) {
    const std::string what = "part " + std::to_string(parts[0]) + (parts.size() > 1 ? "+" + std::to_string(parts[1]) : "");
    std::vector<int> row = {216};
    row.insert(row.end(), parts.begin(), parts.end());
    row.push_back(216);
    ExpectJoined(set, {row}, what, Ends::Open);
    std::vector<std::vector<int>> column = {{217}};
    for (const int part : parts) column.push_back({Turned(part, 1)});
    column.push_back({217});
    ExpectJoined(set, column, what + " turned", Ends::Open);
    std::vector<int> reversed = {216};
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) reversed.push_back(Turned(*it, 2));
    reversed.push_back(216);
    ExpectJoined(set, {reversed}, what + " turned twice", Ends::Open);
  }
  // The potentiometer's wiper takes a wire on its stem.
  for (const int variant : {0, 1, 2, 3}) {
    const int wiper = Turned(248, variant);
    const std::vector<std::vector<int>> lead[] = {{{217}, {wiper}}, {{wiper, 216}}, {{wiper}, {217}}, {{216, wiper}}};
    ExpectJoined(set, lead[variant], "wiper turned " + std::to_string(variant), Ends::Open);
  }
  // The two-by-two transistors: base or gate from a wire on the left, collector and
  // emitter or drain and source on into wires above and below, in all four turns.
  struct TwoByTwo {
    const char* name;
    int top_left, top_right, bottom_left, bottom_right;
  };
  for (const TwoByTwo& part : {TwoByTwo{"npn", 304, 308, 312, 316}, TwoByTwo{"pnp", 304, 308, 312, 320},
                               TwoByTwo{"mosfet", 324, 328, 332, 336}}) {
    std::vector<std::vector<int>> figure = {{0, 0, 217}, {0, part.top_left, part.top_right},
                                            {216, part.bottom_left, part.bottom_right}, {0, 0, 217}};
    for (int turn = 0; turn < 4; ++turn) {
      ExpectJoined(set, figure, std::string(part.name) + " turned " + std::to_string(turn), Ends::Open,
                   Touching::WhereDrawn);
      figure = TurnedFigure(figure);
    }
  }
}

}  // namespace
}  // namespace korvidex
