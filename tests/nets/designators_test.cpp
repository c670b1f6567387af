/*
 * Checks the word rules that tell a part's designator from a value, and the order in which names
 * sort. Designators are judged beside a part's prefix, values on their own. The three functions
 * are called directly, without a drawing.
 */
#include "nets/designators.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/test_support.h"

namespace korvidex {
namespace {

struct DesignatorCase {
  const char* word;
  const char* prefix;  // of the part the word stands beside
  // Whether the word is accepted as a name for that part.
  bool names_it;
  // False when an accepted word has another kind's letter, as K1 beside S. Compared only for
  // accepted words.
  bool own;
};
void PrintTo(const DesignatorCase& c, std::ostream* out) { *out << c.word << " by " << c.prefix; }

class DesignatorWords : public ::testing::TestWithParam<DesignatorCase> {};

TEST_P(DesignatorWords, NameOnlyPartsOfTheirKind) {
  bool own = false;
  EXPECT_EQ(IsDesignatorWord(GetParam().word, GetParam().prefix, own), GetParam().names_it);
  if (GetParam().names_it) {
    EXPECT_EQ(own, GetParam().own);
  }
}

// The refusals mark the limits: R1234 has too many digits, 1R starts with one, and C2 belongs to
// another kind. RC passes without a digit.
INSTANTIATE_TEST_SUITE_P(Cases, DesignatorWords,
                         ::testing::Values(DesignatorCase{"R1", "R", true, true}, DesignatorCase{"RV12", "R", true, true},
                                           DesignatorCase{"RC", "R", true, true}, DesignatorCase{"Q3A", "Q", true, true},
                                           DesignatorCase{"LP1", "LP", true, true}, DesignatorCase{"K1", "S", true, false},
                                           DesignatorCase{"Z1", "D", true, false}, DesignatorCase{"T1", "L", true, false},
                                           DesignatorCase{"U1", "?", true, true}, DesignatorCase{"C2", "R", false, false},
                                           DesignatorCase{"Q4", "U", false, false}, DesignatorCase{"NE555", "U", false, false},
                                           DesignatorCase{"LED", "D", false, false}, DesignatorCase{"OUT", "C", false, false},
                                           DesignatorCase{"R1234", "R", false, false}, DesignatorCase{"1R", "R", false, false}),
                         ParamName());

TEST(ValueWords, AreNumbersWithUnitsOrTypeNumbers) {
  for (const char* value : {"10K", "4K7", "1N", "100U", "12V", "4060", "NE555", "BC547B", "2N3904"})
    EXPECT_TRUE(IsValueWord(value)) << value;
  // A sign in front is enough to refuse: 12V is a value, +12V is not.
  for (const char* other : {"R1", "U1", "CK", "Q4", "+12V", "GAIN", ""}) EXPECT_FALSE(IsValueWord(other)) << other;
}

TEST(NaturalOrder, ComparesDigitsAsNumbers) {
  // Character by character R10 would come first, since 1 sorts before 2.
  EXPECT_TRUE(NaturalLess("R2", "R10"));
  EXPECT_FALSE(NaturalLess("R10", "R2"));
  EXPECT_TRUE(NaturalLess("1", "10"));
  EXPECT_TRUE(NaturalLess("C1", "R1"));
  EXPECT_TRUE(NaturalLess("IN+", "IN-"));
  // Equal names must not be less than each other, as sorting with a comparison requires.
  EXPECT_FALSE(NaturalLess("R1", "R1"));
}

}  // namespace
}  // namespace korvidex
