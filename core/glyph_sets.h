#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "core/zeroed_table.h"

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

// The attribute 0..3 of pixel x (0 leftmost) in a glyph row word.
constexpr int GlyphPixel(uint16_t row_word, int x) { return row_word >> ((x < 4 ? 0 : 8) + 6 - 2 * (x % 4)) & 3; }

// One set's storage: row-major by row, so the word of code c, row r is at 4096 r + c.
// Character files are images of exactly this storage.
using GlyphSetStorage = std::array<uint16_t, kSetWords>;

enum class GlyphSetId : uint8_t { Main, User };

// One set of 4096 glyphs: the main set (codes 0..4095) or the user set (4096..8191), named
// by their codes. It is kept twice: row-major, as its character file holds it, and
// cell-major, each code's eight rows side by side, which is what drawing a cell reads.
// Every change goes through the methods below, which keep both forms in step. Both live in
// one zeroed table, so a set that is never loaded touches no page of its storage.
//
// Copies of a set share its table until one of them writes: the undo history and the
// recovery copy take whole copies of the document, and its user set rarely changes after.
class GlyphSet {
 public:
  explicit GlyphSet(GlyphSetId id) : first_code_(id == GlyphSetId::Main ? 0 : kFirstUserCode) {}
  // No move: a set moved from would have no table; a copy costs no more.
  GlyphSet(const GlyphSet&) = default;
  GlyphSet& operator=(const GlyphSet&) = default;

  bool Holds(int code) const { return code >= first_code_ && code < first_code_ + kGlyphsPerSet; }
  uint16_t Row(int code, int row) const { return Cells()[CellIndex(code) + row]; }
  GlyphImage Image(int code) const {
    GlyphImage image;
    const uint16_t* rows = CellPicture(code);
    for (int row = 0; row < kGlyphRows; ++row) image[row] = rows[row];
    return image;
  }
  // The eight row words of a code of this set, one after the other.
  const uint16_t* CellPicture(int code) const { return &Cells()[CellIndex(code)]; }

  void SetRow(int code, int row, uint16_t word) {
    Forms& forms = Own();
    forms[kRows][row * kGlyphsPerSet + code - first_code_] = word;
    forms[kCells][CellIndex(code) + row] = word;
  }
  void SetImage(int code, const GlyphImage& image) {
    for (int row = 0; row < kGlyphRows; ++row) SetRow(code, row, image[row]);
  }

  // The set as its character file holds it.
  const GlyphSetStorage& Storage() const { return Table()[kRows]; }
  // Whether every glyph is known to be blank: nothing has written the set since it was made
  // or cleared.
  bool Blank() const { return Table().Blank(); }

  // Hands the row-major storage to `load` (a whole-set load: a character file read into it,
  // a fill) and brings the cell pictures in step afterwards, also when `load` throws after
  // writing part of the set. Returns what `load` returns.
  template <typename Load>
  decltype(auto) LoadSet(Load&& load) {
    struct Resync {
      GlyphSet& set;
      ~Resync() { set.SyncCells(); }
    } resync{*this};
    return load(std::span<uint16_t, kSetWords>(Own()[kRows]));
  }
  // Every glyph blank, as before anything is loaded.
  void Clear() {
    if (forms_.use_count() > 1) {
      forms_ = std::make_shared<Forms>();
    } else {
      forms_->Clear();
    }
  }
  void LoadSet(std::span<const uint16_t, kSetWords> words) {
    LoadSet([words](std::span<uint16_t, kSetWords> set) { std::copy(words.begin(), words.end(), set.begin()); });
  }

  // Two sets are the same when their glyphs are (the cell pictures follow them).
  friend bool operator==(const GlyphSet& a, const GlyphSet& b) {
    return a.forms_ == b.forms_ || (a.Blank() && b.Blank()) || a.Storage() == b.Storage();
  }

 private:
  int CellIndex(int code) const {
    assert(Holds(code));
    return (code - first_code_) * kGlyphRows;
  }
  // The row-major form, then the cell-major one.
  using Forms = ZeroedTable<GlyphSetStorage, 2>;
  static constexpr size_t kRows = 0;
  static constexpr size_t kCells = 1;  // code first + c, row r at 8 c + r

  const Forms& Table() const { return *forms_; }
  // The table, for writing: a shared one is copied first.
  Forms& Own() {
    if (forms_.use_count() > 1) forms_ = std::make_shared<Forms>(*forms_);
    return *forms_;
  }
  const GlyphSetStorage& Cells() const { return Table()[kCells]; }
  void SyncCells() {
    Forms& forms = Own();
    const GlyphSetStorage& rows = forms[kRows];
    GlyphSetStorage& cells = forms[kCells];
    for (int code = 0; code < kGlyphsPerSet; ++code) {
      for (int row = 0; row < kGlyphRows; ++row) cells[code * kGlyphRows + row] = rows[row * kGlyphsPerSet + code];
    }
  }

  int first_code_;
  std::shared_ptr<Forms> forms_ = std::make_shared<Forms>();
};

// Glyph lookup over a main set and a user set kept elsewhere: a code below 4096 takes its
// picture from the main set, a code from 4096 to 8191 from the user set. Cheap to copy.
class GlyphLookup {
 public:
  GlyphLookup(const GlyphSet& main, const GlyphSet& user) : main_(&main), user_(&user) {}

  static bool HasGlyph(int code) { return code >= 0 && code <= kLastUserCode; }

  // The row word of a code that has a glyph (callers check `HasGlyph`).
  uint16_t Row(int code, int row) const { return Of(code).Row(code, row); }
  GlyphImage Image(int code) const { return Of(code).Image(code); }
  const uint16_t* CellPicture(int code) const { return Of(code).CellPicture(code); }

  const GlyphSetStorage& Set(GlyphSetId id) const { return (id == GlyphSetId::Main ? *main_ : *user_).Storage(); }
  const GlyphSetStorage& MainSet() const { return main_->Storage(); }
  const GlyphSetStorage& UserSet() const { return user_->Storage(); }

 private:
  const GlyphSet& Of(int code) const { return code < kFirstUserCode ? *main_ : *user_; }

  const GlyphSet* main_;
  const GlyphSet* user_;
};

// Both sets, kept together, for the tools and tests that load and read glyphs without an
// editor (whose user set belongs to its document).
class GlyphSets {
 public:
  static bool HasGlyph(int code) { return GlyphLookup::HasGlyph(code); }

  uint16_t Row(int code, int row) const { return Lookup().Row(code, row); }
  GlyphImage Image(int code) const { return Lookup().Image(code); }
  const uint16_t* CellPicture(int code) const { return Lookup().CellPicture(code); }

  void SetRow(int code, int row, uint16_t word) { Of(code).SetRow(code, row, word); }
  void SetImage(int code, const GlyphImage& image) { Of(code).SetImage(code, image); }

  const GlyphSetStorage& Set(GlyphSetId id) const { return Lookup().Set(id); }
  const GlyphSetStorage& MainSet() const { return main_.Storage(); }
  const GlyphSetStorage& UserSet() const { return user_.Storage(); }

  // A whole-set load, as GlyphSet::LoadSet.
  template <typename Load>
  decltype(auto) LoadSet(GlyphSetId id, Load&& load) {
    return (id == GlyphSetId::Main ? main_ : user_).LoadSet(std::forward<Load>(load));
  }
  void LoadSet(GlyphSetId id, std::span<const uint16_t, kSetWords> words) {
    (id == GlyphSetId::Main ? main_ : user_).LoadSet(words);
  }

  GlyphLookup Lookup() const { return GlyphLookup(main_, user_); }
  // The sets are passed wherever a lookup is read.
  operator GlyphLookup() const { return Lookup(); }

 private:
  GlyphSet& Of(int code) { return code < kFirstUserCode ? main_ : user_; }

  GlyphSet main_{GlyphSetId::Main};
  GlyphSet user_{GlyphSetId::User};
};

}  // namespace korvidex
