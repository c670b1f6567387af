#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "assets/shipped_disk.h"
#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "core/memory_image.h"
#include "tools/source/glyph_source.h"

#include "tests/assets/shipped_sets.h"

namespace korvidex {
namespace {

int Pixel(const GlyphSetStorage& set, int code, int x, int y) {
  const uint16_t word = set[y * kGlyphsPerSet + code];
  return word >> ((x < 4 ? 0 : 8) + 6 - 2 * (x % 4)) & 3;
}

// A glyph as rows of lit ('#') and dark ('.') pixels, top row first.
using Shape = std::array<std::string, 8>;

Shape ShapeOf(const GlyphSetStorage& set, int code) {
  Shape shape;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) shape[y] += Pixel(set, code, x, y) != 0 ? '#' : '.';
  return shape;
}

// The shape turned a quarter clockwise `quarters` times.
Shape Turned(Shape shape, int quarters) {
  for (int k = 0; k < quarters % 4; ++k) {
    Shape turned;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) turned[y] += shape[7 - x][y];
    shape = turned;
  }
  return shape;
}

std::string Picture(const Shape& shape) {
  std::string text;
  for (const std::string& row : shape) text += "\n" + row;
  return text;
}

enum class Edge { Left, Right, Top, Bottom };
std::string EdgeOf(const GlyphSetStorage& set, int code, Edge edge) {
  std::string pixels;
  for (int k = 0; k < 8; ++k) {
    const int x = edge == Edge::Left ? 0 : edge == Edge::Right ? 7 : k;
    const int y = edge == Edge::Top ? 0 : edge == Edge::Bottom ? 7 : k;
    pixels += Pixel(set, code, x, y) != 0 ? '#' : '.';
  }
  return pixels;
}

std::vector<uint16_t> Picture(const GlyphSetStorage& set, int code) {
  std::vector<uint16_t> rows;
  for (int row = 0; row < kGlyphRows; ++row) rows.push_back(set[row * kGlyphsPerSet + code]);
  return rows;
}

constexpr const char* kWirePixels = "...##...";

// A main set with the names and the defined codes of its source.
struct MainSet {
  const char* file;
  const char* source;
  GlyphSetStorage glyphs{};
  CompiledGlyphSet compiled;
  std::map<std::string, int> codes;  // by name

  int Code(const std::string& name) const {
    const auto found = codes.find(name);
    EXPECT_NE(found, codes.end()) << source << " has no glyph named " << name;
    return found == codes.end() ? 0 : found->second;
  }
  std::string Name(int code) const {
    const auto found = compiled.names.find(code);
    return found == compiled.names.end() ? std::string() : found->second;
  }
};

const MainSet& Set(const char* file) {
  static std::map<std::string, MainSet> sets;
  auto [where, fresh] = sets.try_emplace(file);
  MainSet& set = where->second;
  if (fresh) {
    set.file = file;
    set.source = std::string(file) == "KRV-CHR.DAE" ? "electronics.glyphs" : "general.glyphs";
    set.glyphs = LoadShippedSet(file);
    SourceError error;
    EXPECT_TRUE(CompileGlyphSource(ReadAssetSource(set.source), set.compiled, error)) << set.source << ":" << error.line;
    for (const auto& [code, name] : set.compiled.names) set.codes.emplace(name, code);
  }
  return set;
}

const MainSet& Electronics() { return Set("KRV-CHR.DAE"); }

// The codes of NAME and its turns NAME-turned-1.. as far as the source defines them.
std::vector<int> Turns(const MainSet& set, const std::string& name) {
  std::vector<int> codes = {set.Code(name)};
  for (int turn = 1; turn < 4; ++turn) {
    const auto found = set.codes.find(name + "-turned-" + std::to_string(turn));
    if (found == set.codes.end()) break;
    codes.push_back(found->second);
  }
  return codes;
}

TEST(SymbolLibrary, TwoTerminalSymbolsMeetTheirCellEdgesAtTheWireRowsAndColumns) {
  const MainSet& set = Electronics();
  // Leads left and right in the even turns, up and down in the odd ones.
  const char* const kTwoTerminal[] = {
      "ac-source", "lamp",        "crystal",     "relay-coil",  "capacitor",          "capacitor-polarised",
      "diode",     "zener",       "schottky",    "battery-cell", "push-button",       "push-button-nc",
      "voltmeter", "ammeter",     "motor",       "current-source",     "variable-capacitor",
      "buffer"};
  for (const char* name : kTwoTerminal) {
    const std::vector<int> turns = Turns(set, name);
    for (size_t turn = 0; turn < turns.size(); ++turn) {
      const int code = turns[turn];
      const bool across = turn % 2 == 0;
      EXPECT_EQ(EdgeOf(set.glyphs, code, across ? Edge::Left : Edge::Top), kWirePixels) << name << " turn " << turn;
      EXPECT_EQ(EdgeOf(set.glyphs, code, across ? Edge::Right : Edge::Bottom), kWirePixels) << name << " turn " << turn;
    }
  }
}

// Glyphs whose turned pictures keep their letters upright: the four-by-four box in the
// middle of the cell, where the letter sits, is not turned with the rest.
const std::set<std::string> kUprightLetters = {"voltmeter", "ammeter", "motor", "dc-source-left", "dc-source-right"};

TEST(SymbolLibrary, EveryTurnedGlyphIsItsBaseTurnedWithLettersKeptUpright) {
  const std::regex turned_name("(.*)-turned-([1-3])");
  for (const char* file : {"KRV-CHR.DAE", "KRV-CHR.DAG"}) {
    const MainSet& set = Set(file);
    int turned = 0;
    for (const auto& [code, name] : set.compiled.names) {
      std::smatch match;
      if (!std::regex_match(name, match, turned_name)) continue;
      const std::string base = match[1];
      const int quarters = std::stoi(match[2]);
      const Shape base_shape = ShapeOf(set.glyphs, set.Code(base));
      Shape expected = Turned(base_shape, quarters);
      if (kUprightLetters.contains(base)) {
        for (int y = 2; y < 6; ++y)
          for (int x = 2; x < 6; ++x) expected[y][x] = base_shape[y][x];
      }
      EXPECT_EQ(Picture(ShapeOf(set.glyphs, code)), Picture(expected)) << file << " " << code << " " << name;
      ++turned;
    }
    EXPECT_GT(turned, 100) << file;
  }
}

// Pieces that meet in a drawn outline rather than edge to edge: the op-amp's triangle, the
// gates' curves and the bubble against them, the JFET's gate against its channel, the
// potentiometer's wiper over its body, light arrows over a part, the dashed link of a relay
// to its coil and contacts, a clock wedge against the edge of its chip and the switches
// inside a DIP switch's package. General: the
// slanted sides of diamonds and parallelograms, and the shadows beside a box's edges.
bool DrawnNotJoined(const MainSet& set, int first, int second) {
  auto named = [&](int code, std::initializer_list<const char*> prefixes) {
    const std::string name = set.Name(code);
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const char* prefix) { return name.starts_with(prefix); });
  };
  auto both = [&](std::initializer_list<const char*> prefixes) { return named(first, prefixes) && named(second, prefixes); };
  auto either = [&](std::initializer_list<const char*> prefixes) {
    return named(first, prefixes) || named(second, prefixes);
  };
  if (std::string(set.file) == "KRV-CHR.DAG")
    return either({"diamond-", "slant-", "shadow-", "diagonal"});
  if (both({"opamp-", "and-", "or-", "xor-", "gate-input-", "inversion-bubble", "jfet-", "fet-channel"})) return true;
  if (both({"resistor-middle", "potentiometer-wiper"})) return true;
  if (either({"light-"})) return true;
  if (either({"dashed-"}) && either({"relay-coil", "switch-"})) return true;
  if (either({"ic-"}) && either({"switch-"})) return true;
  return either({"ic-clock-wedge"}) && either({"ic-"});
}

struct Catalogue {
  const char* drawing;
  const char* set;
  int first_part_row;  // below the palette rows, or near the top in a catalogue of parts only
};
constexpr Catalogue kCatalogues[] = {
    {"KRV-ART.CTE", "KRV-CHR.DAE", 45}, {"KRV-ART.CTS", "KRV-CHR.DAE", 4}, {"KRV-ART.CTG", "KRV-CHR.DAG", 45}};

CellGrid LoadDrawing(const char* name) {
  CellGrid drawing{};
  const ShippedFile* file = FindShippedFile(name);
  EXPECT_NE(file, nullptr) << name;
  if (file != nullptr) {
    EXPECT_EQ(ParseMemoryImage(file->bytes, std::span<uint16_t>(reinterpret_cast<uint16_t*>(drawing.cells.data()),
                                                                 drawing.cells.size())),
              MemoryImageResult::Done)
        << name;
  }
  return drawing;
}

bool IsSymbol(int code) { return code >= 128 && code < kGlyphsPerSet; }

TEST(SymbolLibrary, EveryMultiCellSymbolInTheCataloguesJoinsPixelForPixel) {
  for (const Catalogue& catalogue : kCatalogues) {
    const MainSet& set = Set(catalogue.set);
    const CellGrid drawing = LoadDrawing(catalogue.drawing);
    int joins = 0;
    for (int row = 1; row <= 76; ++row) {
      for (int column = 1; column <= 129; ++column) {
        const int code = drawing.At(row, column);
        if (!IsSymbol(code)) continue;
        const int right = drawing.At(row, column + 1), below = drawing.At(row + 1, column);
        const std::string where = std::string(catalogue.drawing) + " code " + std::to_string(code) + " at row " +
                                  std::to_string(row) + " column " + std::to_string(column);
        if (IsSymbol(right) && !DrawnNotJoined(set, code, right)) {
          EXPECT_EQ(EdgeOf(set.glyphs, code, Edge::Right), EdgeOf(set.glyphs, right, Edge::Left)) << where << " and " << right;
          ++joins;
        }
        if (IsSymbol(below) && !DrawnNotJoined(set, code, below)) {
          EXPECT_EQ(EdgeOf(set.glyphs, code, Edge::Bottom), EdgeOf(set.glyphs, below, Edge::Top)) << where << " and " << below;
          ++joins;
        }
      }
    }
    // The catalogue holds assembled parts, not only single cells.
    EXPECT_GT(joins, 40) << catalogue.drawing;
  }
}

// Glyphs whose drawing reaches a free edge of their cell without being a wire's lead: the
// adjusting arrow and bar of variable and preset parts, the thermal mark across a polyfuse
// and the core lines beside a coil;
// the line pieces of the other line styles, whose lines lie where their style draws them;
// the gates' and op-amps' outlines, which their input and output wires meet at a side; and
// in the general set the arrowheads and the slanted sides of its shapes.
bool DrawnToTheEdge(const MainSet& set, const std::string& name) {
  static const std::set<std::string> kMarks = {"variable-resistor-middle", "trimmer-middle", "variable-capacitor",
                                               "trimmer-capacitor", "polyfuse-left", "polyfuse-right",
                                               "inductor-core", "inductor-ferrite-core"};
  if (kMarks.contains(name.substr(0, name.find("-turned-")))) return true;
  for (const char* prefix : {"double-", "dashed-", "track-", "wire-crossing-track", "and-", "or-", "xor-", "opamp-"})
    if (name.starts_with(prefix)) return true;
  if (std::string(set.file) != "KRV-CHR.DAG") return false;
  for (const char* prefix : {"arrow-head", "diagonal", "slant-"})
    if (name.starts_with(prefix)) return true;
  return false;
}

// A lead is a line that runs into the edge of its cell: lit edge pixels whose neighbours
// inside the cell are lit too, short of a whole side lying along the edge. Where a part's
// cell faces empty space, its leads must be wires: both wire pixels and nothing else.
TEST(SymbolLibrary, EveryLeadOfACataloguePartMeetsTheWireGrid) {
  for (const Catalogue& catalogue : kCatalogues) {
    const MainSet& set = Set(catalogue.set);
    const CellGrid drawing = LoadDrawing(catalogue.drawing);
    int leads = 0;
    for (int row = catalogue.first_part_row; row <= 76; ++row)
      for (int column = 1; column <= 130; ++column) {
        const int code = drawing.At(row, column);
        if (!IsSymbol(code)) continue;
        const std::string name = set.Name(code);
        if (DrawnToTheEdge(set, name)) continue;
        const Shape shape = ShapeOf(set.glyphs, code);
        struct Side {
          int row_step, column_step;
          Edge edge;
        };
        for (const Side side : {Side{0, -1, Edge::Left}, Side{0, 1, Edge::Right}, Side{-1, 0, Edge::Top}, Side{1, 0, Edge::Bottom}}) {
          if (IsSymbol(drawing.At(row + side.row_step, column + side.column_step))) continue;
          std::string lead;
          for (int k = 0; k < 8; ++k) {
            const bool across = side.edge == Edge::Left || side.edge == Edge::Right;
            const int outer = side.edge == Edge::Left || side.edge == Edge::Top ? 0 : 7;
            const int inner = outer == 0 ? 1 : 6;
            const char edge_pixel = across ? shape[k][outer] : shape[outer][k];
            const char inner_pixel = across ? shape[k][inner] : shape[inner][k];
            lead += edge_pixel == '#' && inner_pixel == '#' ? '#' : '.';
          }
          // Nothing runs into this edge, or a box's side lies along it.
          if (lead == "........" || lead == "########") continue;
          ++leads;
          EXPECT_EQ(lead, kWirePixels) << catalogue.drawing << " code " << code << " " << name << " at row " << row
                                       << " column " << column << Picture(shape);
        }
      }
    EXPECT_GT(leads, 20) << catalogue.drawing;
  }
}

// Codes that hold the same picture as a lower code on purpose. The line styles' second
// pieces and Alt-G's ground keep their fixed codes; a part that looks the same turned half a
// turn keeps all four turns so that Alt-R turns it in quarter steps; the mixed-line tees and
// crossings of the general set take the bus tap's and the crossing's pictures.
const std::map<std::string, std::set<int>> kIntendedRepeats = {
    {"KRV-CHR.DAE", {134, 135, 150, 151, 198, 199, 202, 203, 206, 207, 210, 211, 213, 218, 219, 228, 240, 241, 242, 243,
                     246, 247, 254, 255, 286, 287, 394, 395}},
    {"KRV-CHR.DAG", {134, 135, 150, 151, 213, 218, 219, 228, 268, 269, 270, 271, 274, 275, 290, 291, 344, 346, 347,
                     366, 367, 394, 395, 462}},
};

TEST(SymbolLibrary, NoTwoPaletteCodesHoldTheSamePictureUnlessListed) {
  for (const auto& [name, intended] : kIntendedRepeats) {
    const GlyphSetStorage& set = Set(name.c_str()).glyphs;
    std::map<std::vector<uint16_t>, int> first_code;
    for (int code = 128; code <= 463; ++code) {
      const auto [where, fresh] = first_code.emplace(Picture(set, code), code);
      EXPECT_EQ(fresh, !intended.contains(code)) << name << " code " << code << " and code " << where->second;
    }
  }
}

TEST(SymbolLibrary, EverySymbolIsDrawnInTheColourThatPrintsAndExports) {
  for (const char* name : {"KRV-CHR.DAE", "KRV-CHR.DAG"}) {
    const GlyphSetStorage& set = Set(name).glyphs;
    for (int code = 128; code < kGlyphsPerSet - 1; ++code) {
      if (code == 130) continue;  // the cursor block is cyan on purpose: it is never printed
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          const int pixel = Pixel(set, code, x, y);
          ASSERT_TRUE(pixel == 0 || pixel == 3) << name << " code " << code << " pixel " << x << "," << y;
        }
    }
  }
}

TEST(SymbolLibrary, EverySampleCodeHasAPictureInItsSetAndEachTitleNamesTheSet) {
  struct Sample {
    const char* drawing;
    const char* set;
    char letter;
  };
  constexpr Sample kSamples[] = {{"KRV-ART.FLT", "KRV-CHR.DAE", 'E'}, {"KRV-ART.DRV", "KRV-CHR.DAE", 'E'},
                                 {"KRV-ART.CNT", "KRV-CHR.DAE", 'E'}, {"KRV-ART.PCB", "KRV-CHR.DAE", 'E'},
                                 {"KRV-ART.FLO", "KRV-CHR.DAG", 'G'}, {"KRV-ART.BLK", "KRV-CHR.DAG", 'G'},
                                 {"KRV-ART.WIR", "KRV-CHR.DAG", 'G'}};
  for (const Sample& sample : kSamples) {
    const GlyphSetStorage& set = Set(sample.set).glyphs;
    const CellGrid drawing = LoadDrawing(sample.drawing);
    int symbols = 0;
    for (int row = 1; row <= 80; ++row)
      for (int column = 1; column <= 130; ++column) {
        const int code = drawing.At(row, column);
        if (code == 0 || code == 32) continue;
        ASSERT_TRUE(code > 0 && code < kGlyphsPerSet) << sample.drawing << " row " << row << " column " << column;
        const std::vector<uint16_t> picture = Picture(set, code);
        EXPECT_TRUE(std::any_of(picture.begin(), picture.end(), [](uint16_t word) { return word != 0; }))
            << sample.drawing << " code " << code << " at row " << row << " column " << column;
        symbols += code >= 128 ? 1 : 0;
      }
    EXPECT_GT(symbols, 30) << sample.drawing;
    // The title on row 2 (below the cursor-column marks) ends in "SET E" or "SET G", and the
    // drawing fits the editor's window.
    std::string title;
    for (int column = 1; column <= 40; ++column) title += static_cast<char>(drawing.At(2, column) == 0 ? ' ' : drawing.At(2, column));
    EXPECT_NE(title.find(std::string("- SET ") + sample.letter), std::string::npos) << sample.drawing << ": " << title;
    for (int row = 1; row <= 76; ++row)
      for (int column = 38; column <= 130; ++column)
        EXPECT_EQ(drawing.At(row, column), 0) << sample.drawing << " row " << row << " column " << column;
  }
}

// Every glyph a main set's source defines past the letters is in the palette or drawn in one
// of the set's catalogues, so that some key reaches it; every code a catalogue holds has a
// picture, and the catalogue with the palette rows holds every palette code.
TEST(SymbolLibrary, EveryDefinedGlyphIsReachedFromThePaletteOrACatalogue) {
  std::map<std::string, std::set<int>> reached;
  for (const Catalogue& catalogue : kCatalogues) {
    const GlyphSetStorage& set = Set(catalogue.set).glyphs;
    const CellGrid drawing = LoadDrawing(catalogue.drawing);
    std::set<int> codes;
    for (int row = 1; row <= 80; ++row)
      for (int column = 1; column <= 130; ++column) {
        const int code = drawing.At(row, column);
        if (code == 0 || code == 32) continue;
        ASSERT_TRUE(code > 0 && code < kGlyphsPerSet) << catalogue.drawing << " row " << row << " column " << column;
        const std::vector<uint16_t> picture = Picture(set, code);
        EXPECT_TRUE(std::any_of(picture.begin(), picture.end(), [](uint16_t word) { return word != 0; }))
            << catalogue.drawing << " code " << code;
        codes.insert(code);
      }
    if (catalogue.first_part_row > 4) {
      for (int code = 128; code <= 463; ++code) EXPECT_TRUE(codes.contains(code)) << catalogue.drawing << " " << code;
    }
    reached[catalogue.set].insert(codes.begin(), codes.end());
  }
  for (const char* file : {"KRV-CHR.DAE", "KRV-CHR.DAG"}) {
    const MainSet& set = Set(file);
    for (const auto& [code, name] : set.compiled.names) {
      if (code > 463) EXPECT_TRUE(reached[file].contains(code)) << file << " " << code << " " << name << " is reached by no key";
    }
  }
}

// At the screen's own size a diode must show its triangle: turned back to point right, the
// column where the triangle meets the anode's wire stands at least five pixels high, and
// the triangle narrows from there to the wire at its tip.
TEST(SymbolLegibility, EveryDiodeTriangleIsAtLeastFivePixelsHigh) {
  const MainSet& set = Electronics();
  for (const char* name : {"diode", "zener", "schottky", "varicap", "thyristor"}) {
    const std::vector<int> turns = Turns(set, name);
    ASSERT_EQ(turns.size(), 4u) << name;
    for (int turn = 0; turn < 4; ++turn) {
      const Shape shape = Turned(ShapeOf(set.glyphs, turns[turn]), 4 - turn);
      // The height of the lit run through the wire rows in each column after the lead.
      std::vector<int> heights;
      for (int x = 1; x < 7; ++x) {
        int top = 3, bottom = 4;
        if (shape[3][x] != '#' || shape[4][x] != '#') break;
        while (top > 0 && shape[top - 1][x] == '#') --top;
        while (bottom < 7 && shape[bottom + 1][x] == '#') ++bottom;
        heights.push_back(bottom - top + 1);
      }
      ASSERT_GE(heights.size(), 4u) << name << " turn " << turn << Picture(shape);
      EXPECT_GE(heights[0], 5) << name << " turn " << turn << Picture(shape);
      // Narrowing to the tip: the last column before the bar is the wire alone.
      const auto tip = std::find(heights.begin(), heights.end(), 2);
      ASSERT_NE(tip, heights.end()) << name << " turn " << turn << Picture(shape);
      EXPECT_TRUE(std::is_sorted(heights.begin(), tip + 1, std::greater<>())) << name << " turn " << turn << Picture(shape);
      EXPECT_GE(tip - heights.begin(), 2) << name << " turn " << turn << Picture(shape);
    }
  }
}

// The MOSFET's two-by-two cells put together: the gate, then after at least one dark column
// the channel, broken into three pieces by dark pixels, the top one joined to the drain's
// line, the middle one to the body's and the bottom one to the source's.
TEST(SymbolLegibility, TheMosfetChannelStandsApartFromGateDrainAndSource) {
  const MainSet& set = Electronics();
  for (const std::array<const char*, 4>& cells :
       {std::array<const char*, 4>{"mosfet-top-left", "mosfet-top-right", "mosfet-bottom-left", "mosfet-bottom-right"},
        std::array<const char*, 4>{"mosfet-p-top-left", "mosfet-top-right", "mosfet-p-bottom-left", "mosfet-bottom-right"}}) {
    std::array<std::string, 16> part;
    for (int k = 0; k < 4; ++k) {
      const Shape shape = ShapeOf(set.glyphs, set.Code(cells[k]));
      for (int y = 0; y < 8; ++y) part[(k / 2) * 8 + y] += shape[y];
    }
    std::string picture;
    for (const std::string& row : part) picture += "\n" + row;
    auto lit = [&](int x, int y) { return part[y][x] == '#'; };
    auto runs = [&](int x) {
      std::vector<std::pair<int, int>> found;
      for (int y = 0; y < 16; ++y)
        if (lit(x, y) && (y == 0 || !lit(x, y - 1))) {
          int end = y;
          while (end + 1 < 16 && lit(x, end + 1)) ++end;
          found.push_back({y, end});
        }
      return found;
    };
    // The gate: the first column that is one long line.
    int gate = 0;
    while (gate < 8 && !(runs(gate).size() == 1 && runs(gate)[0].second - runs(gate)[0].first >= 9)) ++gate;
    ASSERT_LT(gate, 8) << cells[0] << picture;
    int channel = gate + 1;
    while (channel < 8 && runs(channel).empty()) ++channel;
    EXPECT_GE(channel - gate, 2) << cells[0] << ": no dark column between gate and channel" << picture;
    const auto pieces = runs(channel);
    ASSERT_EQ(pieces.size(), 3u) << cells[0] << picture;
    for (const auto& [top, bottom] : pieces) {
      bool joined = false;
      for (int y = top; y <= bottom; ++y) joined = joined || lit(channel + 1, y);
      EXPECT_TRUE(joined) << cells[0] << ": a piece of the channel at rows " << top << ".." << bottom << " leads nowhere"
                          << picture;
    }
  }
}

}  // namespace
}  // namespace korvidex
