#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace korvidex {

using GlyphCode = int16_t;

inline constexpr int kGlyphsPerSet = 4096;
inline constexpr int kGlyphRows = 8;
inline constexpr int kSetWords = kGlyphsPerSet * kGlyphRows;  // 32768 words, 65536 bytes
inline constexpr int kFirstUserCode = 4096;
inline constexpr int kLastUserCode = 8191;

inline constexpr GlyphCode kMarkGlyph = 129;
inline constexpr GlyphCode kCursorGlyph = 130;

// Eight row words; low byte the four left pixels, leftmost pixel in the top bits.
using GlyphImage = std::array<uint16_t, kGlyphRows>;

// One set's storage: row-major by row, so the word of code c, row r is at 4096 r + c.
// Character files are images of exactly this storage.
using GlyphSetStorage = std::array<uint16_t, kSetWords>;

enum class GlyphSetId : uint8_t { Main, User };

// The main set (codes 0..4095) and the user set (codes 4096..8191). Each set is kept twice:
// row-major, as its character file holds it, and cell-major, each code's eight rows side by
// side, which is what drawing a cell reads. Every change goes through the methods below,
// which keep both forms in step.
class GlyphSets {
 public:
  static bool HasGlyph(int code) { return code >= 0 && code <= kLastUserCode; }

  // The row word of a code that has a glyph (callers check `HasGlyph`).
  uint16_t Row(int code, int row) const { return cells_[CellIndex(code) + row]; }
  GlyphImage Image(int code) const {
    GlyphImage image;
    const uint16_t* rows = CellPicture(code);
    for (int row = 0; row < kGlyphRows; ++row) image[row] = rows[row];
    return image;
  }
  // The eight row words of a code that has a glyph, one after the other.
  const uint16_t* CellPicture(int code) const { return &cells_[CellIndex(code)]; }

  void SetRow(int code, int row, uint16_t word) {
    Storage(code)[row * kGlyphsPerSet + code % kGlyphsPerSet] = word;
    cells_[CellIndex(code) + row] = word;
  }
  void SetImage(int code, const GlyphImage& image) {
    for (int row = 0; row < kGlyphRows; ++row) SetRow(code, row, image[row]);
  }

  // A set as its character file holds it.
  const GlyphSetStorage& Set(GlyphSetId id) const { return id == GlyphSetId::Main ? main_ : user_; }
  const GlyphSetStorage& MainSet() const { return main_; }
  const GlyphSetStorage& UserSet() const { return user_; }

  // Hands a set's row-major storage to `load` (a whole-set load: a character file read into
  // it, a fill) and brings the cell pictures in step afterwards, also when `load` throws
  // after writing part of the set. Returns what `load` returns.
  template <typename Load>
  decltype(auto) LoadSet(GlyphSetId id, Load&& load) {
    struct Resync {
      GlyphSets& sets;
      GlyphSetId id;
      ~Resync() { sets.SyncCells(id); }
    } resync{*this, id};
    return load(std::span<uint16_t, kSetWords>(id == GlyphSetId::Main ? main_ : user_));
  }
  // Every glyph of both sets blank, as before anything is loaded.
  void Clear() {
    main_.fill(0);
    user_.fill(0);
    cells_.fill(0);
  }
  void LoadSet(GlyphSetId id, std::span<const uint16_t, kSetWords> words) {
    LoadSet(id, [words](std::span<uint16_t, kSetWords> set) { std::copy(words.begin(), words.end(), set.begin()); });
  }

 private:
  static int CellIndex(int code) { return code * kGlyphRows; }
  GlyphSetStorage& Storage(int code) { return code < kFirstUserCode ? main_ : user_; }
  void SyncCells(GlyphSetId id) {
    const GlyphSetStorage& set = Set(id);
    uint16_t* cells = &cells_[id == GlyphSetId::Main ? 0 : CellIndex(kFirstUserCode)];
    for (int code = 0; code < kGlyphsPerSet; ++code) {
      for (int row = 0; row < kGlyphRows; ++row) cells[code * kGlyphRows + row] = set[row * kGlyphsPerSet + code];
    }
  }

  GlyphSetStorage main_{};
  GlyphSetStorage user_{};
  std::array<uint16_t, 2 * kSetWords> cells_{};  // code c, row r at 8 c + r
};

}  // namespace korvidex
