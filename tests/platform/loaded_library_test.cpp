/*
 * Loads zlib at run time through LoadedLibrary, once successfully and once for each kind of
 * failure. The callback pairs each function pointer with a symbol name, and Get returns the filled
 * table, or null with the reason in error.
 */
#include "platform/loaded_library.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace korvidex {
namespace {

using Crc32 = unsigned long (*)(unsigned long, const unsigned char*, unsigned int);

// The test calls crc32 but only binds second, whose symbol name changes from case to case.
struct Checksums {
  Crc32 crc32 = nullptr;
  Crc32 second = nullptr;
};

// A library is bound whole or not at all, and says which file or function it missed.
TEST(LoadedLibrary, BindsEveryFunctionOrSaysWhatIsMissing) {
  struct Case {
    const char* file_name;
    const char* second_function;
    std::string_view error;  // empty: loaded
  };
  const Case cases[] = {
      {"libz.so.1", "adler32", ""},
      {"libz.so.1", "no_such_function", "the zlib library has no no_such_function"},
      {"libkorvidex-no-such-library.so.0", "adler32", "zlib cannot be loaded: libkorvidex-no-such-library.so.0"},
  };
  for (const Case& c : cases) {
    const LoadedLibrary<Checksums> loaded(c.file_name, "zlib", [&](Checksums& library, auto&& take) {
      take(library.crc32, "crc32");
      take(library.second, c.second_function);
    });
    std::string error;
    const Checksums* library = loaded.Get(error);
    if (c.error.empty()) {
      ASSERT_NE(library, nullptr) << error;
      const std::string_view check = "123456789";
      // The standard CRC-32 check value for these nine digits, which shows that the pointer
      // reaches the real function.
      EXPECT_EQ(library->crc32(0, reinterpret_cast<const unsigned char*>(check.data()), 9), 0xCBF43926u);
    } else {
      EXPECT_EQ(library, nullptr) << c.second_function;
      // Only the start is compared, so further detail may follow.
      EXPECT_TRUE(error.starts_with(c.error)) << error;
    }
  }
}

}  // namespace
}  // namespace korvidex
