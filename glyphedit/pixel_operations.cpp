#include "glyphedit/object_geometry.h"
#include "glyphedit/object_operations.h"
#include "glyphedit/select_box.h"

namespace korvidex {

void EnlargeObject(Editor& editor) {
  Screen& screen = editor.screen();
  const ObjectEdges object = CurrentObject(editor);
  // Offsets up to u = 141 and v = 59 fit the squares into x 16..299 and y 72..191. Reading
  // and writing are interleaved, so where the object overlaps the target, squares already
  // drawn are read again.
  for (int v = 0; v < object.Height(); ++v) {
    for (int u = 0; u < object.Width(); ++u) {
      const int colour = screen.ReadPixel(object.left + u, object.top + v);
      if (2 * u >= 283 || 2 * v >= 120) continue;
      const int x = 16 + 2 * u;
      const int y = 72 + 2 * v;
      screen.PlotPixel(x, y, colour);
      screen.PlotPixel(x + 1, y, colour);
      screen.PlotPixel(x, y + 1, colour);
      screen.PlotPixel(x + 1, y + 1, colour);
    }
  }
}

void EraseObject(Editor& editor) {
  BlankSelectFrame(editor);
  Screen& screen = editor.screen();
  const ObjectEdges object = CurrentObject(editor);
  for (int y = object.top; y <= object.bottom; ++y) {
    for (int x = object.left; x <= object.right; ++x) screen.PlotPixel(x, y, 0);
  }
  // Saved with the blanked frame line, which therefore stays colour 0 when the box moves.
  SaveUnderSelectBox(editor);
  DrawSelectFrame(editor);
}

}  // namespace korvidex
