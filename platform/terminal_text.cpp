#include "platform/terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace korvidex {

namespace {

void AppendEscaped(std::string& out, uint8_t byte) {
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  out += escaped;
}

// The length of the well-formed UTF-8 sequence of a printable character at the start of
// `text`, or 0: overlong forms, surrogates, code points past U+10FFFF and the C1 controls
// (U+0080 to U+009F) are not printable.
size_t PrintableSequence(std::string_view text) {
  const auto byte = [&text](size_t at) { return static_cast<uint8_t>(text[at]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t at = 1; at < length; ++at) {
    if ((byte(at) & 0xC0u) != 0x80u) return 0;
    code = code << 6 | (byte(at) & 0x3Fu);
  }
  const uint32_t shortest = length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u;
  if (code < shortest || code > 0x10FFFFu || (code >= 0xD800u && code <= 0xDFFFu) || code <= 0x9Fu) return 0;
  return length;
}

}  // namespace

std::string TerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<uint8_t>(text[0]);
    size_t taken = 1;
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
    } else if (const size_t sequence = byte >= 0x80 ? PrintableSequence(text) : 0; sequence > 0) {
      out.append(text.substr(0, sequence));
      taken = sequence;
    } else {
      AppendEscaped(out, byte);
    }
    text.remove_prefix(taken);
  }
  return out;
}

}  // namespace korvidex
