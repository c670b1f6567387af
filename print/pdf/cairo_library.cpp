/*
 * Loads libcairo at run time into a table of function pointers and releases cairo objects through
 * that same table.
 */
#include "print/pdf/cairo_library.h"

#include "platform/loaded_library.h"

namespace korvidex {

const CairoLibrary* LoadCairo(std::string& error) {
#define KORVIDEX_CAIRO_BIND(name) take(library.name, #name);
  // Being static, this is set up once, on the first call; the macro hands over each listed member
  // together with its own name as a string.
  static const LoadedLibrary<CairoLibrary> loaded(
      "libcairo.so.2", "cairo", [](CairoLibrary& library, auto&& take) { KORVIDEX_CAIRO_FUNCTIONS(KORVIDEX_CAIRO_BIND) });
#undef KORVIDEX_CAIRO_BIND
  return loaded.Get(error);
}

namespace {

// The library, which the owner of any cairo object has loaded before.
const CairoLibrary& Cairo() {
  std::string unused;
  return *LoadCairo(unused);
}

}  // namespace

// An empty unique_ptr never calls its release, so a null object does not reach Cairo().
void CairoSurfaceRelease::operator()(cairo_surface_t* surface) const { Cairo().cairo_surface_destroy(surface); }
void CairoContextRelease::operator()(cairo_t* context) const { Cairo().cairo_destroy(context); }
void CairoFontFaceRelease::operator()(cairo_font_face_t* face) const { Cairo().cairo_font_face_destroy(face); }

}  // namespace korvidex
