#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/shipped_disk.h"
#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "core/memory_image.h"

#include "tests/assets/shipped_sets.h"

namespace korvidex {
namespace {

int Pixel(const GlyphSetStorage& set, int code, int x, int y) {
  const uint16_t word = set[y * kGlyphsPerSet + code];
  return word >> ((x < 4 ? 0 : 8) + 6 - 2 * (x % 4)) & 3;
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

TEST(SymbolLibrary, TwoTerminalSymbolsMeetTheirCellEdgesAtTheWireRowsAndColumns) {
  const GlyphSetStorage set = LoadShippedSet("KRV-CHR.DAE");
  // Leads left and right, then leads up and down: sources, lamp, crystal, meters, capacitors,
  // diodes, cell, push-button, motor, in every turn the set holds.
  const std::vector<int> across = {196, 200, 201, 203, 204, 206, 210, 211, 252, 254, 256, 258, 272, 274,
                                   276, 278, 292, 294, 436, 438, 471, 477, 488, 500, 502, 504, 506};
  const std::vector<int> along = {197, 205, 207, 253, 255, 257, 259, 273, 275, 277, 279, 293, 295,
                                  437, 439, 470, 472, 476, 478, 479, 480, 489, 501, 503, 505, 507};
  for (const int code : across) {
    EXPECT_EQ(EdgeOf(set, code, Edge::Left), kWirePixels) << "code " << code;
    EXPECT_EQ(EdgeOf(set, code, Edge::Right), kWirePixels) << "code " << code;
  }
  for (const int code : along) {
    EXPECT_EQ(EdgeOf(set, code, Edge::Top), kWirePixels) << "code " << code;
    EXPECT_EQ(EdgeOf(set, code, Edge::Bottom), kWirePixels) << "code " << code;
  }
}

// Pieces that meet in a drawn outline rather than edge to edge. Electronics: transistor
// bars and channels, op-amp and gate triangles and curves, the potentiometer's wiper over
// its body, the dashed link of a relay to its contacts, and a clock wedge against the edge
// of its chip. General: the slanted sides of diamonds and parallelograms, and the shadows
// beside a box's edges.
bool InRanges(int code, std::initializer_list<std::pair<int, int>> ranges) {
  for (const auto& [low, high] : ranges)
    if (code >= low && code <= high) return true;
  return false;
}

bool DrawnNotJoined(const std::string& set, int first, int second) {
  if (set == "KRV-CHR.DAG") {
    const std::initializer_list<std::pair<int, int>> slants_and_shadows = {{240, 255}, {312, 319}, {360, 363}};
    return InRanges(first, slants_and_shadows) || InRanges(second, slants_and_shadows);
  }
  const std::initializer_list<std::pair<int, int>> outlines = {{304, 339}, {340, 363}, {408, 455}, {508, 519}, {528, 543}};
  if (InRanges(first, outlines) && InRanges(second, outlines)) return true;
  if (InRanges(first, {{244, 251}}) && InRanges(second, {{244, 251}})) return true;
  const std::initializer_list<std::pair<int, int>> clock = {{364, 379}, {520, 523}};
  if (InRanges(first, clock) && InRanges(second, clock) && (InRanges(first, {{520, 523}}) || InRanges(second, {{520, 523}})))
    return true;
  const std::initializer_list<std::pair<int, int>> relay = {{148, 151}, {208, 211}, {296, 303}};
  return InRanges(first, relay) && InRanges(second, relay) && (InRanges(first, {{148, 151}}) || InRanges(second, {{148, 151}}));
}

struct Catalogue {
  const char* drawing;
  const char* set;
};
constexpr Catalogue kCatalogues[] = {{"KRV-ART.CTE", "KRV-CHR.DAE"}, {"KRV-ART.CTG", "KRV-CHR.DAG"}};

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

TEST(SymbolLibrary, EveryMultiCellSymbolInTheCataloguesJoinsPixelForPixel) {
  for (const Catalogue& catalogue : kCatalogues) {
    const GlyphSetStorage set = LoadShippedSet(catalogue.set);
    const CellGrid drawing = LoadDrawing(catalogue.drawing);
    int joins = 0;
    for (int row = 1; row <= 76; ++row) {
      for (int column = 1; column <= 129; ++column) {
        const int code = drawing.At(row, column);
        if (code < 128 || code > 4095) continue;
        const int right = drawing.At(row, column + 1), below = drawing.At(row + 1, column);
        const std::string where = std::string(catalogue.drawing) + " code " + std::to_string(code) + " at row " +
                                  std::to_string(row) + " column " + std::to_string(column);
        if (right >= 128 && right <= 4095 && !DrawnNotJoined(catalogue.set, code, right)) {
          EXPECT_EQ(EdgeOf(set, code, Edge::Right), EdgeOf(set, right, Edge::Left)) << where << " and " << right;
          ++joins;
        }
        if (below >= 128 && below <= 4095 && !DrawnNotJoined(catalogue.set, code, below)) {
          EXPECT_EQ(EdgeOf(set, code, Edge::Bottom), EdgeOf(set, below, Edge::Top)) << where << " and " << below;
          ++joins;
        }
      }
    }
    // The catalogue holds assembled parts, not only single cells.
    EXPECT_GT(joins, 40) << catalogue.drawing;
  }
}

// Codes that hold the same picture as a lower code on purpose. The line styles' second
// pieces and Alt-G's ground keep their fixed codes; a part that looks the same turned half a
// turn keeps all four turns so that Alt-R turns it in quarter steps; the mixed-line tees and
// crossings of the general set take the bus tap's and the crossing's pictures.
const std::map<std::string, std::set<int>> kIntendedRepeats = {
    {"KRV-CHR.DAE", {134, 135, 150, 151, 162, 206, 207, 213, 218, 219, 228, 240, 241, 242, 243, 246, 247, 254, 255,
                     394, 395}},
    {"KRV-CHR.DAG", {134, 135, 150, 151, 213, 218, 219, 228, 268, 269, 270, 271, 274, 275, 290, 291, 344, 346, 347,
                     366, 367, 394, 395, 462}},
};

TEST(SymbolLibrary, NoTwoPaletteCodesHoldTheSamePictureUnlessListed) {
  for (const auto& [name, intended] : kIntendedRepeats) {
    const GlyphSetStorage set = LoadShippedSet(name.c_str());
    std::map<std::vector<uint16_t>, int> first_code;
    for (int code = 128; code <= 463; ++code) {
      const auto [where, fresh] = first_code.emplace(Picture(set, code), code);
      if (fresh) continue;
      EXPECT_TRUE(intended.contains(code)) << name << " code " << code << " repeats code " << where->second;
    }
  }
}

TEST(SymbolLibrary, EverySymbolIsDrawnInTheColourThatPrintsAndExports) {
  for (const char* name : {"KRV-CHR.DAE", "KRV-CHR.DAG"}) {
    const GlyphSetStorage set = LoadShippedSet(name);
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
    const GlyphSetStorage set = LoadShippedSet(sample.set);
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

TEST(SymbolLibrary, EveryCatalogueCodeHasAPicture) {
  for (const Catalogue& catalogue : kCatalogues) {
    const GlyphSetStorage set = LoadShippedSet(catalogue.set);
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
    // Every palette code appears in its catalogue.
    for (int code = 128; code <= 463; ++code) EXPECT_TRUE(codes.contains(code)) << catalogue.drawing << " " << code;
  }
}

}  // namespace
}  // namespace korvidex
