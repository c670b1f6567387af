#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/screen.h"
#include "editor/editor.h"

namespace korvidex {

inline constexpr size_t kPcxRecordBytes = 128;
inline constexpr int kPcxRowBytes = 40;

Resume ExportScreenPcx(Editor& editor);  // Alt-F9
// The whole PCX file of a 320 x 200 screen: header record, encoded rows, space filler.
std::vector<uint8_t> EncodePcx(const Screen& screen);
// Appends the run-length items of one 40-byte image row.
void EncodePcxRow(std::span<const uint8_t, kPcxRowBytes> row, std::vector<uint8_t>& out);
// The fixed header record.
const std::array<uint8_t, kPcxRecordBytes>& PcxHeader();

}  // namespace korvidex
