#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/document.h"
#include "core/drawing_store.h"
#include "core/glyph_sets.h"
#include "core/keyboard.h"
#include "core/screen.h"
#include "editor/history.h"
#include "editor/net_status.h"
#include "editor/resume.h"
#include "editor/settings.h"
#include "platform/machine.h"

namespace korvidex {

// A screen cell, counted from 0 (column 0..39, row 0..24 on the editor screen).
struct Cell {
  int16_t column = 0;
  int16_t row = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct PixelPoint {
  int16_t x = 0;
  int16_t y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// The palette selection: column 0..3, row 0..20. Selected code 128 + 84 column + 4 row.
struct PaletteCursor {
  int16_t column = 0;
  int16_t row = 0;
  GlyphCode SelectedCode() const { return static_cast<GlyphCode>(128 + 84 * column + 4 * row); }
};

// The line-piece style of right-Shift keypad drawing and the line flag shared with the drag
// of the edit mode (0 = Placed, 1 = Loose there).
struct LineStyle {
  int16_t offset = 0;      // -84, -68, 0 or 176
  int16_t adjustment = 0;  // 0 or 2
  int16_t line_flag = 0;
};

// The marked corner of an area: the cursor and the view origin at marking, and the code the
// mark glyph replaced.
struct AreaMark {
  Cell cell{1, 1};
  ViewOrigin origin{1, 1};
  GlyphCode saved_glyph = 32;
  int DrawingRow() const { return origin.row + cell.row; }
  int DrawingColumn() const { return origin.column + cell.column; }
};

struct AreaExtent {
  int16_t rows = 0;
  int16_t columns = 0;
};

struct BlinkState {
  float blink_start = 0.0F;  // BlinkStart
  float elapsed = 0.0F;      // Elapsed
};

// ImageBlock storage sizes (words, header included).
inline constexpr int kCellBlockWords = 19;         // allocated size of a cell block
inline constexpr int kSnapshotWords = 8003;        // a whole Graphics320 screen
// The turn keeps a block image for every screen cell, so that any block the select box can
// hold has its slot (cell column + 40 x cell row).
inline constexpr int kCellImageColumns = 40;       // screen columns 0..39
inline constexpr int kCellImageRows = 25;          // screen rows 0..24
inline constexpr int kCellImageWords = 10;

using CellBlock = std::array<uint16_t, kCellBlockWords>;

// The bitmap-mode cursor, its saved pixels and the one-level snapshot.
struct BitmapState {
  PixelPoint pixel_cursor;            // PixelCursor, top-left of the 8 x 8 cursor
  PixelPoint mark_point;              // MarkPoint, shared by the line, circle and rectangle submodes
  int16_t saved_pixel_colour = 0;     // SavedPixelColour
  CellBlock under_cursor_block{16, 8};  // UnderCursorBlock
  std::array<uint16_t, 9> top_tick_block{};   // TopTickBlock (1 x 3 pixels)
  std::array<uint16_t, 9> left_tick_block{};  // LeftTickBlock (3 x 1 pixels)
  CellBlock cursor_image{16, 8, 0xC000, 0xC000, 0xC000, 0x3F3F, 0xC000, 0xC000, 0xC000, 0};  // CursorImage
  std::array<uint16_t, kSnapshotWords> screen_snapshot{640, 200};  // ScreenSnapshot
  int16_t circle_start_angle = 0;
};

// The edit mode's select box: left and top are PixelCursor, right and bottom inclusive.
struct SelectBox {
  int16_t right = 0;
  int16_t bottom = 0;
};

// Which error handler is in force and where it resumes. Designated by commands before their
// first guarded step; RedrawEditorScreen removes it. The driver calls it for a DosError.
struct Editor;
using ErrorHandlerFn = Resume (*)(Editor& editor, int code);
struct ErrorHandlerState {
  ErrorHandlerFn handler = nullptr;
  const char* name = "none";
};

// What the close requests of the run have set going: the exit questions a close raised, and
// whether they are on the screen now.
struct CloseRequestState {
  bool questions_pending = false;     // a close put its keys into the buffer; its questions are to come
  double requested_s = 0.0;           // when that close came, in seconds since midnight
  bool exit_questions_up = false;     // the exit questions are on the screen
  bool questions_from_close = false;  // and a close raised them
};

// Which loop the program driver runs, for the status line.
enum class StatusMode : uint8_t { None, Character, Bitmap, Edit };

// The short status shown outside the emulated screen (the window's title): what the driver
// runs, a passing notice such as where a file went, and the text shown last, so that the
// host hears only of changes.
struct ProgramStatus {
  StatusMode mode = StatusMode::None;
  // What holds for the whole run and stands before everything else: another run uses the
  // data folder, what a restore brought back.
  std::string for_the_run;
  std::string notice;
  float notice_since_s = 0.0F;
  float notice_seconds = 0.0F;
  uint64_t drive_writes_seen = 0;
  uint64_t print_failures_seen = 0;
  std::string published;
  mutable NetStatus nets;  // the net under the cursor, worked out again when the drawing changes
};

// All program state, allocated once when the program starts and kept for the run.
struct Editor {
  explicit Editor(Machine& machine_in) : machine(machine_in) {}
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  Machine& machine;
  Screen& screen() { return machine.screen; }

  // The main glyph set, and the document: the drawings with their names, the user glyph set
  // and HighestInstalledCode.
  GlyphSet main_glyphs{GlyphSetId::Main};
  Document document;
  // Glyph lookup over the main set and the document's user set.
  const GlyphLookup glyphs{main_glyphs, document.UserGlyphSet()};
  int active_drawing = 0;
  int column_limit = kLargeColumnLimit;
  ViewOrigin view_origin;
  CellGrid area_buffer;
  AreaMark area_mark;
  AreaExtent area_extent;
  std::array<uint16_t, kCellImageColumns * kCellImageRows * kCellImageWords> cell_image_table{};

  // Start-up answers and settings.
  Settings settings;
  std::string drive_letter = "A";
  std::string main_set_letter = "E";
  std::string user_set_letter = "E";

  // Editor screen and command loop.
  Cell cursor_cell{18, 11};
  Cell saved_cursor_cell{18, 11};
  PaletteCursor palette_cursor;
  std::string prompt_line;
  BlinkState blink;
  KeyText last_key;
  GlyphCode copied_cell = 0;
  LineStyle line_style;
  KeyText last_direction;  // empty at start-up, which behaves like "0"
  int16_t variant_counter = 0;
  int16_t pad_target = 0;

  // Blocks allocated at start-up.
  CellBlock glyph_block{16, 8};
  CellBlock blank_cell_block{16, 8};
  CellBlock work_block_a{16, 8};
  CellBlock work_block_b{16, 8};

  // Bitmap modes.
  BitmapState bitmap;
  SelectBox select_box;

  // Error handling.
  ErrorHandlerState error_handler;

  // Unsaved work: the document as it was last saved or loaded (or when the start-up
  // questions ended), and whether the user character file failed to load at start-up (so
  // that it is kept aside before it is replaced).
  Document saved_baseline;
  bool user_set_load_failed = false;
  // Called once when the start-up questions are done and the sets are loaded, before the
  // editor screen is first drawn; the command line restores recovered work here.
  std::function<void(Editor&)> after_startup;
  // Undo and redo: of the document in every mode, of the screen pictures in bitmap mode;
  // and what the command running now is to the document's history.
  DocumentHistory document_history;
  ScreenHistory screen_history;
  CommandKind running_command = CommandKind::Step;

  // Window close requests.
  CloseRequestState close_request;

  ProgramStatus status;
};

// Designates the handler that a failing guarded step runs.
inline void DesignateHandler(Editor& editor, ErrorHandlerFn handler, const char* name) {
  editor.error_handler = ErrorHandlerState{handler, name};
}
inline void RemoveHandler(Editor& editor) { editor.error_handler = ErrorHandlerState{}; }

// Named drive files: DriveLetter + ":" + name.
inline std::string DataFileName(const Editor& editor, std::string_view name) {
  return editor.drive_letter + ":" + std::string(name);
}

}  // namespace korvidex
