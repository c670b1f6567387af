// Memory-image files as they arrive: character files (a whole glyph set), drawing files (one
// drawing's cells) and anything else put in their place.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/dos_error.h"
#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "core/memory_image.h"
#include "fuzz_support.h"

namespace {

using korvidex::fuzz::Expect;

// Words the parser may not touch carry this value: a guard before and after the target and
// the target's words beyond the announced length.
constexpr uint16_t kUntouched = 0xA55A;

void ParseInto(std::span<const uint8_t> file, size_t target_words) {
  std::vector<uint16_t> memory(target_words + 2, kUntouched);
  const std::span<uint16_t> target(memory.data() + 1, target_words);
  const korvidex::MemoryImageResult result = korvidex::ParseMemoryImage(file, target);
  const int code = result == korvidex::MemoryImageResult::Done ? 0 : korvidex::ErrorCode(result);
  Expect(code == 0 || code == korvidex::dos_code::kBadFileMode, "only code 54 reports a bad image");
  Expect(memory.front() == kUntouched && memory.back() == kUntouched, "nothing is written outside the target");

  if (file.empty() || file[0] != korvidex::kMemoryImageMark || file.size() < korvidex::kMemoryImageHeaderBytes) {
    Expect(code != 0, "a file without mark or header is refused");
    return;
  }
  const size_t announced = static_cast<size_t>(file[5]) | static_cast<size_t>(file[6]) << 8;
  const size_t present = file.size() - korvidex::kMemoryImageHeaderBytes;
  Expect((code == 0) == (announced <= 2 * target_words && announced <= present),
         "an image loads exactly when it fits the target and holds its announced bytes");
  const size_t copied = announced > 2 * target_words ? 0 : std::min(announced, present);
  for (size_t k = 0; k < 2 * target_words; ++k) {
    const size_t word = k / 2;
    const auto expected = k < copied ? file[korvidex::kMemoryImageHeaderBytes + k]
                                     : static_cast<uint8_t>(k % 2 == 0 ? kUntouched & 0xFF : kUntouched >> 8);
    const uint8_t actual = static_cast<uint8_t>(k % 2 == 0 ? target[word] & 0xFF : target[word] >> 8);
    Expect(actual == expected, "data bytes land low byte first; bytes beyond them keep their values");
  }

  if (code == 0) {
    const std::vector<uint8_t> rebuilt = korvidex::BuildMemoryImage(target, announced);
    Expect(rebuilt.size() == korvidex::kMemoryImageHeaderBytes + announced, "a rebuilt image has the same length");
    Expect(std::equal(rebuilt.begin() + korvidex::kMemoryImageHeaderBytes, rebuilt.end(),
                      file.begin() + korvidex::kMemoryImageHeaderBytes),
           "a loaded image saves back to the same data bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  ParseInto(file, korvidex::kSetWords);
  ParseInto(file, korvidex::kDrawingWords);
  ParseInto(file, 3);  // a target smaller than most announced lengths
  return 0;
}
