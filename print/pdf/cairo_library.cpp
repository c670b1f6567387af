#include "print/pdf/cairo_library.h"

#include <dlfcn.h>

#include <optional>

namespace korvidex {

namespace {

struct Loaded {
  std::optional<CairoLibrary> library;
  std::string error;
};

Loaded Load() {
  Loaded loaded;
  void* handle = ::dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    loaded.error = std::string("cairo cannot be loaded: ") + ::dlerror();
    return loaded;
  }
  CairoLibrary library;
  bool complete = true;
#define KORVIDEX_CAIRO_LOAD(name)                                                    \
  library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, #name)); \
  if (library.name == nullptr && complete) {                                         \
    complete = false;                                                                \
    loaded.error = "the cairo library has no " #name;                                \
  }
  KORVIDEX_CAIRO_FUNCTIONS(KORVIDEX_CAIRO_LOAD)
#undef KORVIDEX_CAIRO_LOAD
  // The library stays loaded for the rest of the run.
  if (complete) loaded.library = library;
  return loaded;
}

}  // namespace

const CairoLibrary* LoadCairo(std::string& error) {
  static const Loaded loaded = Load();
  if (!loaded.library) {
    error = loaded.error;
    return nullptr;
  }
  return &*loaded.library;
}

namespace {

// The library, which the owner of any cairo object has loaded before.
const CairoLibrary& LoadedLibrary() {
  std::string unused;
  return *LoadCairo(unused);
}

}  // namespace

void CairoSurfaceRelease::operator()(cairo_surface_t* surface) const { LoadedLibrary().cairo_surface_destroy(surface); }
void CairoContextRelease::operator()(cairo_t* context) const { LoadedLibrary().cairo_destroy(context); }
void CairoFontFaceRelease::operator()(cairo_font_face_t* face) const { LoadedLibrary().cairo_font_face_destroy(face); }

}  // namespace korvidex
