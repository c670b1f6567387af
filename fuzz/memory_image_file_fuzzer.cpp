// Memory-image files read from a drive, as start-up reads the character files and the
// drawing commands read drawing files: whatever lies in the file, the load either fills the
// target or fails with code 54, and never reads or writes past the target.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/dos_error.h"
#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "core/memory_image.h"
#include "fuzz_support.h"
#include "platform/memory_image_file.h"

namespace {

using korvidex::fuzz::Expect;
using korvidex::fuzz::FuzzDrive;

int Load(const korvidex::Drives& drives, const char* name, std::span<uint16_t> target) {
  try {
    korvidex::LoadMemoryImage(drives, name, target);
    return 0;
  } catch (const korvidex::DosError& failure) {
    return failure.code;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvidex::Drives& drives = FuzzDrive::Get().drives();
  const std::span<const uint8_t> file(data, size);
  drives.WriteFile("KRV-CHRU.DAE", file);

  // The main and user sets and one drawing, as the program holds them.
  std::vector<uint16_t> glyph_set(korvidex::kSetWords);
  std::vector<uint16_t> drawing(korvidex::kDrawingWords);
  std::vector<uint16_t> parsed(korvidex::kSetWords);
  for (const std::span<uint16_t> target : {std::span<uint16_t>(glyph_set), std::span<uint16_t>(drawing)}) {
    const int code = Load(drives, "a:krv-chru.dae", target);
    Expect(code == 0 || code == korvidex::dos_code::kBadFileMode, "a file that is there loads or fails with 54");
    const std::span<uint16_t> same(parsed.data(), target.size());
    std::fill(same.begin(), same.end(), uint16_t{0});
    // The drive hands over at most the largest image, so a longer file loads as its start.
    const size_t limit = korvidex::kMemoryImageHeaderBytes + korvidex::kMemoryImageMaxBytes;
    Expect(korvidex::ErrorCode(korvidex::ParseMemoryImage(file.first(std::min(size, limit)), same)) == code,
           "the file loads as its bytes parse");
    Expect(std::equal(same.begin(), same.end(), target.begin()), "the file's bytes arrive unchanged");
  }
  return 0;
}
