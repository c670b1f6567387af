#pragma once

// libpng, zlib and libdeflate, loaded the first time a picture is written or a checksum is
// taken, not when the program starts: mapping and relocating them cost every start about a
// sixth of a millisecond, and most runs write no picture at all.

#include <png.h>
#include <zlib.h>

#if defined(KORVIDEX_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#endif

#include <string>

namespace korvidex {

#define KORVIDEX_PNG_FUNCTIONS(X)                                                                               \
  X(png_create_write_struct) X(png_create_info_struct) X(png_destroy_write_struct) X(png_set_longjmp_fn)          \
  X(png_init_io) X(png_set_IHDR) X(png_set_PLTE) X(png_set_compression_level) X(png_set_filter) X(png_set_rows) \
  X(png_write_png) X(png_image_write_to_stdio) X(png_image_free)
#define KORVIDEX_ZLIB_FUNCTIONS(X) X(compressBound) X(compress2) X(crc32)
#define KORVIDEX_DEFLATE_FUNCTIONS(X)                                                                  \
  X(libdeflate_alloc_compressor) X(libdeflate_zlib_compress_bound) X(libdeflate_zlib_compress) \
  X(libdeflate_free_compressor) X(libdeflate_crc32)

#define KORVIDEX_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
struct PngLibrary {
  KORVIDEX_PNG_FUNCTIONS(KORVIDEX_LIBRARY_MEMBER)
};
struct ZlibLibrary {
  KORVIDEX_ZLIB_FUNCTIONS(KORVIDEX_LIBRARY_MEMBER)
};
#if defined(KORVIDEX_HAVE_LIBDEFLATE)
struct DeflateLibrary {
  KORVIDEX_DEFLATE_FUNCTIONS(KORVIDEX_LIBRARY_MEMBER)
};
#endif
#undef KORVIDEX_LIBRARY_MEMBER

// Each library, loaded on the first call and kept for the rest of the run; nullptr with
// `error` set when it cannot be loaded or lacks a function.
const PngLibrary* LoadPng(std::string& error);
const ZlibLibrary* LoadZlib(std::string& error);
#if defined(KORVIDEX_HAVE_LIBDEFLATE)
const DeflateLibrary* LoadDeflate(std::string& error);
#endif

}  // namespace korvidex
