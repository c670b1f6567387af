#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "assets/shipped_disk.h"
#include "core/glyph_sets.h"
#include "core/memory_image.h"

namespace korvidex {

// A character file of the shipped disk, read as the program reads it; a missing or
// malformed file fails the test that asked for it.
inline GlyphSetStorage LoadShippedSet(const char* name) {
  GlyphSetStorage set{};
  const ShippedFile* file = FindShippedFile(name);
  EXPECT_NE(file, nullptr) << name;
  if (file != nullptr) {
    EXPECT_EQ(ParseMemoryImage(file->bytes, set), MemoryImageResult::Done) << name;
  }
  return set;
}

// The text of a source in assets/, as the build reads it.
inline std::string ReadAssetSource(const char* name) {
  std::ifstream in(std::string(KORVIDEX_TEST_DIR) + "/../../assets/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace korvidex
