/*
 * Each loader keeps its outcome in a function-local static, so the load runs on the first call and
 * a failure is remembered too: later calls report the same error without another try.
 */
#include "platform/picture_libraries.h"

#include "platform/loaded_library.h"

namespace korvidex {

// One name serves as struct member and as symbol text, so a pointer cannot be bound to another
// function's symbol.
#define KORVIDEX_BIND(name) take(library.name, #name);

const PngLibrary* LoadPng(std::string& error) {
  static const LoadedLibrary<PngLibrary> loaded(
      "libpng16.so.16", "libpng", [](PngLibrary& library, auto&& take) { KORVIDEX_PNG_FUNCTIONS(KORVIDEX_BIND) });
  return loaded.Get(error);
}

const ZlibLibrary* LoadZlib(std::string& error) {
  static const LoadedLibrary<ZlibLibrary> loaded(
      "libz.so.1", "zlib", [](ZlibLibrary& library, auto&& take) { KORVIDEX_ZLIB_FUNCTIONS(KORVIDEX_BIND) });
  return loaded.Get(error);
}

#if defined(KORVIDEX_HAVE_LIBDEFLATE)
const DeflateLibrary* LoadDeflate(std::string& error) {
  static const LoadedLibrary<DeflateLibrary> loaded(
      "libdeflate.so.0", "libdeflate", [](DeflateLibrary& library, auto&& take) { KORVIDEX_DEFLATE_FUNCTIONS(KORVIDEX_BIND) });
  return loaded.Get(error);
}
#endif

#undef KORVIDEX_BIND

}  // namespace korvidex
