#include "files/pcx_export.h"

#include <string>

#include "editor/message_box.h"
#include "files/name_entry.h"

namespace korvidex {

namespace {

constexpr uint8_t kCountBase = 192;  // a count byte is 192 + n
constexpr int kLongestRun = 63;
constexpr uint8_t kFiller = 32;
constexpr int kImageRows = 200;

constexpr std::array<uint8_t, kPcxRecordBytes> MakeHeader() {
  std::array<uint8_t, kPcxRecordBytes> header{};
  // Maker, version 2, run-length encoding, 1 bit per pixel, window 0,0 to 319,199, 320 x 200.
  constexpr std::array<uint8_t, 16> kFields{10, 2, 1, 1, 0, 0, 0, 0, 63, 1, 199, 0, 64, 1, 200, 0};
  // The sixteen display colours as red, green, blue.
  constexpr std::array<uint8_t, 48> kPalette{
      0,   0,   0,   0,   0,   170, 0,   170, 0,   0,   170, 170, 170, 0,   0,   170,
      0,   170, 170, 170, 0,   170, 170, 170, 85,  85,  85,  85,  85,  255, 85,  255,
      85,  85,  255, 255, 255, 85,  85,  255, 85,  255, 255, 255, 85,  255, 255, 255};
  // Reserved, one plane, 40 bytes per line, palette information 0, then 200 as a word.
  constexpr std::array<uint8_t, 16> kPlanes{0, 1, 40, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  size_t at = 0;
  for (const uint8_t byte : kFields) header[at++] = byte;
  for (const uint8_t byte : kPalette) header[at++] = byte;
  for (const uint8_t byte : kPlanes) header[at++] = byte;
  return header;
}

constexpr std::array<uint8_t, kPcxRecordBytes> kHeader = MakeHeader();

// For a video byte of the four-colour screen (four pixels of two bits), the four image bits
// that say which of its pixels have colour 2 or 3: the high bit of each pixel.
constexpr std::array<uint8_t, 256> MakeHighBits() {
  std::array<uint8_t, 256> bits{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned nibble = 0;
    for (unsigned pixel = 0; pixel < 4; ++pixel) {
      if ((byte & (0x80U >> (2 * pixel))) != 0) nibble |= 0x8U >> pixel;
    }
    bits[byte] = static_cast<uint8_t>(nibble);
  }
  return bits;
}

constexpr std::array<uint8_t, 256> kHighBits = MakeHighBits();

// One image row: bit 7 of byte x is pixel 8x, set for colours 2 and 3.
void ImageRow(const Screen& screen, int y, std::array<uint8_t, kPcxRowBytes>& row) {
  if (screen.Mode() == ScreenMode::Graphics320) {
    const uint8_t* video = screen.Video().data() + static_cast<size_t>(y) * kBytesPerRow;
    for (size_t x = 0; x < row.size(); ++x) {
      row[x] = static_cast<uint8_t>(kHighBits[video[2 * x]] << 4 | kHighBits[video[2 * x + 1]]);
    }
    return;
  }
  // The two-colour screen has no colour above 1; read it pixel by pixel all the same.
  for (size_t x = 0; x < row.size(); ++x) {
    unsigned byte = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (screen.ReadPixel(8 * static_cast<int>(x) + bit, y) > 1) byte |= 0x80U >> bit;
    }
    row[x] = static_cast<uint8_t>(byte);
  }
}

Resume PcxCleanUp(Editor& editor) {
  editor.cursor_cell = editor.saved_cursor_cell;
  RestoreUnderMessageBox(editor);
  return Resume::LoopTop;
}

Resume HandlePcxFailure(Editor& editor, int code) {
  FrameMessageBox(editor);
  ShowErrorMessage(editor, code);
  return PcxCleanUp(editor);
}

}  // namespace

const std::array<uint8_t, kPcxRecordBytes>& PcxHeader() { return kHeader; }

void EncodePcxRow(std::span<const uint8_t, kPcxRowBytes> row, std::vector<uint8_t>& out) {
  constexpr int kLast = kPcxRowBytes - 1;
  for (int x = 0; x <= kLast; ++x) {
    const uint8_t value = row[static_cast<size_t>(x)];
    if (x < kLast && row[static_cast<size_t>(x) + 1] == value) {
      // k counts the bytes after the first; runs stop at the row's end and at 63 bytes.
      int k = 1;
      while (x + k < kLast && k < kLongestRun - 1 && row[static_cast<size_t>(x + k + 1)] == value) ++k;
      out.push_back(static_cast<uint8_t>(kCountBase + 1 + k));
      out.push_back(value);
      x += k;
    } else if (value < kCountBase) {
      out.push_back(value);
    } else {
      out.push_back(kCountBase + 1);
      out.push_back(value);
    }
  }
}

std::vector<uint8_t> EncodePcx(const Screen& screen) {
  std::vector<uint8_t> file;
  // Header, the worst case of two bytes per image byte, and the last record.
  file.reserve(kPcxRecordBytes + 2 * kPcxRowBytes * kImageRows + kPcxRecordBytes);
  file.assign(kHeader.begin(), kHeader.end());
  std::array<uint8_t, kPcxRowBytes> row{};
  for (int y = 0; y < kImageRows; ++y) {
    ImageRow(screen, y, row);
    EncodePcxRow(row, file);
  }
  // The last record is always filled up with spaces, and is a record of spaces alone when
  // the image ends on a record boundary.
  const size_t filler = kPcxRecordBytes - (file.size() % kPcxRecordBytes);
  file.insert(file.end(), filler, kFiller);
  return file;
}

Resume ExportScreenPcx(Editor& editor) {
  const std::optional<std::string> name = EnterPcxName(editor);
  if (!name) return PcxCleanUp(editor);
  // The box is no part of the picture.
  RestoreUnderMessageBox(editor);

  DesignateHandler(editor, &HandlePcxFailure, "pcx export");
  // The file is written whole and replaces an old one only when complete: a longer old file
  // leaves no tail behind, and a failed export leaves the old file as it was.
  editor.machine.drives.WriteFile(DataFileName(editor, *name + ".PCX"), EncodePcx(editor.screen()));
  return PcxCleanUp(editor);
}

}  // namespace korvidex
