/*
 * Gives tests their scratch files, read-back of pictures and screens, and names for parameterised
 * cases. File trouble is reported as a non-fatal test failure, so a helper still returns, with an
 * empty value where it has one, and the test goes on. A screen comparison turns the palette pixels
 * into packed RGB and passes them to the image comparison, which reads the reference through
 * libpng and, on a mismatch, writes the actual picture beside it. A drive owns its temporary
 * folder, so files written through it vanish together with the drive object.
 */
#include "support/test_support.h"

#include <png.h>
#include <stdlib.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <system_error>

#include "core/screen.h"
#include "platform/image_output.h"

namespace korvidex {

namespace {

// The names of the characters a test name cannot hold.
const char* CharacterName(char character) {
  switch (character) {
    case '!': return "bang";
    case '"': return "quote";
    case '#': return "hash";
    case '$': return "dollar";
    case '%': return "percent";
    case '&': return "and";
    case '\'': return "apostrophe";
    case '(': return "open";
    case ')': return "close";
    case '*': return "star";
    case '+': return "plus";
    case ',': return "comma";
    case '-': return "minus";
    case '.': return "dot";
    case '/': return "slash";
    case ':': return "colon";
    case ';': return "semicolon";
    case '<': return "less";
    case '=': return "equals";
    case '>': return "greater";
    case '?': return "question";
    case '@': return "at";
    case '[': return "bracket";
    case '\\': return "backslash";
    case ']': return "unbracket";
    case '^': return "caret";
    case '`': return "backquote";
    case '{': return "brace";
    case '|': return "bar";
    case '}': return "unbrace";
    case '~': return "tilde";
    // A null result sends the character to the later branches of TestNameOf, which treat blanks
    // and underscores as separators and spell the rest in hexadecimal.
    default: return nullptr;
  }
}

}  // namespace

std::string TestNameOf(std::string_view text) {
  std::string name;
  // Adds an underscore unless the name is empty or already ends in one, so names neither start
  // with an underscore nor hold two in a row.
  const auto separate = [&name] {
    if (!name.empty() && name.back() != '_') name += '_';
  };
  for (const char character : text) {
    // isalnum is undefined for negative values, which a plain char above 0x7F can have; hence the
    // unsigned copy. The 0x80 test below keeps locale-dependent letters out, since googletest
    // accepts ASCII letters, digits and underscores in a parameter name.
    const auto byte = static_cast<unsigned char>(character);
    if (std::isalnum(byte) != 0 && byte < 0x80) {
      name += character;
    } else if (const char* word = CharacterName(character)) {
      separate();
      name += word;
      name += '_';
    } else if (character == ' ' || character == '_') {
      separate();
    } else {
      separate();
      static constexpr char kHex[] = "0123456789ABCDEF";
      // Two hex digits keep unnamed bytes apart: a tab (0x09) becomes x09 and the byte 0xC3
      // becomes xC3.
      name += {'x', kHex[byte >> 4], kHex[byte & 15], '_'};
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  // A text that is empty or made of blanks leaves nothing after the trimming, and googletest does
  // not accept an empty name.
  return name.empty() ? "empty" : name;
}

TempFolder::TempFolder() {
  // mkdtemp overwrites the six X's in place, so the pattern must be a writable string; after
  // success it holds the real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "korvidex-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
    return;
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // An empty path means the constructor failed, so there is no folder to remove.
  if (path_.empty()) return;
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The folder member is built before this body runs, so the letter is mapped to a folder that
// already exists. Keep the TempDrive alive for as long as the machine uses the letter, since the
// folder is deleted with it.
TempDrive::TempDrive(Machine& machine, char letter) { machine.drives.Map(letter, folder_.path()); }

void TempDrive::Write(std::string_view name, std::span<const uint8_t> bytes) const {
  WriteFileBytes(path() / name, bytes);
}

void TempDrive::Write(std::string_view name, std::string_view text) const {
  WriteFileBytes(path() / name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<uint8_t> TempDrive::Read(std::string_view name) const { return ReadFileBytes(path() / name); }

bool TempDrive::Exists(std::string_view name) const { return std::filesystem::exists(path() / name); }

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  // Stream buffer iterators take the raw bytes, with no skipping of white space. An empty file
  // also gives an empty vector, but without a test failure.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state as well, so this one check after the write
  // reports that case too.
  if (!file) ADD_FAILURE() << "cannot write " << path;
}

std::optional<RgbPicture> ReadPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  RgbPicture picture;
  bool readable = png_image_begin_read_from_file(&image, path.c_str()) != 0;
  if (readable) {
    // The format has to be set between the two libpng calls: the first one fills in the size from
    // the header, the second converts the pixels to what is asked for here. The buffer size
    // depends on it too, 3 bytes a pixel, so a 2 x 2 picture takes 12 bytes.
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // With no background colour given, libpng blends transparent pixels onto what the buffer
    // holds, which is zeros after the resize, so they come out over black. A row stride of 0 means
    // rows packed without gaps.
    readable = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
  }
  // Runs on both paths, because a read that stopped after the header may still hold libpng's
  // state.
  png_image_free(&image);
  if (!readable) return std::nullopt;
  return picture;
}

// Reads until the pipe is at its end and appends by count, so zero bytes in the output are kept.
// Standard error is not captured, and the call blocks until the command has ended.
std::string CommandOutput(const std::string& command) {
  std::string text;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
  ::pclose(pipe);
  return text;
}

std::string TextAt(const Screen& screen, int row, int column, int length) {
  const std::array<uint8_t, 256 * 8>& font = ScreenFont();
  std::string text;
  for (int i = 0; i < length; ++i) {
    // Text positions count from 1 and pixels from 0: row 2, column 3 starts at x = 16, y = 8.
    const int x0 = 8 * (column - 1 + i);
    const int y0 = 8 * (row - 1);
    std::array<uint8_t, 8> rows{};
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Pixels beyond the screen count as unlit, so a cell wholly outside it reads as a blank.
        if (x0 + x < screen.Width() && y0 + y < kScreenHeight && screen.Pixel(x0 + x, y0 + y) != 0) {
          // Bit 7 is the leftmost pixel, as in the font's rows: x = 0 sets 0x80 and x = 7 sets
          // 0x01.
          rows[static_cast<size_t>(y)] = static_cast<uint8_t>(rows[static_cast<size_t>(y)] | (0x80 >> x));
        }
      }
    }
    char found = '?';
    // Blank cells are settled before the search, so a font code whose picture is empty cannot be
    // reported in place of the space.
    if (rows == std::array<uint8_t, 8>{}) {
      found = ' ';
    } else {
      for (int ch = 1; ch < 256; ++ch) {
        // The first match wins: if two codes share one picture, the lower code is returned.
        if (std::equal(rows.begin(), rows.end(), font.begin() + ch * 8)) {
          found = static_cast<char>(ch);
          break;
        }
      }
    }
    text.push_back(found);
  }
  return text;
}

namespace {

std::filesystem::path ActualPath(const std::filesystem::path& reference) {
  std::filesystem::path actual = reference;
  actual.replace_filename(reference.stem().string() + "-ACTUAL.png");
  return actual;
}

}  // namespace

::testing::AssertionResult ImageMatchesReference(int width, int height, std::span<const uint8_t> rgb,
                                                 const std::filesystem::path& reference_png) {
  // Must come first: the pixel loop and the picture writer both rely on the buffer holding width x
  // height x 3 bytes. For that reason this failure writes no picture.
  if (rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return ::testing::AssertionFailure() << "the image holds " << rgb.size() << " bytes, not " << width << " x "
                                         << height << " x 3";
  }
  const std::optional<RgbPicture> reference = ReadPng(reference_png);

  // Saves the picture under test and starts the failure message; the caller appends the cause. It
  // runs on failure alone, so a passing comparison leaves no file behind.
  const auto fail = [&]() {
    const std::filesystem::path actual = ActualPath(reference_png);
    std::string write_error;
    const bool wrote = WriteRgbPng(actual.string(), width, height, rgb.data(), write_error);
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    result << (wrote ? "wrote " : "could not write ") << actual.string() << ": ";
    return result;
  };
  if (!reference) {
    return fail() << "no readable reference image " << reference_png << " (review the image written and rename it to "
                  << reference_png.filename() << ")";
  }
  // The loop below uses one index for both buffers, so the sizes have to agree before it starts.
  if (reference->width != width || reference->height != height) {
    return fail() << "size " << width << " x " << height << ", reference " << reference->width << " x " << reference->height;
  }
  const std::vector<uint8_t>& expected = reference->rgb;
  int differing = 0;
  int first_x = -1;
  int first_y = -1;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    if (rgb[i] != expected[i] || rgb[i + 1] != expected[i + 1] || rgb[i + 2] != expected[i + 2]) {
      // Counts pixels rather than bytes and notes the position of the first. In a picture 320
      // wide, i = 1935 is pixel 645, which is x = 5, y = 2.
      if (differing++ == 0) {
        first_x = static_cast<int>(i / 3) % width;
        first_y = static_cast<int>(i / 3) / width;
      }
    }
  }
  if (differing != 0) {
    return fail() << differing << " pixels differ from " << reference_png << ", the first at (" << first_x << ", "
                  << first_y << ")";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenMatchesReference(const Screen& screen, const std::filesystem::path& reference_png) {
  const int width = screen.Width();
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(width) * kScreenHeight * 3);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < width; ++x) {
      // The reference holds colours after both the palette and the display conversion, so a change
      // in either one shows up as a mismatch.
      const Rgb colour = DisplayColour(screen.PaletteColour(screen.Pixel(x, y)));
      rgb.push_back(colour.r);
      rgb.push_back(colour.g);
      rgb.push_back(colour.b);
    }
  }
  return ImageMatchesReference(width, kScreenHeight, rgb, reference_png);
}

}  // namespace korvidex
