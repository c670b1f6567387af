/*
 * Turns the text of a key script into a list of steps by walking it once from left to right.
 * Parser::Run looks at the first character of a token and hands it to QuotedText or Word; Word
 * recognises the timed and screenshot tokens by prefix, and otherwise strips the modifiers and
 * asks TranslateKey for the key. Steps collect in a vector local to the public entry points, which
 * append it to the caller's list only after the whole text has parsed. The first bad token stops
 * the walk, and its position and message go into the caller's error.
 */
#include "platform/key_script.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>

#include "core/ascii.h"

namespace korvidex {
namespace {

constexpr double kSecondsPerDay = 24 * 3600.0;

// The modifiers a token can hold, as their shift-state bits.
struct Modifiers {
  uint8_t bits = 0;
  bool Alt() const { return (bits & shift::kAlt) != 0; }
  bool Ctrl() const { return (bits & shift::kCtrl) != 0; }
  // True for either Shift key, so key translation treats the two alike; which one was held
  // survives only in the bits.
  bool Shift() const { return (bits & (shift::kLeftShift | shift::kRightShift)) != 0; }
};

// Scan codes of the letter keys, a to z, as the PC keyboard numbers them.
constexpr std::array<uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The characters that the digit keys 0..9 give with a Shift held (US layout).
constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";

// Characters typed with a Shift held on the US layout, besides the capitals.
constexpr std::string_view kShiftedSymbols = "~!@#$%^&*()_+{}|:\"<>?";

// A cursor key (the grey block, or the keypad with NumLock off) with its codes alone, with
// Ctrl and with Alt.
struct CursorKey {
  std::string_view name;
  uint8_t scan;
  uint8_t ctrl_scan;
  uint8_t alt_scan;
};
// Shift has no column here because TranslateKey gives a shifted cursor key its plain code; the
// step's shift state is what tells the two apart.
constexpr std::array<CursorKey, 10> kCursorKeys = {{
    {"home", 71, 119, 151},
    {"up", 72, 141, 152},
    {"pgup", 73, 132, 153},
    {"left", 75, 115, 155},
    {"right", 77, 116, 157},
    {"end", 79, 117, 159},
    {"down", 80, 145, 160},
    {"pgdn", 81, 118, 161},
    {"ins", 82, 146, 162},
    {"del", 83, 147, 163},
}};

// The keypad digits 0..9 with NumLock off: the cursor key each one is. Keypad 5 has no
// cursor function: alone it gives no key at all (scan 0 here), with Ctrl scan code 143.
struct KeypadKey {
  uint8_t scan;
  uint8_t ctrl_scan;
};
constexpr std::array<KeypadKey, 10> kKeypad = {{
    {82, 146},  // 0 Ins
    {79, 117},  // 1 End
    {80, 145},  // 2 Down
    {81, 118},  // 3 PgDn
    {75, 115},  // 4 Left
    {0, 143},   // 5
    {77, 116},  // 6 Right
    {71, 119},  // 7 Home
    {72, 141},  // 8 Up
    {73, 132},  // 9 PgUp
}};

// A present `key` can still be an empty KeyText (unmodified keypad 5), which is a valid step. Test
// the optional to detect failure, not whether the key text is empty.
struct Translation {
  std::optional<KeyText> key;
  std::string_view problem;  // why there is no key
};

Translation Found(KeyText key) { return Translation{key, {}}; }
// `why` is kept as a view, so pass a string literal or other text that outlives the Translation.
Translation Refused(std::string_view why) { return Translation{std::nullopt, why}; }

// The key text that `name` gives with `mods` held. Alt is looked at first, then Ctrl, then
// Shift, as the PC keyboard handler does.
Translation TranslateKey(std::string_view name, Modifiers mods) {
  // The case of the name carries no meaning: "A" and "a" both give 'a', and a capital needs a
  // Shift modifier. With Ctrl the letter's place in the alphabet is the character, so Ctrl+C has
  // index 2 and gives character 3.
  if (name.size() == 1 && AsciiLower(name[0]) >= 'a' && AsciiLower(name[0]) <= 'z') {
    const int index = AsciiLower(name[0]) - 'a';
    if (mods.Alt()) return Found(KeyText::Extended(kLetterScan[index]));
    if (mods.Ctrl()) return Found(KeyText::Character(static_cast<uint8_t>(index + 1)));
    if (mods.Shift()) return Found(KeyText::Character(static_cast<uint8_t>('A' + index)));
    return Found(KeyText::Character(static_cast<uint8_t>('a' + index)));
  }
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
    const int digit = name[0] - '0';
    // The codes follow the order of the keys on the top row, where 0 comes after 9: Alt+1 gives
    // 120, Alt+9 gives 128 and Alt+0 gives 129.
    if (mods.Alt()) return Found(KeyText::Extended(static_cast<uint8_t>(digit == 0 ? 129 : 119 + digit)));
    if (mods.Ctrl()) {
      if (digit == 2) return Found(KeyText::Extended(3));
      if (digit == 6) return Found(KeyText::Character(30));
      return Refused("this Ctrl+digit gives no key");
    }
    if (mods.Shift()) return Found(KeyText::Character(static_cast<uint8_t>(kShiftedDigits[digit])));
    return Found(KeyText::Character(static_cast<uint8_t>(name[0])));
  }
  if (EqualsIgnoringCase(name, "enter")) {
    if (mods.Alt()) return Found(KeyText::Extended(28));
    return Found(KeyText::Character(mods.Ctrl() ? 10 : key::kEnter));
  }
  if (EqualsIgnoringCase(name, "esc")) {
    return Found(mods.Alt() ? KeyText::Extended(1) : KeyText::Character(key::kEsc));
  }
  if (EqualsIgnoringCase(name, "tab")) {
    if (mods.Alt()) return Found(KeyText::Extended(165));
    if (mods.Ctrl()) return Found(KeyText::Extended(148));
    if (mods.Shift()) return Found(KeyText::Extended(15));
    return Found(KeyText::Character(key::kTab));
  }
  if (EqualsIgnoringCase(name, "backspace")) {
    if (mods.Alt()) return Found(KeyText::Extended(14));
    return Found(KeyText::Character(mods.Ctrl() ? 127 : key::kBackspace));
  }
  // The modifiers do not change the character here, but Word still records them in the step's
  // shift state.
  if (EqualsIgnoringCase(name, "space")) return Found(KeyText::Character(key::kSpace));
  for (const CursorKey& cursor : kCursorKeys) {
    if (!EqualsIgnoringCase(name, cursor.name)) continue;
    if (mods.Alt()) return Found(KeyText::Extended(cursor.alt_scan));
    if (mods.Ctrl()) return Found(KeyText::Extended(cursor.ctrl_scan));
    return Found(KeyText::Extended(cursor.scan));
  }
  // Shift turns the keypad key back into its digit, so LShift+kp7 gives the character '7' while
  // kp7 alone gives the code of Home.
  if (name.size() == 3 && StartsWithIgnoringCase(name, "kp") && name[2] >= '0' && name[2] <= '9') {
    const int digit = name[2] - '0';
    if (mods.Alt()) return Refused("Alt with a keypad key composes a character code, it is not a key");
    if (mods.Ctrl()) return Found(KeyText::Extended(kKeypad[digit].ctrl_scan));
    if (mods.Shift()) return Found(KeyText::Character(static_cast<uint8_t>(name[2])));
    // A press that gives nothing is still a step: the program sees no key for it.
    if (kKeypad[digit].scan == 0) return Found(KeyText{});
    return Found(KeyText::Extended(kKeypad[digit].scan));
  }
  if (name.size() >= 2 && AsciiLower(name[0]) == 'f') {
    int number = 0;
    const char* end = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(name.data() + 1, end, number);
    // from_chars would accept "f-1" and "f01" and would stop early in "f1x"; the range test, the
    // test for a leading zero and the comparison with `end` reject these. A bare "f" was already
    // taken as a letter above. F10 has offset 9, so with Shift it gives 84 + 9 = 93, just below
    // the Ctrl range that starts at 94.
    if (ec == std::errc{} && ptr == end && number >= 1 && number <= 10 && name[1] != '0') {
      const int offset = number - 1;
      if (mods.Alt()) return Found(KeyText::Extended(static_cast<uint8_t>(104 + offset)));
      if (mods.Ctrl()) return Found(KeyText::Extended(static_cast<uint8_t>(94 + offset)));
      if (mods.Shift()) return Found(KeyText::Extended(static_cast<uint8_t>(84 + offset)));
      return Found(KeyText::Extended(static_cast<uint8_t>(key::kF1 + offset)));
    }
  }
  return Refused("unknown key name");
}

// A plain "shift" is not accepted: the script has to say which side is held, because the two have
// separate bits.
std::optional<uint8_t> ModifierBit(std::string_view name) {
  if (EqualsIgnoringCase(name, "ctrl")) return shift::kCtrl;
  if (EqualsIgnoringCase(name, "alt")) return shift::kAlt;
  if (EqualsIgnoringCase(name, "lshift")) return shift::kLeftShift;
  if (EqualsIgnoringCase(name, "rshift")) return shift::kRightShift;
  return std::nullopt;
}

// A whole number or decimal fraction of seconds, without sign or exponent.
std::optional<double> ParseSeconds(std::string_view text) {
  // The characters are checked before the conversion because from_chars by itself would also take
  // a minus sign, an exponent, "inf" or "nan". "5." and ".5" pass, while a lone "." fails for want
  // of a digit.
  if (text.empty()) return std::nullopt;
  bool seen_digit = false;
  bool seen_point = false;
  for (const char ch : text) {
    if (ch >= '0' && ch <= '9') {
      seen_digit = true;
    } else if (ch == '.' && !seen_point) {
      seen_point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!seen_digit) return std::nullopt;
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A run of digits too large for a double passes the character check and is caught here through
  // `ec`.
  if (ec != std::errc{} || ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool HasScreenshotExtension(std::string_view path) {
  // Guards the subtraction below, which would wrap round for a path shorter than four characters.
  if (path.size() < 4) return false;
  const std::string_view extension = path.substr(path.size() - 4);
  return EqualsIgnoringCase(extension, ".png") || EqualsIgnoringCase(extension, ".pgm");
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == '\v'; }

// Whether typed text becomes one step per character or one step for the whole text.
enum class TextSteps : uint8_t { PerKey, Whole };

// Good for a single Run, since the position is not reset. It keeps a view of the text and
// references to the step list and the error, so all three must outlive it. After a failure the
// list still holds the steps parsed so far, which is why callers pass a temporary one.
class Parser {
 public:
  Parser(std::string_view text, std::vector<ScriptStep>& steps, KeyScriptError& error, TextSteps text_steps)
      : text_(text), steps_(steps), error_(error), text_steps_(text_steps) {}

  // Every branch consumes at least one character or fails, so the loop ends. A comment stops
  // before its newline, which the next pass skips as a blank, keeping the line count right.
  bool Run() {
    while (position_ < text_.size()) {
      const char ch = text_[position_];
      if (IsBlank(ch)) {
        Advance();
      } else if (ch == '#') {
        while (position_ < text_.size() && text_[position_] != '\n') Advance();
      } else if (ch == '"') {
        if (!QuotedText()) return false;
      } else if (!Word()) {
        return false;
      }
    }
    return true;
  }

 private:
  // Requires position_ < text_.size(). All movement through the text goes through here, so that
  // line and column stay in step with the position. Columns count bytes, and a tab counts as one.
  void Advance() {
    if (text_[position_] == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
    ++position_;
  }

  // Returns false so that a caller can report and leave in one statement.
  bool Fail(int line, int column, std::string message) {
    error_ = KeyScriptError{line, column, std::move(message)};
    return false;
  }

  // "text": every character one key; capitals and shifted symbols with left Shift held.
  bool QuotedText() {
    // Kept so that a missing closing quote is reported at the opening one, not at the end of the
    // line where it was noticed.
    const int start_line = line_;
    const int start_column = column_;
    Advance();
    std::string typed;
    for (;;) {
      if (position_ >= text_.size() || text_[position_] == '\n') {
        return Fail(start_line, start_column, "text without its closing quote");
      }
      char ch = text_[position_];
      if (ch == '"') {
        Advance();
        break;
      }
      if (ch == '\\') {
        // Taken before advancing, so the error points at the backslash and not at the character
        // after it.
        const int escape_column = column_;
        Advance();
        if (position_ >= text_.size() || (text_[position_] != '"' && text_[position_] != '\\')) {
          return Fail(line_, escape_column, "only \\\" and \\\\ may follow a backslash in text");
        }
        ch = text_[position_];
      }
      // Plain char may be signed, so the range test works on the unsigned value; a byte above 127
      // would otherwise compare as negative.
      const auto byte = static_cast<unsigned char>(ch);
      if (byte < 32 || byte > 126) return Fail(line_, column_, "text may hold printable ASCII characters only");
      if (text_steps_ == TextSteps::Whole) {
        typed += ch;
      } else {
        ScriptStep step;
        step.key = KeyText::Character(byte);
        step.shift_state = TypedShiftState(ch);
        steps_.push_back(step);
      }
      Advance();
    }
    // `typed` stays empty in PerKey mode, and also for "", which therefore adds no step in either
    // mode.
    if (!typed.empty()) {
      // The move below hands over the buffer with its capacity, so the spare room left from
      // appending is given up first.
      typed.shrink_to_fit();
      ScriptStep step;
      step.kind = ScriptStep::Kind::Text;
      step.path = std::move(typed);
      steps_.push_back(std::move(step));
    }
    // A comment may follow the quote directly, but "ab""cd" or "ab"enter is refused.
    if (position_ < text_.size() && !IsBlank(text_[position_]) && text_[position_] != '#') {
      return Fail(line_, column_, "white space must follow the closing quote");
    }
    return true;
  }

  // Any other token runs to the next blank or comment.
  bool Word() {
    const int token_line = line_;
    const int token_column = column_;
    const size_t start = position_;
    while (position_ < text_.size() && !IsBlank(text_[position_]) && text_[position_] != '#' &&
           text_[position_] != '"') {
      Advance();
    }
    // Reported at the quote itself, unlike the errors below, which point at the start of the token
    // and quote it.
    if (position_ < text_.size() && text_[position_] == '"') {
      return Fail(line_, column_, "a quote may only start a token");
    }
    const std::string_view token = text_.substr(start, position_ - start);
    const auto fail = [&](std::string_view why) {
      return Fail(token_line, token_column, std::string(why) + ": \"" + std::string(token) + "\"");
    };

    // These prefixes are tested before the token is split at '+', so a screenshot path may contain
    // a plus sign. It cannot contain blanks, '#' or quotes, which end the token above.
    if (StartsWithIgnoringCase(token, "wait:") || StartsWithIgnoringCase(token, "clock:")) {
      const bool is_wait = AsciiLower(token[0]) == 'w';
      const std::optional<double> seconds = ParseSeconds(token.substr(is_wait ? 5 : 6));
      if (!seconds) return fail("expected a number of seconds");
      // The limits differ at exactly 86400: as a wait it is a full day and allowed, as a clock
      // time it would already be the next midnight and is refused. ParseSeconds has ruled out
      // negative values.
      if (!is_wait && *seconds >= kSecondsPerDay) return fail("the clock runs from 0 to 86399.99 seconds");
      if (is_wait && *seconds > kSecondsPerDay) return fail("a wait is at most one day, 86400 seconds");
      ScriptStep step;
      step.kind = is_wait ? ScriptStep::Kind::Wait : ScriptStep::Kind::Clock;
      step.seconds = *seconds;
      steps_.push_back(step);
      return true;
    }
    if (StartsWithIgnoringCase(token, "screenshot:")) {
      const std::string_view path = token.substr(11);
      if (!HasScreenshotExtension(path)) return fail("a screenshot is a .png or .pgm file");
      ScriptStep step;
      step.kind = ScriptStep::Kind::Screenshot;
      // Copied because the token is only a view into the script text, which the step may outlive.
      step.path = std::string(path);
      steps_.push_back(step);
      return true;
    }

    Modifiers mods;
    std::string_view rest = token;
    // Each pass takes one name off the front: "Ctrl+LShift+F1" sets the Ctrl bit, then the left
    // Shift bit, and leaves "F1". A token that starts with '+' fails on the empty modifier name,
    // so the plus character has to be typed as quoted text.
    for (size_t plus = rest.find('+'); plus != std::string_view::npos; plus = rest.find('+')) {
      const std::optional<uint8_t> bit = ModifierBit(rest.substr(0, plus));
      if (!bit) return fail("expected Ctrl, Alt, LShift or RShift before '+'");
      if ((mods.bits & *bit) != 0) return fail("a modifier is named twice");
      mods.bits = static_cast<uint8_t>(mods.bits | *bit);
      rest = rest.substr(plus + 1);
    }
    if (rest.empty()) return fail("a key must follow the modifiers");
    const Translation translation = TranslateKey(rest, mods);
    if (!translation.key) return fail(translation.problem);
    ScriptStep step;
    step.key = *translation.key;
    // All held modifiers are recorded, even those the translation passed over: Ctrl+Alt+a
    // translates as Alt+a, but its shift state has both bits.
    step.shift_state = mods.bits;
    steps_.push_back(step);
    return true;
  }

  std::string_view text_;
  std::vector<ScriptStep>& steps_;
  KeyScriptError& error_;
  TextSteps text_steps_;
  size_t position_ = 0;
  int line_ = 1;
  int column_ = 1;
};

}  // namespace

uint8_t TypedShiftState(char ch) {
  // Lower-case letters, digits, the space and unshifted symbols are in neither group and give 0.
  const bool shifted = (ch >= 'A' && ch <= 'Z') || kShiftedSymbols.find(ch) != std::string_view::npos;
  return shifted ? shift::kLeftShift : 0;
}

bool ParseKeyScript(std::string_view text, std::vector<ScriptStep>& steps, KeyScriptError& error) {
  std::vector<ScriptStep> parsed;
  Parser parser(text, parsed, error, TextSteps::PerKey);
  if (!parser.Run()) return false;
  // Reached only after a complete parse; the steps are moved to avoid copying their strings, and
  // any steps already in the list stay in front.
  steps.insert(steps.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
  return true;
}

// Differs from ParseKeyScript only in the mode passed: "ab" becomes one Text step here and two Key
// steps there. The shift state is not stored in a Text step, so whoever plays it has to work it
// out per character, as TypedShiftState does.
bool ParseKeyScriptKeepingText(std::string_view text, std::vector<ScriptStep>& steps, KeyScriptError& error) {
  std::vector<ScriptStep> parsed;
  Parser parser(text, parsed, error, TextSteps::Whole);
  if (!parser.Run()) return false;
  steps.insert(steps.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
  return true;
}

}  // namespace korvidex
