/*
 * Drives InputLine and InputItem with scripted keys and checks both the returned answer and the
 * text left on the screen. The fixture queues keys on a headless host, places the text cursor and
 * then asks, so the keys have to be in place before the call. InputLine gives back the line as
 * typed, while InputItem trims it and asks again when a comma stands outside quotes. The tables
 * cover single answers, and the separate tests follow wrapping, scrolling and repeated questions.
 */
#include "platform/text_input.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/headless_host.h"
#include "platform/machine.h"
#include "startup/screen_text.h"
#include "support/test_support.h"

namespace korvidex::testing {
namespace {

class TextInputTest : public ::testing::Test {
 protected:
  // Types the keys, with the prompt at text row `row`, column `column`.
  std::string Line(std::string_view keys, int row = 5, int column = 10) {
    host_.AddScript(keys);
    machine_->screen.SetTextPosition(row, column);
    return InputLine(*machine_, "P>");
  }
  std::string Item(std::string_view keys) {
    host_.AddScript(keys);
    machine_->screen.SetTextPosition(5, 1);
    return InputItem(*machine_, "Q? ");
  }
  const Screen& screen() const { return machine_->screen; }

  HeadlessHost host_;
  // Built from host_, so it stays declared after it: members are initialised in order of
  // declaration and destroyed in reverse.
  std::unique_ptr<Machine> machine_ = std::make_unique<Machine>(host_);
};

TEST_F(TextInputTest, LineKeepsCommasAndBlanksAndEchoesAfterThePrompt) {
  EXPECT_EQ(Line("\" a, b \" Enter"), " a, b ");
  EXPECT_EQ(ReadText(screen(), 5, 10, 10), "P> a, b   ");
  EXPECT_EQ(screen().TextRow(), 6);
  EXPECT_EQ(screen().TextColumn(), 1);
}

struct LineCase {
  const char* name;
  const char* keys;
  const char* answer;
  const char* shown;  // from the prompt on
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class TextInputLineTest : public TextInputTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(TextInputLineTest, GivesTheAnswerAndShowsIt) {
  EXPECT_EQ(Line(GetParam().keys), GetParam().answer);
  // Reads eight cells, past the end of the answer, so a character taken off but left on the screen
  // fails the comparison.
  EXPECT_EQ(ReadText(screen(), 5, 10, 8), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TextInputLineTest,
    ::testing::Values(LineCase{"Empty", "Enter", "", "P>      "},
                      LineCase{"BackspaceTakesOffTheLastCharacter", "\"abc\" Backspace Backspace Enter", "a", "P>a     "},
                      LineCase{"BackspaceThenTyping", "\"abc\" Backspace \"d\" Enter", "abd", "P>abd   "},
                      LineCase{"BackspaceNeverErasesThePrompt", "Backspace Backspace \"x\" Enter", "x", "P>x     "},
                      LineCase{"KeysWithoutACharacterAreIgnored", "Left F1 Home \"x\" Del Up Enter", "x", "P>x     "},
                      LineCase{"ControlCharactersAreIgnored", "Esc Tab Ctrl+A \"y\" Enter", "y", "P>y     "},
                      LineCase{"CapitalsAsTyped", "\"AbC\" Enter", "AbC", "P>AbC   "}),
    ParamName());

TEST_F(TextInputTest, EchoWrapsAtTheScreenEdgeAndBackspaceFollowsItBack) {
  // Prompt in columns 77 and 78: "a" and "b" fill the row, "c" and "d" wrap onto the next.
  host_.AddScript("\"abcd\"");
  host_.AddScript("Backspace Backspace Backspace \"e\" Enter");
  // The empty script adds no keys; the two above run in order. Backspace takes off d, c and b, so
  // e lands in column 80 of row 3 and Enter moves to row 4.
  EXPECT_EQ(Line("", 3, 77), "ae");
  EXPECT_EQ(ReadText(screen(), 3, 77, 4), "P>ae");
  EXPECT_EQ(ReadText(screen(), 4, 1, 3), "   ");
  EXPECT_EQ(screen().TextRow(), 4);
}

TEST_F(TextInputTest, BackspaceFindsItsCharacterAfterTheBottomRowScrolled) {
  // On the bottom row the wrap scrolls the screen up and the first echoes move with it; the
  // Enter at the end scrolls once more.
  host_.AddScript("\"abc\" Backspace Backspace \"z\" Enter");
  // The prompt fills columns 78 and 79 and a takes column 80, so b scrolls the prompt to row 24.
  // After c and b go, z takes column 1 of row 25, and Enter lifts both rows by one.
  EXPECT_EQ(Line("", 25, 78), "az");
  EXPECT_EQ(ReadText(screen(), 23, 78, 3), "P>a");
  EXPECT_EQ(ReadText(screen(), 24, 1, 3), "z  ");
}

TEST_F(TextInputTest, AnAnswerHoldsAtMost255Characters) {
  EXPECT_EQ(Line("\"" + std::string(300, 'k') + "\" Enter"), std::string(255, 'k'));
}

struct ItemCase {
  const char* name;
  const char* keys;
  const char* answer;
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class TextInputItemTest : public TextInputTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(TextInputItemTest, GivesTheTrimmedAnswer) { EXPECT_EQ(Item(GetParam().keys), GetParam().answer); }

// Quotes shield a comma and stay in the answer, but a comma after the closing quote is refused. A
// refused answer leaves nothing behind, so only the next one is returned.
INSTANTIATE_TEST_SUITE_P(
    Keys, TextInputItemTest,
    ::testing::Values(ItemCase{"BlanksAtBothEndsDropped", "\"  s m  \" Enter", "s m"},
                      ItemCase{"OnlyBlanks", "\"   \" Enter", ""},
                      ItemCase{"CommaInsideQuotesIsKept", "\"\\\"a,b\\\"\" Enter", "\"a,b\""},
                      ItemCase{"CommaRefusedThenAnswered", "\"a,b\" Enter \"c\" Enter", "c"},
                      ItemCase{"CommaAfterClosingQuoteRefused", "\"\\\"a\\\",b\" Enter \"d\" Enter", "d"}),
    ParamName());

TEST_F(TextInputTest, ARefusedItemSaysRedoFromStartAndAsksAgainBelow) {
  EXPECT_EQ(Item("\"1,2\" Enter \",\" Enter \"ok\" Enter"), "ok");
  // Each refusal uses two rows, question and message: 5 and 6, then 7 and 8, which puts the
  // accepted answer on row 9.
  EXPECT_EQ(ReadText(screen(), 5, 1, 7), "Q? 1,2 ");
  EXPECT_EQ(ReadText(screen(), 6, 1, 16), "Redo from start ");
  EXPECT_EQ(ReadText(screen(), 7, 1, 5), "Q? , ");
  EXPECT_EQ(ReadText(screen(), 8, 1, 16), "Redo from start ");
  EXPECT_EQ(ReadText(screen(), 9, 1, 6), "Q? ok ");
}

}  // namespace
}  // namespace korvidex::testing
