/*
 * Draws the select box's frame and moves pixel blocks between the screen and one shared snapshot
 * buffer. Each function takes the box afresh from the pixel cursor and the stored right and bottom
 * edges, so a save and its restore must see the same corner. The buffer holds one picture at a
 * time: either the box with its margin or the bare object, and each save or grab replaces the
 * last.
 */
#include "glyphedit/select_box.h"

#include <span>

namespace korvidex {

namespace {

constexpr uint16_t kDottedLine = 21845;  // 5555h
constexpr int kFrameColour = 15;

struct Box {
  int left, top, right, bottom;
};

Box CurrentBox(const Editor& editor) {
  return Box{editor.bitmap.pixel_cursor.x, editor.bitmap.pixel_cursor.y, editor.select_box.right,
             editor.select_box.bottom};
}

std::span<uint16_t> Snapshot(Editor& editor) { return editor.bitmap.screen_snapshot; }

}  // namespace

void DrawSelectFrame(Editor& editor) {
  const Box box = CurrentBox(editor);
  editor.screen().DrawFrame(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1, kFrameColour, kDottedLine);
}

void BlankSelectFrame(Editor& editor) {
  const Box box = CurrentBox(editor);
  editor.screen().DrawFrame(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1, 0);
}

// The box is kept on the screen (ResetSelectBox and the movement bounds), so these block
// operations are never refused.
void SaveUnderSelectBox(Editor& editor) {
  const Box box = CurrentBox(editor);
  ExpectDone(editor.screen().GetImage(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1, Snapshot(editor)));
}

// Call this before the box moves: the image goes back at the current corner, not where it was
// saved.
void RestoreUnderSelectBox(Editor& editor) {
  const Box box = CurrentBox(editor);
  ExpectDone(editor.screen().PutImage(box.left - 1, box.top - 1, Snapshot(editor), PutMode::Replace));
}

// Reads the snapshot directly because Snapshot() needs a mutable editor.
void TakeOffSelectFrame(const Editor& editor, Screen& picture) {
  const Box box = CurrentBox(editor);
  ExpectDone(picture.PutImage(box.left - 1, box.top - 1, editor.bitmap.screen_snapshot, PutMode::Replace));
}

// Overwrites what SaveUnderSelectBox kept, so restore first if that area is still needed.
void GrabSelection(Editor& editor) {
  const Box box = CurrentBox(editor);
  ExpectDone(editor.screen().GetImage(box.left, box.top, box.right, box.bottom, Snapshot(editor)));
}

void PutSelection(Editor& editor) {
  const Box box = CurrentBox(editor);
  ExpectDone(editor.screen().PutImage(box.left, box.top, Snapshot(editor), PutMode::Replace));
}

// A second call at the same corner cancels the first.
void XorSelection(Editor& editor) {
  const Box box = CurrentBox(editor);
  ExpectDone(editor.screen().PutImage(box.left, box.top, Snapshot(editor), PutMode::Xor));
}

void ResetSelectBox(Editor& editor) {
  constexpr int kBoxSize = 8;
  constexpr int kScreenWidth = 320;
  PixelPoint& corner = editor.bitmap.pixel_cursor;
  // The frame needs one pixel on every side of the 8 x 8 box.
  if (corner.x < 1) corner.x = kBoxSize;
  // At x = 311 the frame ends on column 319 and the corner stays; 312 would need column 320, so it
  // becomes 304.
  if (corner.x + kBoxSize > kScreenWidth - 1) corner.x = static_cast<int16_t>(kScreenWidth - 2 * kBoxSize);
  if (corner.y < 1) corner.y = kBoxSize;
  if (corner.y + kBoxSize > kScreenHeight - 1) corner.y = static_cast<int16_t>(kScreenHeight - 2 * kBoxSize);
  editor.select_box.right = static_cast<int16_t>(corner.x + kBoxSize - 1);
  editor.select_box.bottom = static_cast<int16_t>(corner.y + kBoxSize - 1);
}

}  // namespace korvidex
