/*
 * Checks that TerminalText passes printable ASCII and well-formed UTF-8 through and turns control
 * bytes, malformed bytes and backslashes into visible escapes.
 */
#include "platform/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace korvidex {
namespace {

TEST(TerminalText, KeepsPrintableTextAndEscapesWhatATerminalWouldActOn) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // The length 3 keeps the NUL, which would otherwise end the literal, and the split before "2J"
  // keeps the digit 2 out of the hex escape.
  for (const Case& c : {Case{"plain name.txt", "plain name.txt"}, Case{"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
                        Case{"\x1B]0;owned\x07", "\\x1B]0;owned\\x07"}, Case{std::string("a\0b", 3), "a\\x00b"},
                        Case{"line\nnext\r", "line\\x0Anext\\x0D"}, Case{"del\x7F", "del\\x7F"},
                        Case{"back\\slash", "back\\\\slash"},
                        // C1 controls, a lone continuation byte, an overlong slash, a cut sequence
                        Case{"\xC2\x9B" "2J", "\\xC2\\x9B2J"}, Case{"\x9B", "\\x9B"}, Case{"\xC0\xAF", "\\xC0\\xAF"},
                        Case{"\xE2\x82", "\\xE2\\x82"}}) {
    EXPECT_EQ(TerminalText(c.text), c.shown);
  }
}

}  // namespace
}  // namespace korvidex
