#include "tools/render.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>

#include "assets/shipped_disk.h"
#include "core/memory_image.h"
#include "core/screen.h"
#include "platform/image_output.h"

namespace korvidex {

namespace {

// The editor's default colours of the 320 x 200 screen: black, cyan, magenta, white.
constexpr int kAttributeColours[4] = {0, 3, 5, 15};
constexpr Rgb kSheetBackground = {64, 64, 72};
constexpr Rgb kLabelColour = {200, 200, 120};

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
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image_.width) + static_cast<size_t>(x)) * 3;
    image_.rgb[at] = colour.r;
    image_.rgb[at + 1] = colour.g;
    image_.rgb[at + 2] = colour.b;
  }

  // A glyph at `scale` screen pixels a glyph pixel; `blank` draws it as black.
  void Glyph(const GlyphImage& image, int x, int y, int scale) {
    for (int row = 0; row < kGlyphRows; ++row) {
      for (int column = 0; column < 8; ++column) {
        const int shift = (column < 4 ? 0 : 8) + 6 - 2 * (column % 4);
        const int attribute = image[row] >> shift & 3;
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
        const uint8_t bits = font[ch * 8 + static_cast<size_t>(row)];
        for (int column = 0; column < 8; ++column)
          if (bits >> (7 - column) & 1) Set(x + static_cast<int>(i) * 8 + column, y + row, colour);
      }
    }
  }

  RgbImage Take() { return std::move(image_); }

 private:
  RgbImage image_;
};

GlyphImage SetImage(const GlyphSetStorage& set, int index) {
  GlyphImage image{};
  for (int row = 0; row < kGlyphRows; ++row) image[row] = set[row * kGlyphsPerSet + index];
  return image;
}

bool IsEmpty(const GlyphImage& image) {
  return std::all_of(image.begin(), image.end(), [](uint16_t word) { return word == 0; });
}

std::string Code(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%4d", code);
  return text;
}

constexpr int kSheetWidth = 656;
constexpr int kSheetScale = 3;
constexpr int kGlyphPx = 8 * kSheetScale;

// Glyph boxes of the "every glyph" part: the glyph over its code.
constexpr int kBoxWidth = 41, kBoxHeight = 38, kBoxesPerLine = 16;

int DrawGlyphGrid(Canvas& canvas, const GlyphSetStorage& set, int first_code, int top, bool only_used,
                  std::span<const int> codes) {
  int placed = 0;
  auto place = [&](int index) {
    const GlyphImage image = SetImage(set, index);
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
  return top + (placed + kBoxesPerLine - 1) / kBoxesPerLine * kBoxHeight;
}

int CountUsed(const GlyphSetStorage& set) {
  int used = 0;
  for (int index = 0; index < kGlyphsPerSet; ++index) used += IsEmpty(SetImage(set, index)) ? 0 : 1;
  return used;
}

bool ReadHostFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Loads a memory-image file from a host path into `target`; prints the reason on failure.
bool LoadImage(const std::string& path, std::span<uint16_t> target) {
  std::vector<uint8_t> bytes;
  if (!ReadHostFile(path, bytes)) {
    std::cerr << "render: cannot read " << path << "\n";
    return false;
  }
  if (ParseMemoryImage(bytes, target) != MemoryImageResult::Done) {
    std::cerr << "render: " << path << " is not a memory-image file or is cut short\n";
    return false;
  }
  return true;
}

bool LoadShipped(const char* name, std::span<uint16_t> target) {
  const ShippedFile* file = FindShippedFile(name);
  return file != nullptr && ParseMemoryImage(file->bytes, target) == MemoryImageResult::Done;
}

bool Write(const RgbImage& image, const std::string& path) {
  std::string error;
  if (!WriteRgbPng(path, image.width, image.height, image.rgb.data(), error)) {
    std::cerr << "render: " << error << "\n";
    return false;
  }
  return true;
}

int Usage() {
  std::cerr << "usage: korvidex render DRAWING-FILE OUT.png [--chars FILE] [--user-chars FILE] [--small]\n"
               "       korvidex render --sheet CHARACTER-FILE OUT.png\n";
  return 1;
}

bool IsUserSetName(const std::string& path) {
  std::string name = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  return name.rfind("KRV-CHRU", 0) == 0;
}

}  // namespace

RgbImage RenderDrawing(const CellGrid& drawing, const GlyphSets& sets, int column_limit) {
  const int last_column = column_limit == kSmallColumnLimit ? kSmallColumnLimit : kLargeColumnLimit - 1;
  Canvas canvas(last_column * 8, kLastRow * 8, DisplayColour(kAttributeColours[0]));
  for (int column = 1; column <= last_column; ++column) {
    for (int row = 1; row <= kLastRow; ++row) {
      const int code = drawing.At(row, column);
      if (code == 0 || code == 32 || !GlyphSets::HasGlyph(code)) continue;
      canvas.Glyph(sets.Image(code), (column - 1) * 8, (row - 1) * 8, 1);
    }
  }
  return canvas.Take();
}

RgbImage RenderSheet(const GlyphSetStorage& set, SheetKind kind) {
  const int first_code = kind == SheetKind::Main ? 0 : kFirstUserCode;
  const int used_lines = (CountUsed(set) + kBoxesPerLine - 1) / kBoxesPerLine;
  // Palette: four columns of 21 rows, each row the code of variant 0 and the four variants.
  constexpr int kPaletteRowHeight = kGlyphPx + 4, kPaletteColumnWidth = 40 + 4 * (kGlyphPx + 4);
  const int palette_height = kind == SheetKind::Main ? 16 + 21 * kPaletteRowHeight + 8 : 0;
  constexpr int kRoleCodes[] = {1, 2, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 129, 130, 131};
  const int roles_height = kind == SheetKind::Main ? 16 + 2 * kBoxHeight + 8 : 0;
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
        for (int variant = 0; variant < 4; ++variant)
          canvas.Glyph(SetImage(set, code + variant), x + 36 + variant * (kGlyphPx + 4), y, kSheetScale);
      }
    }
    top += 21 * kPaletteRowHeight + 8;
    canvas.Text("rulers, indicators, mark, cursor, ground", 8, top, kLabelColour);
    top += 16;
    top = DrawGlyphGrid(canvas, set, first_code, top, false, kRoleCodes) + 8;
  }
  canvas.Text("every glyph in use, with its code", 8, top, kLabelColour);
  top += 16;
  DrawGlyphGrid(canvas, set, first_code, top, true, {});
  return canvas.Take();
}

int RunRenderCommand(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--sheet") {
    if (args.size() != 3) return Usage();
    GlyphSetStorage set{};
    if (!LoadImage(args[1], set)) return 2;
    return Write(RenderSheet(set, IsUserSetName(args[1]) ? SheetKind::User : SheetKind::Main), args[2]) ? 0 : 2;
  }
  std::vector<std::string> positional;
  std::string chars, user_chars;
  bool small = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--small") {
      small = true;
    } else if (args[i] == "--chars" || args[i] == "--user-chars") {
      if (i + 1 >= args.size()) return Usage();
      (args[i] == "--chars" ? chars : user_chars) = args[i + 1];
      ++i;
    } else if (args[i].rfind("--", 0) == 0) {
      return Usage();
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return Usage();
  static GlyphSets sets;  // 128 KiB: kept off the stack
  sets = GlyphSets{};
  if (chars.empty() ? !LoadShipped("KRV-CHR.DAE", sets.main_glyph_set) : !LoadImage(chars, sets.main_glyph_set)) return 2;
  if (user_chars.empty() ? !LoadShipped("KRV-CHRU.DAE", sets.user_glyph_set) : !LoadImage(user_chars, sets.user_glyph_set))
    return 2;
  static CellGrid drawing;
  drawing = CellGrid{};
  if (!LoadImage(positional[0], std::span<uint16_t>(reinterpret_cast<uint16_t*>(drawing.cells.data()), drawing.cells.size())))
    return 2;
  return Write(RenderDrawing(drawing, sets, small ? kSmallColumnLimit : kLargeColumnLimit), positional[1]) ? 0 : 2;
}

}  // namespace korvidex
