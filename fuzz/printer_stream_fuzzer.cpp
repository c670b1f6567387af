// Printer byte streams from files or spool folders, as the render-print command reads them:
// the reader never fails and never writes off its paper.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_support.h"
#include "print/page_render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using korvidex::fuzz::Expect;
  korvidex::PageReport report;
  const korvidex::PrintedPage page = korvidex::ReadPrinterStream(std::span<const uint8_t>(data, size), report);

  Expect(page.width >= 0 && page.width <= korvidex::kMaxPageColumns, "the page is no wider than the paper");
  Expect(page.height >= 0 && page.height <= korvidex::kMaxPageRows, "the page is no longer than the paper");
  Expect(page.strikes.size() == static_cast<size_t>(page.width) * static_cast<size_t>(page.height),
         "the page holds one count per dot position");
  Expect(report.unknown_bytes >= 0 && report.dropped_dots >= 0, "the report counts up");
  Expect(report.unknown_bytes <= static_cast<long>(size), "each skipped byte or sequence is counted once");
  // Each byte of bit-image data strikes at most eight needles.
  Expect(report.dropped_dots <= 8L * static_cast<long>(size), "no more dots dropped than the stream held");
  Expect((page.width == 0) == (page.height == 0), "a page with dots has both a width and a height");

  return 0;
}
