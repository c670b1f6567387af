/*
 * Draws glyph sets and the corner of a drawing into RGB images and saves them as PNG, with a
 * Markdown page beside the palette chart. Each command function checks its arguments, loads its
 * input, calls a Render function and turns the outcome into an exit status. The Render functions
 * paint through a Canvas whose size is fixed when it is made and which drops pixels outside it.
 * The height sums and the steps that advance `top` must therefore change together, or the lower
 * part of a picture is cut off.
 */
#include "tools/render.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>
#include <string_view>

#include "assets/shipped_disk.h"
#include "core/memory_image.h"
#include "core/screen.h"
#include "platform/host_file.h"
#include "platform/image_output.h"

namespace korvidex {

namespace {

// The editor's default colours of the 320 x 200 screen: black, cyan, magenta, white.
constexpr int kAttributeColours[4] = {0, 3, 5, 15};
constexpr Rgb kSheetBackground = {64, 64, 72};
constexpr Rgb kLabelColour = {200, 200, 120};

// An RGB image under construction. Glyph and Text both paint through Set, so its clipping covers
// them too, and a caller may place things partly or wholly outside.
class Canvas {
 public:
  Canvas(int width, int height, Rgb background) {
    image_.width = width;
    image_.height = height;
    image_.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) Set(x, y, background);
  }

  void Set(int x, int y, Rgb colour) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    // Three bytes a pixel, row after row: in an image 100 wide, pixel (2,1) starts at byte 306.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image_.width) + static_cast<size_t>(x)) * 3;
    image_.rgb[at] = colour.r;
    image_.rgb[at + 1] = colour.g;
    image_.rgb[at + 2] = colour.b;
  }

  // A glyph at `scale` screen pixels a glyph pixel; `blank` draws it as black.
  void Glyph(const GlyphImage& image, int x, int y, int scale) {
    for (int row = 0; row < kGlyphRows; ++row) {
      for (int column = 0; column < 8; ++column) {
        // A glyph pixel is an attribute 0 to 3, which picks the display colour. Attribute 0 is
        // painted as well, so a glyph covers its whole square and hides what was under it.
        const int attribute = GlyphPixel(image[row], column);
        const Rgb colour = DisplayColour(kAttributeColours[attribute]);
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) Set(x + column * scale + dx, y + row * scale + dy, colour);
      }
    }
  }

  void Text(std::string_view text, int x, int y, Rgb colour) {
    const auto& font = ScreenFont();
    for (size_t i = 0; i < text.size(); ++i) {
      const size_t ch = static_cast<unsigned char>(text[i]);
      for (int row = 0; row < 8; ++row) {
        // The font holds eight bytes a character, one a row, with the highest bit leftmost. Clear
        // bits are skipped, so the background shows through between the strokes.
        const uint8_t bits = font[ch * 8 + static_cast<size_t>(row)];
        for (int column = 0; column < 8; ++column)
          if (bits >> (7 - column) & 1) Set(x + static_cast<int>(i) * 8 + column, y + row, colour);
      }
    }
  }

  // Moves the pixels out rather than copying them, so it must be the last call on a canvas.
  RgbImage Take() { return std::move(image_); }

 private:
  RgbImage image_;
};

// Gathers one glyph from a set stored row by row: first row 0 of every glyph, then row 1 of every
// glyph, and so on. `index` counts within the set and must lie in 0..kGlyphsPerSet-1, as nothing
// here checks it.
GlyphImage SetImage(const GlyphSetStorage& set, int index) {
  GlyphImage image{};
  for (int row = 0; row < kGlyphRows; ++row) image[row] = set[row * kGlyphsPerSet + index];
  return image;
}

bool IsEmpty(const GlyphImage& image) {
  return std::all_of(image.begin(), image.end(), [](uint16_t word) { return word == 0; });
}

// Right-aligned in four characters, so that codes of different lengths line up: 7 becomes three
// spaces and "7".
std::string Code(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%4d", code);
  return text;
}

// Wide enough for the sixteenth box of a line: it starts at x 623 and its four-character label
// ends at 655.
constexpr int kSheetWidth = 656;
constexpr int kSheetScale = 3;
constexpr int kGlyphPx = 8 * kSheetScale;

// Glyph boxes of the "every glyph" part: the glyph over its code.
constexpr int kBoxWidth = 41, kBoxHeight = 38, kBoxesPerLine = 16;

// Lays glyphs out in lines of sixteen boxes and returns the y below the last line begun. An empty
// `codes` means the whole set, otherwise the listed codes in their order. Codes are the numbers
// printed; subtracting `first_code` turns one into an index of the set.
int DrawGlyphGrid(Canvas& canvas, const GlyphSetStorage& set, int first_code, int top, bool only_used,
                  std::span<const int> codes) {
  int placed = 0;
  auto place = [&](int index) {
    const GlyphImage image = SetImage(set, index);
    // Returning before `placed` is raised means that a skipped glyph leaves no gap.
    if (only_used && IsEmpty(image)) return;
    const int x = 8 + (placed % kBoxesPerLine) * kBoxWidth;
    const int y = top + (placed / kBoxesPerLine) * kBoxHeight;
    canvas.Glyph(image, x + 4, y, kSheetScale);
    canvas.Text(Code(first_code + index), x, y + kGlyphPx + 2, kLabelColour);
    ++placed;
  };
  if (codes.empty()) {
    for (int index = 0; index < kGlyphsPerSet; ++index) place(index);
  } else {
    for (const int code : codes) place(code - first_code);
  }
  // Rounds up to whole lines: 17 glyphs take two lines and give top + 76, while none at all gives
  // `top` back.
  return top + (placed + kBoxesPerLine - 1) / kBoxesPerLine * kBoxHeight;
}

// RenderSheet sizes the last grid from this count, so it must use the same test for emptiness as
// DrawGlyphGrid does with `only_used`.
int CountUsed(const GlyphSetStorage& set) {
  int used = 0;
  for (int index = 0; index < kGlyphsPerSet; ++index) used += IsEmpty(SetImage(set, index)) ? 0 : 1;
  return used;
}

// How loading a file named on the command line went, as the command's exit status: a folder
// or a file this user may not read is a bad command line (1); a missing file or one that is no
// image is a failure (2).
constexpr int kLoaded = 0;
constexpr int kUnreadable = 1;
constexpr int kNotAnImage = 2;

// Loads a memory-image file from a host path into `target`; prints the reason on failure.
// Nothing past the largest image is read, so a device without end costs no more than that.
int LoadImage(const std::string& path, std::span<uint16_t> target) {
  std::vector<uint8_t> bytes;
  const HostFileRead read = ReadHostFile(path, kMemoryImageHeaderBytes + kMemoryImageMaxBytes, bytes);
  if (!read.ok) {
    std::fprintf(stderr, "render: %s %s\n", path.c_str(), read.error.c_str());
    return read.not_a_file ? kUnreadable : kNotAnImage;
  }
  // The read succeeded here, so a file that is damaged or of another kind ends with status 2.
  if (ParseMemoryImage(bytes, target) != MemoryImageResult::Done) {
    std::fprintf(stderr, "render: %s is not a memory-image file or is cut short\n", path.c_str());
    return kNotAnImage;
  }
  return kLoaded;
}

bool LoadShipped(const char* name, std::span<uint16_t> target) {
  const ShippedFile* file = FindShippedFile(name);
  // An unknown name and a shipped file that does not parse both give false, without a message.
  return file != nullptr && ParseMemoryImage(file->bytes, target) == MemoryImageResult::Done;
}

bool Write(const RgbImage& image, const std::string& path) {
  std::string error;
  if (!WriteCompactPng(path, image.width, image.height, image.rgb.data(), error)) {
    std::fprintf(stderr, "render: %s\n", error.c_str());
    return false;
  }
  return true;
}

int Usage() {
  std::fputs("usage: korvidex render --sheet CHARACTER-FILE OUT.png\n"
             "       korvidex render --chart GLYPH-SOURCE OUT.png OUT.md\n",
             stderr);
  return 1;
}

// Judges by the file name alone, in any letter case and after either kind of slash:
// "out/krv-chru2.dae" counts as a user set because only the beginning has to match.
bool IsUserSetName(const std::string& path) {
  std::string name = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  return name.rfind("KRV-CHRU", 0) == 0;
}

constexpr int kPaletteColumns = 4, kPaletteRows = 21, kVariants = 4;

// A palette column holds 21 rows of 4 codes, hence the 84. The codes run without gaps from 128 to
// 463, the latter being column 3, row 20, variant 3.
int PaletteCode(int column, int row, int variant) { return 128 + 84 * column + 4 * row + variant; }

// A code without a name shows as "-", so that its table cell and chart entry are not left empty.
std::string NameOf(const CompiledGlyphSet& source, int code) {
  const auto found = source.names.find(code);
  return found == source.names.end() ? std::string("-") : found->second;
}

GlyphImage SourceImage(const CompiledGlyphSet& source, int code) { return SetImage(source.storage, code); }

// A glyph or drawing source is a few hundred kilobytes at the most; nothing past this is read.
constexpr size_t kLargestSourceBytes = 16u << 20;

bool ReadTextFile(const std::string& path, std::string& text) {
  std::vector<uint8_t> bytes;
  const HostFileRead read = ReadHostFile(path, kLargestSourceBytes, bytes);
  // `longer` is tested apart from `ok` because a file beyond the limit still reads without error,
  // but only its beginning is in `bytes`.
  if (!read.ok || read.longer) {
    std::fprintf(stderr, "render: %s %s\n", path.c_str(), read.ok ? "is too long for a source" : read.error.c_str());
    return false;
  }
  text.assign(bytes.begin(), bytes.end());
  return true;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  const int failure = WriteHostFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  if (failure != 0) {
    std::fprintf(stderr, "render: cannot write %s: %s\n", path.c_str(), std::strerror(failure));
    return false;
  }
  return true;
}

}  // namespace

int RunPaletteChartCommand(const std::vector<std::string>& args) {
  if (args.size() != 4) return Usage();
  std::string text;
  if (!ReadTextFile(args[1], text)) return 2;
  static CompiledGlyphSet source;  // 64 KiB of storage: kept off the stack
  SourceError error;
  if (!CompileGlyphSource(text, source, error)) {
    std::fprintf(stderr, "render: %s:%d: %s\n", args[1].c_str(), error.line, error.message.c_str());
    return 2;
  }
  // The chart takes its glyphs by palette code straight from the storage, and that layout belongs
  // to the main set.
  if (source.kind != GlyphSetKind::Main) {
    std::fprintf(stderr, "render: %s is not a main set: only a main set has a palette\n", args[1].c_str());
    return 2;
  }
  // The picture is written before the page that shows it. If the page then fails, the PNG stays
  // behind and the status is 2.
  if (!Write(RenderPaletteChart(source), args[2])) return 2;
  // The link is the bare file name, so it resolves when the page lies in the same folder as the
  // picture.
  const std::string picture = args[2].substr(args[2].find_last_of('/') == std::string::npos ? 0 : args[2].find_last_of('/') + 1);
  std::string title = args[1].substr(args[1].find_last_of('/') == std::string::npos ? 0 : args[1].find_last_of('/') + 1);
  // Cut at the first dot: "sets/main.v2.txt" gives the title "main".
  title = title.substr(0, title.find('.'));
  return WriteTextFile(args[3], PaletteChartMarkdown(source, "Palette chart: " + title, picture)) ? 0 : 2;
}

RgbImage RenderPaletteChart(const CompiledGlyphSet& source) {
  // The longest name sets the width of every entry, so the variants line up down the whole chart.
  // With ten characters an entry is 142 pixels wide and the chart 640.
  size_t longest = 0;
  for (int column = 0; column < kPaletteColumns; ++column)
    for (int row = 0; row < kPaletteRows; ++row)
      for (int variant = 0; variant < kVariants; ++variant)
        longest = std::max(longest, NameOf(source, PaletteCode(column, row, variant)).size());
  // An entry: the glyph as the editor shows it, enlarged, then its code over its name.
  const int entry_width = 8 + 6 + kGlyphPx + 8 + static_cast<int>(longest) * 8 + 16;
  constexpr int kRowHeight = kGlyphPx + 8, kLabelWidth = 64, kHeader = 20;
  const int width = 8 + kLabelWidth + kVariants * entry_width;
  // A palette column takes 20 + 21 x 32 + 8 = 700 pixels, just what the loop below adds to `top`;
  // four of them and the upper margin make 2808.
  const int height = 8 + kPaletteColumns * (kHeader + kPaletteRows * kRowHeight + 8);
  Canvas canvas(width, height, kSheetBackground);
  int top = 8;
  for (int column = 0; column < kPaletteColumns; ++column) {
    canvas.Text("palette column " + std::to_string(column) + ": variants 0..3 (Alt-R) of each row", 8, top,
                kLabelColour);
    top += kHeader;
    for (int row = 0; row < kPaletteRows; ++row) {
      const int y = top + row * kRowHeight;
      // Half the difference between the 24-pixel glyph and the 8-pixel text centres the label on
      // its row.
      canvas.Text("row " + std::to_string(row), 8, y + (kGlyphPx - 8) / 2, kLabelColour);
      for (int variant = 0; variant < kVariants; ++variant) {
        const int code = PaletteCode(column, row, variant);
        const int x = 8 + kLabelWidth + variant * entry_width;
        const GlyphImage image = SourceImage(source, code);
        canvas.Glyph(image, x, y + (kGlyphPx - 8) / 2, 1);
        // The enlarged glyph starts 14 pixels on: 8 for the small one and a gap of 6.
        canvas.Glyph(image, x + 14, y, kSheetScale);
        canvas.Text(Code(code), x + 14 + kGlyphPx + 8, y + 2, kLabelColour);
        canvas.Text(NameOf(source, code), x + 14 + kGlyphPx + 8, y + 14, kLabelColour);
      }
    }
    top += kPaletteRows * kRowHeight + 8;
  }
  return canvas.Take();
}

std::string PaletteChartMarkdown(const CompiledGlyphSet& source, std::string_view title, std::string_view picture_file) {
  std::string page = "# " + std::string(title) + "\n\n";
  page += "Palette glyph code = 128 + 84 x column + 4 x row + variant. PgUp and PgDn move through the rows, Tab "
          "through the columns; Enter places variant 0 and Alt-R the next variant.\n\n";
  page += "![palette chart](" + std::string(picture_file) + ")\n";
  for (int column = 0; column < kPaletteColumns; ++column) {
    page += "\n## Column " + std::to_string(column) + "\n\n| row | variant | code | name |\n|---:|---:|---:|---|\n";
    for (int row = 0; row < kPaletteRows; ++row)
      for (int variant = 0; variant < kVariants; ++variant) {
        // Loops in the same order as the chart, so the tables can be read alongside the picture.
        const int code = PaletteCode(column, row, variant);
        page += "| " + std::to_string(row) + " | " + std::to_string(variant) + " | " + std::to_string(code) + " | " +
                NameOf(source, code) + " |\n";
      }
  }
  return page;
}

RgbImage RenderIcon(const CellGrid& drawing, const GlyphSets& sets, int size) {
  constexpr int kIconCells = 6;
  // Size 100 gives scale 2 and margin 2. Below 48 the scale stays at 1 and the margin turns
  // negative: size 16 gives -16, and the canvas clips all but the middle cells, rows and columns 3
  // and 4.
  const int scale = std::max(1, size / (kIconCells * 8));
  const int margin = (size - kIconCells * 8 * scale) / 2;
  Canvas canvas(size, size, DisplayColour(kAttributeColours[0]));
  for (int row = 1; row <= kIconCells; ++row) {
    for (int column = 1; column <= kIconCells; ++column) {
      const int code = drawing.At(row, column);
      // Blanks and codes without a glyph are left out, which leaves the background showing and
      // keeps Image from being asked for them.
      if (code == 0 || code == 32 || !GlyphSets::HasGlyph(code)) continue;
      canvas.Glyph(sets.Image(code), margin + (column - 1) * 8 * scale, margin + (row - 1) * 8 * scale, scale);
    }
  }
  return canvas.Take();
}

RgbImage RenderSheet(const GlyphSetStorage& set, SheetKind kind) {
  // The set is indexed from 0 in both kinds; this only shifts the codes printed under the glyphs.
  const int first_code = kind == SheetKind::Main ? 0 : kFirstUserCode;
  const int used_lines = (CountUsed(set) + kBoxesPerLine - 1) / kBoxesPerLine;
  // Palette: four columns of 21 rows, each row the code of variant 0 and the four variants.
  constexpr int kPaletteRowHeight = kGlyphPx + 4, kPaletteColumnWidth = 40 + 4 * (kGlyphPx + 4);
  const int palette_height = kind == SheetKind::Main ? 16 + 21 * kPaletteRowHeight + 8 : 0;
  // These 31 codes fill two lines of sixteen boxes, the two that `roles_height` allows for. A 33rd
  // code would need a third line there.
  constexpr int kRoleCodes[] = {1, 2, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 129, 130, 131};
  const int roles_height = kind == SheetKind::Main ? 16 + 2 * kBoxHeight + 8 : 0;
  // Main and user sheets share this sum; for a user set the first two parts are 0 high and the
  // grid of used glyphs moves up.
  const int height = 16 + palette_height + roles_height + 16 + used_lines * kBoxHeight + 8;
  Canvas canvas(kSheetWidth, height, kSheetBackground);
  int top = 4;
  if (kind == SheetKind::Main) {
    canvas.Text("palette: column 0..3, rows 0..20, variants 0..3", 8, top, kLabelColour);
    top += 16;
    for (int column = 0; column < 4; ++column) {
      for (int row = 0; row < 21; ++row) {
        const int code = 128 + 84 * column + 4 * row;
        const int x = 8 + column * kPaletteColumnWidth;
        const int y = top + row * kPaletteRowHeight;
        canvas.Text(Code(code), x, y + (kGlyphPx - 8) / 2, kLabelColour);
        // In a main set the code is also the index, so no first code is subtracted here.
        for (int variant = 0; variant < 4; ++variant)
          canvas.Glyph(SetImage(set, code + variant), x + 36 + variant * (kGlyphPx + 4), y, kSheetScale);
      }
    }
    top += 21 * kPaletteRowHeight + 8;
    canvas.Text("rulers, indicators, mark, cursor, ground", 8, top, kLabelColour);
    top += 16;
    // Empty glyphs are drawn here too, so each role keeps its place and the part its height.
    top = DrawGlyphGrid(canvas, set, first_code, top, false, kRoleCodes) + 8;
  }
  canvas.Text("every glyph in use, with its code", 8, top, kLabelColour);
  top += 16;
  DrawGlyphGrid(canvas, set, first_code, top, true, {});
  return canvas.Take();
}

int RunIconCommand(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int size = 0;
  // With a wrong number of arguments `size` stays 0, and atoi gives 0 for text that is no number,
  // so the range check below catches these cases as well.
  if (args.size() == 3) size = std::atoi(args[1].c_str());
  if (size < 16 || size > 1024) {
    std::fputs("usage: iconc DRAWING-FILE SIZE OUT.png (SIZE 16 to 1024)\n", stderr);
    return 1;
  }
  // Static, so that the sets and the drawing take no room on the stack.
  static GlyphSets sets;
  static CellGrid drawing;
  for (const auto& [id, shipped] : {std::pair{GlyphSetId::Main, "KRV-CHR.DAE"}, std::pair{GlyphSetId::User, "KRV-CHRU.DAE"}}) {
    // An init-capture: clang before 16 cannot capture a structured binding by name.
    if (!sets.LoadSet(id, [file = shipped](std::span<uint16_t> target) { return LoadShipped(file, target); })) return 2;
  }
  // The span looks at the drawing's own cells, so LoadImage fills the drawing in place.
  const std::span<uint16_t> cells(reinterpret_cast<uint16_t*>(drawing.cells.data()), drawing.cells.size());
  if (const int status = LoadImage(args[0], cells); status != kLoaded) return status;
  return Write(RenderIcon(drawing, sets, size), args[2]) ? 0 : 2;
}

int RunGlyphSheetCommand(const std::vector<std::string>& args) {
  if (args.size() != 3) return Usage();
  GlyphSetStorage set{};
  if (const int status = LoadImage(args[1], set); status != kLoaded) return status;
  // The file's name alone decides the kind of sheet; the contents are not consulted.
  return Write(RenderSheet(set, IsUserSetName(args[1]) ? SheetKind::User : SheetKind::Main), args[2]) ? 0 : 2;
}

}  // namespace korvidex
