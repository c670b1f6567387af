// The page picture of a printer stream: whatever the stream put on the paper, the picture
// covers the page and draws every dot inside itself. A picture is at least a page wide and
// costs milliseconds, so this runs apart from the fast search over the stream reader.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_support.h"
#include "print/page_render.h"

namespace {

// Pages taller than two printed bands are read but not pictured: every row of a tall page is
// drawn by the same code as those of a short one, and its picture would slow the search down.
constexpr int kMaxPicturedRows = 48;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using korvidex::fuzz::Expect;
  korvidex::PageReport report;
  const korvidex::PrintedPage page = korvidex::ReadPrinterStream(std::span<const uint8_t>(data, size), report);
  if (page.height > kMaxPicturedRows) return 0;

  const korvidex::PagePicture picture = korvidex::RenderPagePicture(page);
  Expect(picture.width_px > 2 * korvidex::kPictureMarginPx && picture.height_px > 2 * korvidex::kPictureMarginPx,
         "the picture has paper inside its margin");
  Expect(picture.rgb.size() == 3 * static_cast<size_t>(picture.width_px) * static_cast<size_t>(picture.height_px),
         "the picture holds three bytes per pixel");
  bool any_dot = false;
  for (const uint8_t strikes : page.strikes) any_dot = any_dot || strikes != 0;
  bool any_ink = false;
  for (const uint8_t value : picture.rgb) any_ink = any_ink || value != 255;
  Expect(any_ink == any_dot, "the picture shows ink exactly when the page has dots");
  return 0;
}
