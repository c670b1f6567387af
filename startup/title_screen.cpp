/*
 * Draws the fixed title screen from two tables, one of frames and one of text lines, and prints
 * the free-memory figures below it. The figures keep to the left part of the lower box, clear of
 * column 34 where the start-up questions begin.
 */
#include "startup/title_screen.h"

#include <array>
#include <string_view>

namespace korvidex {

namespace {

// A start pixel and the moves from it. Equal R and L and equal D and U close the box: from (0, 0),
// R639 D199 reaches (639, 199) and L639 U199 returns.
struct FramePath {
  int x;
  int y;
  std::string_view path;
};

// Each box is drawn twice, one pixel apart, so that its sides are two pixels wide.
constexpr std::array<FramePath, 6> kFrames{{
    {0, 0, "R639 D199 L639 U199"},
    {1, 0, "R637 D199 L637 U199"},
    {4, 2, "R630 D99 L630 U99"},
    {5, 2, "R628 D99 L628 U99"},
    {4, 103, "R630 D94 L630 U94"},
    {5, 103, "R628 D94 L628 U94"},
}};

struct TitleLine {
  int row;
  int column;
  std::string_view text;
};

constexpr std::array<TitleLine, 7> kTitleLines{{
    {3, 26, "K O R V I D E X"},
    {5, 30, "KORVIDEX drawing editor"},
    {6, 31, "for circuit diagrams"},
    {8, 32, "version 0.1  2026"},
    {9, 26, "built from 8 x 8 character cells"},
    {10, 31, "on an emulated PC"},
    {12, 20, "Help: press F1 in the editor, or see README"},
}};

}  // namespace

void DrawTitleScreen(Screen& screen) {
  for (const FramePath& frame : kFrames) {
    // The path names no start of its own, so the pixel is plotted first to set it.
    screen.PlotPixel(frame.x, frame.y);
    screen.DrawPath(frame.path);
  }
  for (const TitleLine& line : kTitleLines) screen.PrintAt(line.row, line.column, line.text, Newline::Yes);
}

void ShowMemoryReport(Screen& screen, const FreeMemoryReport& report) {
  screen.PrintAt(15, 4, "available near memory", Newline::No);
  // PrintNumber takes no position, so it is set beforehand; without newlines "bytes" then follows
  // on the same row.
  screen.SetTextPosition(16, 4);
  screen.PrintNumber(static_cast<long>(report.near_bytes), Newline::No);
  screen.Print("bytes", Newline::No);
  screen.PrintAt(18, 4, "available far memory", Newline::No);
  screen.SetTextPosition(19, 4);
  screen.PrintNumber(static_cast<long>(report.far_bytes), Newline::No);
  screen.Print("bytes", Newline::No);
}

}  // namespace korvidex
