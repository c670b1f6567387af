/*
 * Builds a PDF in memory from pages of coloured rectangles and text. MakeDrawingPdf opens a cairo
 * surface whose output goes through AppendBytes into the caller's vector, then draws the pages in
 * order with DrawPage. The text is set in a font of empty glyphs, so it can be searched but only
 * the fills show. The bytes are complete only after the surface has been finished, which is why
 * its status is checked once more at the end.
 */
#include "print/pdf/drawing_pdf.h"

#include "print/pdf/cairo_library.h"

namespace korvidex {

namespace {

// The closure is the vector given when the surface was created; cairo may call this at any time
// until the surface is finished, so that vector must stay alive until then.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// The invisible font: every glyph a cell wide and tall and empty. The box it declares lets
// a viewer find and mark the text over its cells; drawn, it leaves no mark.
cairo_status_t EmptyGlyph(cairo_scaled_font_t* /*font*/, unsigned long /*glyph*/, cairo_t* /*context*/,
                          cairo_text_extents_t* extents) {
  extents->x_bearing = 0.0;
  // The box reaches from one unit above the baseline down to it. The font matrix scales the unit
  // to a cell, so with cells 6 by 12 points a glyph is 12 high and moves the pen on by 6.
  extents->y_bearing = -1.0;
  extents->width = 1.0;
  extents->height = 1.0;
  extents->x_advance = 1.0;
  extents->y_advance = 0.0;
  return CAIRO_STATUS_SUCCESS;
}

bool Failed(const CairoLibrary& cairo, cairo_status_t status, std::string& error) {
  if (status == CAIRO_STATUS_SUCCESS) return false;
  error = cairo.cairo_status_to_string(status);
  return true;
}

void DrawPage(const CairoLibrary& cairo, cairo_t* context, cairo_font_face_t* invisible, const DrawingPage& page) {
  for (const PageFill& fill : page.fills) {
    cairo.cairo_set_source_rgb(context, fill.colour.r / 255.0, fill.colour.g / 255.0, fill.colour.b / 255.0);
    // One path a colour: rectangles that touch leave no seam between them in a viewer.
    for (const PageRect& rect : fill.rects) cairo.cairo_rectangle(context, rect.x_pt, rect.y_pt, rect.width_pt, rect.height_pt);
    // Filling also clears the path, so the next colour starts without these rectangles.
    cairo.cairo_fill(context);
  }
  cairo.cairo_set_source_rgb(context, 0, 0, 0);
  cairo.cairo_set_font_face(context, invisible);
  for (const PageText& text : page.text) {
    cairo_matrix_t cell;
    cairo.cairo_matrix_init_scale(&cell, text.cell_width_pt, text.cell_height_pt);
    cairo.cairo_set_font_matrix(context, &cell);
    // Text starts on the baseline, which is the bottom of the cell: a cell 12 high with its top at
    // 100 needs the pen at 112.
    cairo.cairo_move_to(context, text.x_pt, text.y_pt + text.cell_height_pt);
    cairo.cairo_show_text(context, text.text.c_str());
  }
}

}  // namespace

bool MakeDrawingPdf(std::span<const DrawingPdfPage> pages, std::string_view title, std::vector<uint8_t>& bytes,
                    std::string& error) {
  bytes.clear();
  const CairoLibrary* loaded = LoadCairo(error);
  if (loaded == nullptr) return false;
  const CairoLibrary& cairo = *loaded;
  const double first_width = pages.empty() ? 612.0 : pages.front().page.width_pt;
  const double first_height = pages.empty() ? 792.0 : pages.front().page.height_pt;
  const CairoSurface pdf(cairo.cairo_pdf_surface_create_for_stream(AppendBytes, &bytes, first_width, first_height));
  if (Failed(cairo, cairo.cairo_surface_status(pdf.get()), error)) return false;
  // A string_view need not end in a zero byte, which cairo's C strings need, hence the copy.
  const std::string title_text(title);
  cairo.cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_TITLE, title_text.c_str());
  cairo.cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_CREATOR, "korvidex");
  // No creation date: the same drawing always gives the same bytes.
  cairo.cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_CREATE_DATE, "");
  const CairoFontFace invisible(cairo.cairo_user_font_face_create());
  cairo.cairo_user_font_face_set_render_glyph_func(invisible.get(), EmptyGlyph);
  CairoContext context(cairo.cairo_create(pdf.get()));
  int number = 0;
  for (const DrawingPdfPage& entry : pages) {
    ++number;
    // The size has to be set before anything is drawn on the page, as pages may differ in size.
    cairo.cairo_pdf_surface_set_size(pdf.get(), entry.page.width_pt, entry.page.height_pt);
    DrawPage(cairo, context.get(), invisible.get(), entry.page);
    if (!entry.outline.empty()) {
      // Link targets count pages from 1, and pages without an outline entry are counted too.
      const std::string target = "page=" + std::to_string(number);
      cairo.cairo_pdf_surface_add_outline(pdf.get(), CAIRO_PDF_OUTLINE_ROOT, entry.outline.c_str(), target.c_str(),
                                          static_cast<cairo_pdf_outline_flags_t>(0));
    }
    cairo.cairo_show_page(context.get());
  }
  // A cairo context keeps its first error and ignores later drawing, so one check here covers the
  // whole loop.
  if (Failed(cairo, cairo.cairo_status(context.get()), error)) return false;
  context.reset();
  // Finishing writes out what cairo still holds, through AppendBytes, so an error can still turn
  // up here.
  cairo.cairo_surface_finish(pdf.get());
  if (Failed(cairo, cairo.cairo_surface_status(pdf.get()), error)) {
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace korvidex
