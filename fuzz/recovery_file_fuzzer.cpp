// Recovery copies as they are found in the data folder: anything, cut short or damaged, is
// read as a whole copy or refused with a reason; a copy read back writes the same work again.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "recovery/recovery_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using korvidex::fuzz::Expect;
  std::string error;
  const std::optional<korvidex::RecoveredWork> work = korvidex::ParseRecoveryFile(std::span(data, size), error);
  if (!work) {
    Expect(!error.empty(), "a refused copy says why");
    return 0;
  }
  Expect(work->drawings.size() <= static_cast<size_t>(korvidex::kDrawingCount), "at most one drawing per place");
  for (size_t k = 0; k < work->drawings.size(); ++k) {
    Expect(work->drawings[k].drawing >= 0 && work->drawings[k].drawing < korvidex::kDrawingCount, "places 0 to 7");
    Expect(k == 0 || work->drawings[k - 1].drawing < work->drawings[k].drawing, "places in order, none twice");
    Expect(korvidex::IsRecoverableName(work->drawings[k].name), "only names a drawing can be saved under");
  }
  const std::vector<uint8_t> again = korvidex::EncodeRecoveryFile(*work);
  const std::optional<korvidex::RecoveredWork> reread = korvidex::ParseRecoveryFile(again, error);
  Expect(reread.has_value(), "a copy that was read writes a readable copy");
  Expect(korvidex::EncodeRecoveryFile(*reread) == again, "a copy read back writes the same bytes");
  return 0;
}
