/*
 * Joins the compiled files and two settings texts into one array that both lookups read. The array
 * is filled before main starts and stays unchanged, so the pointers and spans handed out hold for
 * the whole run.
 */
#include "assets/shipped_disk.h"

#include <array>
#include <cstring>
#include <string_view>

namespace korvidex {

namespace {

// kCompiledFiles: the character files and drawings that assetc compiled from assets/.
#include "assets/shipped_files.inc"

constexpr std::string_view kSettingsLine = "\"LPT1\",74,24,74,11,5,76,192,3,\"M\"\r\n";
constexpr std::string_view kSetFileLine = "\"flt\",\"drv\",\"cnt\",\"pcb\"\r\n";

// The span borrows the text, so it must outlive the span, as string literals do. No ending zero is
// counted.
std::span<const uint8_t> TextBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

const auto kShippedFiles = [] {
  constexpr size_t compiled = std::size(kCompiledFiles);
  // The 2 makes room for the two text files appended below; one more appended file needs a larger
  // size here.
  std::array<ShippedFile, compiled + 2> files{};
  for (size_t k = 0; k < compiled; ++k) files[k] = kCompiledFiles[k];
  files[compiled] = {"KRV-PRN.CDE", TextBytes(kSettingsLine)};
  files[compiled + 1] = {"KRV-ART4.FLS", TextBytes(kSetFileLine)};
  return files;
}();

}  // namespace

std::span<const ShippedFile> ShippedFiles() { return kShippedFiles; }

const ShippedFile* FindShippedFile(const char* name) {
  for (const ShippedFile& file : kShippedFiles)
    if (std::strcmp(file.name, name) == 0) return &file;
  return nullptr;
}


}  // namespace korvidex
