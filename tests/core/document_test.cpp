#include "core/document.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <vector>

#include "support/test_support.h"

namespace korvidex {
namespace {

// A new document stands as Reset leaves one, though it clears nothing itself.
TEST(Document, ANewDocumentIsAsResetLeavesOne) {
  const auto fresh = std::make_unique<Document>();
  auto used = std::make_unique<Document>();
  used->SetCell(7, 80, 131, -1);
  used->SetName(3, "abc");
  used->SetHighestInstalledCode(4200);
  used->SetUserGlyph(5000, {1, 2, 3, 4, 5, 6, 7, 8});
  used->Reset();
  EXPECT_TRUE(*fresh == *used);
  EXPECT_EQ(fresh->Name(0), "hlp");
  EXPECT_EQ(fresh->Cell(7, 80, 131), 0);
  EXPECT_EQ(fresh->HighestInstalledCode(), kHighestInstalledStart);
  EXPECT_EQ(fresh->WriteCount(), 1u);
}

// The places Diff gives from a new document to `to`.
std::vector<Place> PlacesFromNew(const Document& to, int part, DiffScope scope) {
  const auto fresh = std::make_unique<Document>();
  std::vector<Place> places;
  Diff(*fresh, to, part, scope, [&](const Place& place) {
    places.push_back(place);
    return true;
  });
  return places;
}

// What was written in a document, against a new one: Diff finds what changed and what was
// written, also where nothing else of the table was ever touched, and a copy of it over a
// used document is the same document, also where it is blank and the used one is not.
struct WrittenCase {
  const char* name;
  std::function<void(Document&)> write;
  int part;
  std::vector<Place> changes;
  std::vector<Place> writes;  // with the changes
};

void PrintTo(const WrittenCase& c, std::ostream* os) { *os << c.name; }

class DocumentWritten : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(DocumentWritten, DiffFindsItAndACopyCarriesIt) {
  const WrittenCase& c = GetParam();
  const auto to = std::make_unique<Document>();
  c.write(*to);
  EXPECT_EQ(PlacesFromNew(*to, c.part, DiffScope::Changes), c.changes);
  EXPECT_EQ(PlacesFromNew(*to, c.part, DiffScope::ChangesAndWrites), c.writes);

  auto used = std::make_unique<Document>();
  used->SetCell(2, 0, 0, 9);
  used->SetUserGlyph(5000, {1, 2, 3, 4, 5, 6, 7, 8});
  *used = *to;
  EXPECT_TRUE(*used == *to);
  EXPECT_EQ(used->Cell(2, 0, 0), to->Cell(2, 0, 0));
  EXPECT_EQ(used->UserGlyphSet().Image(5000), to->UserGlyphSet().Image(5000));
  const Document copied(*to);
  EXPECT_TRUE(copied == *to);
}

constexpr Place kCell{PlaceKind::Cell, 2, 5 + kDrawingRows * 7};
constexpr Place kGlyphWord{PlaceKind::UserGlyphWord, 0, 3 * kGlyphsPerSet + 10};

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentWritten,
    ::testing::Values(
        WrittenCase{"NothingWritten", [](Document&) {}, 2, {}, {}},
        WrittenCase{"ACell", [](Document& d) { d.SetCell(2, 5, 7, 33); }, 2, {kCell}, {kCell}},
        WrittenCase{"ACellWrittenBackBlank", [](Document& d) { d.SetCell(2, 5, 7, 33), d.SetCell(2, 5, 7, 0); }, 2, {}, {kCell}},
        WrittenCase{"ACellInAnotherDrawing", [](Document& d) { d.SetCell(6, 5, 7, 33); }, 2, {}, {}},
        WrittenCase{"AUserGlyphWord", [](Document& d) { d.SetValue(kGlyphWord, 0x55); }, kUserSetPart, {kGlyphWord}, {kGlyphWord}},
        WrittenCase{"AUserGlyphWordWrittenBackBlank",
                    [](Document& d) { d.SetValue(kGlyphWord, 0x55), d.SetValue(kGlyphWord, 0); }, kUserSetPart, {}, {kGlyphWord}},
        WrittenCase{"WrittenAndReset", [](Document& d) { d.SetCell(2, 5, 7, 33), d.SetValue(kGlyphWord, 0x55), d.Reset(); }, 2, {}, {}}),
    ParamName());

}  // namespace
}  // namespace korvidex
