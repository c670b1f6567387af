// The drawing preview of a full large drawing: 80 rows by 131 columns, every cell a glyph
// with pixels, drawn as two pixel rows per drawing row.

#include <benchmark/benchmark.h>

#include <memory>

#include "editor/editor.h"
#include "editor/editor_screen.h"
#include "editor/preview.h"
#include "platform/headless_host.h"
#include "platform/machine.h"

namespace korvidex {
namespace {

struct PreviewBench {
  PreviewBench() : machine(host), editor(std::make_unique<Editor>(machine)) {
    for (int code = 0; code <= kLastUserCode; ++code) {
      for (int row = 0; row < kGlyphRows; ++row) {
        editor->glyphs.Row(code, row) = static_cast<uint16_t>((code * 37 + row * 11) & 0x8181);
      }
    }
    for (int row = 0; row < kDrawingRows; ++row) {
      for (int column = 0; column < kDrawingColumns; ++column) {
        editor->drawing_store.Cell(0, row, column) = static_cast<GlyphCode>((row * 131 + column * 7) % 8192);
      }
    }
    RedrawEditorScreen(*editor);
  }
  HeadlessHost host;
  Machine machine;
  std::unique_ptr<Editor> editor;
};

void BM_DrawPreviewPicture(benchmark::State& state) {
  PreviewBench bench;
  for (auto _ : state) {
    DrawPreviewPicture(*bench.editor);
    benchmark::DoNotOptimize(bench.machine.screen.Video().data());
  }
}
BENCHMARK(BM_DrawPreviewPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvidex
