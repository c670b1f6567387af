#include "core/document.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvidex {
namespace {

// A new document stands as Reset leaves one, though it clears nothing itself.
TEST(Document, ANewDocumentIsAsResetLeavesOne) {
  const auto fresh = std::make_unique<Document>();
  auto used = std::make_unique<Document>();
  used->SetCell(7, 80, 131, -1);
  used->SetName(3, "abc");
  used->SetHighestInstalledCode(4200);
  used->Reset();
  EXPECT_TRUE(*fresh == *used);
  EXPECT_EQ(fresh->Name(0), "hlp");
  EXPECT_EQ(fresh->Cell(7, 80, 131), 0);
  EXPECT_EQ(fresh->HighestInstalledCode(), kHighestInstalledStart);
  EXPECT_EQ(fresh->WriteCount(), 1u);
}

}  // namespace
}  // namespace korvidex
