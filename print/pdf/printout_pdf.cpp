#include "print/pdf/printout_pdf.h"


#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/host_file.h"
#include "platform/image_output.h"

namespace korvidex {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kPixelsPerInch = 216.0;
constexpr double kPointsPerPixel = kPointsPerInch / kPixelsPerInch;

double SheetHeightPixels(Paper paper) { return PaperHeightInches(paper) * kPixelsPerInch; }

// A number as PDF writes it: at most four decimals, no trailing zeros.
std::string Number(double value) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.4f", value);
  std::string number = text.data();
  number.erase(number.find_last_not_of('0') + 1);
  if (number.back() == '.') number.pop_back();
  return number == "-0" ? "0" : number;
}

// The picture's rows in order, as PageGreyRows or a picture in memory gives them.
using PictureRows = std::function<void(std::span<uint8_t> row)>;

// Writes the document object by object and keeps where each one starts, for the table of
// objects at the end. Objects: 1 the catalogue, 2 the page tree, 3 the document's info, then
// for each sheet its page, its content stream and its image.
class DocumentWriter {
 public:
  DocumentWriter(const PdfSink& sink, std::string& error) : sink_(sink), error_(error) {}

  bool Text(std::string_view text) { return Bytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())); }
  bool Bytes(std::span<const uint8_t> bytes) {
    if (!sink_(bytes)) {
      if (error_.empty()) error_ = "cannot be written";
      return false;
    }
    written_ += bytes.size();
    return true;
  }
  bool BeginObject(int number) {
    if (offsets_.size() < static_cast<size_t>(number) + 1) offsets_.resize(static_cast<size_t>(number) + 1, 0);
    offsets_[static_cast<size_t>(number)] = written_;
    return Text(std::to_string(number) + " 0 obj\n");
  }
  bool Object(int number, std::string_view body) { return BeginObject(number) && Text(body) && Text("\nendobj\n"); }
  bool Stream(int number, std::string_view dictionary, std::span<const uint8_t> data) {
    return BeginObject(number) && Text(dictionary) && Text("\nstream\n") && Bytes(data) && Text("\nendstream\nendobj\n");
  }
  // The table of objects and the trailer that points at it.
  bool Finish() {
    const size_t table = written_;
    std::string text = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    for (size_t number = 1; number < offsets_.size(); ++number) {
      std::array<char, 24> entry{};
      std::snprintf(entry.data(), entry.size(), "%010zu 00000 n \n", offsets_[number]);
      text += entry.data();
    }
    text += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
            std::to_string(table) + "\n%%EOF\n";
    return Text(text);
  }

 private:
  const PdfSink& sink_;
  std::string& error_;
  size_t written_ = 0;
  std::vector<size_t> offsets_;
};

// One sheet's image: the colours its pixels use, numbered in order of grey, each pixel
// packed into the fewest bits that tell them apart, rows starting on whole bytes.
struct SheetImage {
  std::vector<uint8_t> greys;  // the palette: grey levels, darkest first
  int bits = 1;
  std::vector<uint8_t> packed;
};

SheetImage PackSheet(std::span<const uint8_t> pixels, int width) {
  std::array<bool, 256> used{};
  for (const uint8_t grey : pixels) used[grey] = true;
  SheetImage image;
  std::array<uint8_t, 256> number{};
  for (int grey = 0; grey < 256; ++grey) {
    if (!used[static_cast<size_t>(grey)]) continue;
    number[static_cast<size_t>(grey)] = static_cast<uint8_t>(image.greys.size());
    image.greys.push_back(static_cast<uint8_t>(grey));
  }
  const size_t colours = image.greys.size();
  image.bits = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
  const int per_byte = 8 / image.bits;
  const auto row_bytes = static_cast<size_t>((width + per_byte - 1) / per_byte);
  const size_t rows = pixels.size() / static_cast<size_t>(width);
  image.packed.assign(row_bytes * rows, 0);
  for (size_t y = 0; y < rows; ++y) {
    const uint8_t* in = &pixels[y * static_cast<size_t>(width)];
    uint8_t* out = &image.packed[y * row_bytes];
    for (int x = 0; x < width; x += per_byte) {
      unsigned byte = 0;
      for (int k = 0; k < per_byte; ++k) byte = byte << image.bits | (x + k < width ? number[in[x + k]] : 0U);
      *out++ = static_cast<uint8_t>(byte);
    }
  }
  return image;
}

// The image's colour space: its palette in the page picture's ink colours.
std::string IndexedColours(const SheetImage& image) {
  std::string hex;
  for (const uint8_t grey : image.greys) {
    for (const uint8_t channel : PageInkColour(grey)) {
      std::array<char, 4> digits{};
      std::snprintf(digits.data(), digits.size(), "%02X", channel);
      hex += digits.data();
    }
  }
  return "[/Indexed /DeviceRGB " + std::to_string(image.greys.size() - 1) + " <" + hex + ">]";
}

bool Stopped(const PdfWork* work, std::string& error) {
  if (work == nullptr || !work->stop.load(std::memory_order_relaxed)) return false;
  error = "stopped";
  return true;
}

// The whole document of a picture `width_px` x `height_px` whose rows `next_row` gives.
bool WriteSheets(int width_px, int height_px, const PictureRows& next_row, Paper paper, const PdfSink& sink,
                 PdfWork* work, std::string& error) {
  const double width_pt = PaperWidthInches(paper) * kPointsPerInch;
  const double height_pt = PaperHeightInches(paper) * kPointsPerInch;
  const double sheet_rows = SheetHeightPixels(paper);
  const int sheets = SheetCount(height_px, paper);
  if (work != nullptr) work->rows_total.store(height_px, std::memory_order_relaxed);

  DocumentWriter pdf(sink, error);
  // The second line's bytes above 127 mark the file as binary for programs that look.
  if (!pdf.Text("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n")) return false;
  std::string kids;
  for (int sheet = 0; sheet < sheets; ++sheet) kids += (sheet > 0 ? " " : "") + std::to_string(4 + 3 * sheet) + " 0 R";
  if (!pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>") ||
      !pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(sheets) + " /MediaBox [0 0 " +
                         Number(width_pt) + " " + Number(height_pt) + "] >>") ||
      // No creation date: the same printout always gives the same bytes (the file has its time).
      !pdf.Object(3, "<< /Title (KORVIDEX printout) /Creator (korvidex) >>")) {
    return false;
  }

  // The strip is centred across the sheet; a sheet narrower than the picture cuts its margins.
  const double left_pt = (width_pt - width_px * kPointsPerPixel) / 2.0;
  const auto width = static_cast<size_t>(width_px);
  std::vector<uint8_t> rows;  // the picture rows of the sheet being made
  int pulled = 0;             // picture rows taken from next_row so far
  for (int sheet = 0; sheet < sheets; ++sheet) {
    // Each sheet takes the whole picture rows it touches; the rows it shares with the next
    // sheet are cut at the perforation. Below the picture the sheet is bare paper.
    const double top_px = sheet * sheet_rows;
    const int first_row = static_cast<int>(std::floor(top_px));
    const int end_row = std::min(height_px, static_cast<int>(std::ceil(top_px + sheet_rows)));
    // Rows the sheet above took too stay; the others go.
    const int kept = std::max(0, pulled - first_row);
    std::copy(rows.end() - static_cast<std::ptrdiff_t>(kept * width), rows.end(), rows.begin());
    rows.resize(static_cast<size_t>(end_row - first_row) * width);
    for (int row = pulled; row < end_row; ++row) {
      if (Stopped(work, error)) return false;
      next_row(std::span(&rows[static_cast<size_t>(row - first_row) * width], width));
      if (work != nullptr) work->rows_done.store(row + 1, std::memory_order_relaxed);
    }
    pulled = std::max(pulled, end_row);

    const SheetImage image = PackSheet(rows, width_px);
    std::vector<uint8_t> compressed;
    if (!CompressPicture(image.packed, compressed)) {
      error = "cannot compress a sheet";
      return false;
    }
    const int image_rows = end_row - first_row;
    const double image_top_pt = height_pt - (first_row - top_px) * kPointsPerPixel;
    const std::string content = "q\n" + Number(width_px * kPointsPerPixel) + " 0 0 " + Number(image_rows * kPointsPerPixel) +
                                " " + Number(left_pt) + " " + Number(image_top_pt - image_rows * kPointsPerPixel) +
                                " cm\n/Sheet Do\nQ\n";
    const int page = 4 + 3 * sheet;
    if (!pdf.Object(page, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) +
                              " 0 R /Resources << /XObject << /Sheet " + std::to_string(page + 2) + " 0 R >> >> >>") ||
        !pdf.Stream(page + 1, "<< /Length " + std::to_string(content.size()) + " >>",
                    std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size())) ||
        // Each dot stays as sharp as in the picture: no smoothing when the page is viewed.
        !pdf.Stream(page + 2,
                    "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width_px) + " /Height " +
                        std::to_string(image_rows) + " /ColorSpace " + IndexedColours(image) + " /BitsPerComponent " +
                        std::to_string(image.bits) + " /Interpolate false /Filter /FlateDecode /Length " +
                        std::to_string(compressed.size()) + " >>",
                    compressed)) {
      return false;
    }
  }
  return pdf.Finish();
}

}  // namespace

bool WritePrintoutPdf(std::span<const uint8_t> stream, Paper paper, const PdfSink& sink, PdfWork* work,
                      std::string& error, PageReport* report) {
  PageReport unused;
  const PageExtent extent = MeasurePrinterStream(stream, report != nullptr ? *report : unused);
  StreamStrikeRows strikes(stream, extent);
  PageGreyRows rows(extent, [&strikes] { return strikes.Next(); });
  return WriteSheets(rows.width_px(), rows.height_px(), [&rows](std::span<uint8_t> row) { rows.Next(row); }, paper, sink,
                     work, error);
}

bool WriteGreyPicturePdf(const PageGreyPicture& picture, Paper paper, const PdfSink& sink, std::string& error) {
  int next = 0;
  const auto width = static_cast<size_t>(picture.width_px);
  return WriteSheets(
      picture.width_px, picture.height_px,
      [&](std::span<uint8_t> row) {
        const auto from = picture.grey.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(next++) * width);
        std::copy(from, from + static_cast<std::ptrdiff_t>(width), row.begin());
      },
      paper, sink, nullptr, error);
}

bool WritePrintoutPdfFile(std::span<const uint8_t> stream, Paper paper, const std::string& path, std::string& error,
                          PageReport* report) {
  // The PDF lands whole: it replaces `path` only once the last sheet is out.
  HostFileWriter file(path);
  if (file.error() != 0) {
    error = std::strerror(file.error());
    return false;
  }
  if (!WritePrintoutPdf(stream, paper, [&file](std::span<const uint8_t> bytes) { return file.Write(bytes); }, nullptr,
                        error, report)) {
    if (file.error() != 0) error = std::strerror(file.error());
    return false;
  }
  if (const int failure = file.Commit(); failure != 0) {
    error = std::strerror(failure);
    return false;
  }
  return true;
}

PdfMaker PrintoutPdfMaker(Paper paper) {
  return [paper](std::span<const uint8_t> stream, const PdfSink& sink, PdfWork& work, std::string& error) {
    return WritePrintoutPdf(stream, paper, sink, &work, error);
  };
}

}  // namespace korvidex
