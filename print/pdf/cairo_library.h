#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

namespace korvidex {

// The cairo functions the PDF writer calls, from libcairo loaded when the first PDF is made:
// the program's other commands (the editor headless, render) never load cairo and the
// libraries it pulls in.
#define KORVIDEX_CAIRO_FUNCTIONS(X)                                                                              \
  X(cairo_pdf_surface_create_for_stream) X(cairo_pdf_surface_set_metadata) X(cairo_surface_status) X(cairo_status_to_string) \
  X(cairo_image_surface_create) X(cairo_image_surface_get_data) X(cairo_image_surface_get_stride)                \
  X(cairo_surface_flush) X(cairo_surface_mark_dirty) X(cairo_surface_finish) X(cairo_surface_destroy)             \
  X(cairo_create) X(cairo_destroy) X(cairo_save) X(cairo_restore) X(cairo_translate) X(cairo_scale)              \
  X(cairo_set_source_surface) X(cairo_get_source) X(cairo_pattern_set_filter) X(cairo_paint) X(cairo_show_page)

struct CairoLibrary {
#define KORVIDEX_CAIRO_MEMBER(name) decltype(&::name) name = nullptr;
  KORVIDEX_CAIRO_FUNCTIONS(KORVIDEX_CAIRO_MEMBER)
#undef KORVIDEX_CAIRO_MEMBER
};

// The library, loaded on the first call; nullptr with `error` set when it cannot be loaded.
const CairoLibrary* LoadCairo(std::string& error);

}  // namespace korvidex
