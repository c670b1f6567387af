#include "print/pdf/printout_pdf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>

#include "platform/host_file.h"
#include "print/pdf/cairo_library.h"

namespace korvidex {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kPixelsPerInch = 216.0;
constexpr double kPointsPerPixel = kPointsPerInch / kPixelsPerInch;

// The library, which WritePagePicturePdf has loaded before anything below is called.
const CairoLibrary& Cairo() {
  std::string unused;
  return *LoadCairo(unused);
}

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { Cairo().cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* context) const { Cairo().cairo_destroy(context); }
};
using SurfacePointer = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextPointer = std::unique_ptr<cairo_t, ContextRelease>;

// The picture's rows [first_row, first_row + rows) as a cairo image (rows past the picture
// stay white paper).
SurfacePointer SheetImage(const PagePicture& picture, int first_row, int rows) {
  SurfacePointer image(Cairo().cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width_px, rows));
  if (Cairo().cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return image;
  Cairo().cairo_surface_flush(image.get());
  uint8_t* data = Cairo().cairo_image_surface_get_data(image.get());
  const int stride = Cairo().cairo_image_surface_get_stride(image.get());
  for (int row = 0; row < rows; ++row) {
    auto* out = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(row) * stride);
    const int source_row = first_row + row;
    if (source_row >= picture.height_px) {
      std::fill(out, out + picture.width_px, 0xFFFFFFu);
      continue;
    }
    const uint8_t* in = picture.rgb.data() + static_cast<size_t>(source_row) * static_cast<size_t>(picture.width_px) * 3;
    for (int x = 0; x < picture.width_px; ++x, in += 3) {
      out[x] = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | uint32_t{in[2]};
    }
  }
  Cairo().cairo_surface_mark_dirty(image.get());
  return image;
}

double SheetHeightPixels(Paper paper) { return PaperHeightInches(paper) * kPixelsPerInch; }

}  // namespace

bool WritePagePicturePdf(const PagePicture& picture, Paper paper, const std::string& path, std::string& error) {
  if (LoadCairo(error) == nullptr) return false;
  const double width_pt = PaperWidthInches(paper) * kPointsPerInch;
  const double height_pt = PaperHeightInches(paper) * kPointsPerInch;
  // The PDF lands whole: cairo writes into a temporary file that replaces `path` only once
  // the last page is out.
  HostFileWriter writer(path);
  if (writer.file() == nullptr) {
    error = std::strerror(writer.error());
    return false;
  }
  const cairo_write_func_t write = [](void* closure, const unsigned char* data, unsigned int length) {
    const bool written = static_cast<HostFileWriter*>(closure)->Write(std::span<const uint8_t>(data, length));
    return written ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
  };
  SurfacePointer pdf(Cairo().cairo_pdf_surface_create_for_stream(write, &writer, width_pt, height_pt));
  if (Cairo().cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS) {
    error = Cairo().cairo_status_to_string(Cairo().cairo_surface_status(pdf.get()));
    return false;
  }
  Cairo().cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_TITLE, "KORVIDEX printout");
  Cairo().cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_CREATOR, "korvidex");
  // No creation date: the same printout always gives the same bytes (the file has its time).
  Cairo().cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_CREATE_DATE, "");
  ContextPointer context(Cairo().cairo_create(pdf.get()));
  // The strip is centred across the sheet; a sheet narrower than the picture cuts its margins.
  const double left_pt = (width_pt - picture.width_px * kPointsPerPixel) / 2.0;
  const double sheet_rows = SheetHeightPixels(paper);
  const int sheets = SheetCount(picture, paper);
  for (int sheet = 0; sheet < sheets; ++sheet) {
    // Each sheet takes the whole picture rows it touches; the rows it shares with the next
    // sheet are cut at the perforation.
    const double top_px = sheet * sheet_rows;
    const int first_row = static_cast<int>(std::floor(top_px));
    const int rows = static_cast<int>(std::ceil(top_px + sheet_rows)) - first_row;
    const SurfacePointer image = SheetImage(picture, first_row, rows);
    if (Cairo().cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
      error = Cairo().cairo_status_to_string(Cairo().cairo_surface_status(image.get()));
      return false;
    }
    Cairo().cairo_save(context.get());
    Cairo().cairo_translate(context.get(), left_pt, (first_row - top_px) * kPointsPerPixel);
    Cairo().cairo_scale(context.get(), kPointsPerPixel, kPointsPerPixel);
    Cairo().cairo_set_source_surface(context.get(), image.get(), 0, 0);
    // Each dot stays as sharp as in the picture: no smoothing when the page is viewed.
    Cairo().cairo_pattern_set_filter(Cairo().cairo_get_source(context.get()), CAIRO_FILTER_NEAREST);
    Cairo().cairo_paint(context.get());
    Cairo().cairo_restore(context.get());
    Cairo().cairo_show_page(context.get());
  }
  context.reset();
  Cairo().cairo_surface_finish(pdf.get());
  if (Cairo().cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS) {
    error = writer.error() != 0 ? std::strerror(writer.error()) : Cairo().cairo_status_to_string(Cairo().cairo_surface_status(pdf.get()));
    return false;
  }
  if (const int failure = writer.Commit(); failure != 0) {
    error = std::strerror(failure);
    return false;
  }
  return true;
}

bool WritePrintoutPdf(std::span<const uint8_t> stream, Paper paper, const std::string& path, std::string& error) {
  PageReport report;
  return WritePagePicturePdf(RenderPagePicture(ReadPrinterStream(stream, report)), paper, path, error);
}

PdfMaker PrintoutPdfMaker(Paper paper) {
  return [paper](std::span<const uint8_t> stream, const std::string& path, std::string& error) {
    return WritePrintoutPdf(stream, paper, path, error);
  };
}

}  // namespace korvidex
