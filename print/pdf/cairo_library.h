#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <memory>
#include <string>

namespace korvidex {

// The cairo functions the PDF writers call, from libcairo loaded when the first PDF is made:
// the program's other commands (the editor headless, render) never load cairo and the
// libraries it pulls in.
#define KORVIDEX_CAIRO_FUNCTIONS(X)                                                                              \
  X(cairo_pdf_surface_create_for_stream) X(cairo_pdf_surface_set_metadata) X(cairo_surface_status) X(cairo_status_to_string) \
  X(cairo_image_surface_create) X(cairo_image_surface_get_data) X(cairo_image_surface_get_stride)                \
  X(cairo_surface_flush) X(cairo_surface_mark_dirty) X(cairo_surface_finish) X(cairo_surface_destroy)             \
  X(cairo_create) X(cairo_destroy) X(cairo_save) X(cairo_restore) X(cairo_translate) X(cairo_scale)              \
  X(cairo_set_source_surface) X(cairo_get_source) X(cairo_pattern_set_filter) X(cairo_paint) X(cairo_show_page)     \
  X(cairo_pdf_surface_set_size) X(cairo_pdf_surface_add_outline) X(cairo_status) X(cairo_set_source_rgb)           \
  X(cairo_rectangle) X(cairo_fill) X(cairo_move_to) X(cairo_show_text) X(cairo_set_font_face)                       \
  X(cairo_set_font_matrix) X(cairo_matrix_init_scale) X(cairo_user_font_face_create)                                \
  X(cairo_user_font_face_set_render_glyph_func) X(cairo_font_face_destroy)

struct CairoLibrary {
#define KORVIDEX_CAIRO_MEMBER(name) decltype(&::name) name = nullptr;
  KORVIDEX_CAIRO_FUNCTIONS(KORVIDEX_CAIRO_MEMBER)
#undef KORVIDEX_CAIRO_MEMBER
};

// The library, loaded on the first call; nullptr with `error` set when it cannot be loaded.
const CairoLibrary* LoadCairo(std::string& error);

// Owners of cairo objects, for code that has loaded the library.
struct CairoSurfaceRelease {
  void operator()(cairo_surface_t* surface) const;
};
struct CairoContextRelease {
  void operator()(cairo_t* context) const;
};
struct CairoFontFaceRelease {
  void operator()(cairo_font_face_t* face) const;
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;
using CairoContext = std::unique_ptr<cairo_t, CairoContextRelease>;
using CairoFontFace = std::unique_ptr<cairo_font_face_t, CairoFontFaceRelease>;

}  // namespace korvidex
