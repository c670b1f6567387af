/*
 * Turns a format name or file extension into an export format, settles the look a caller left
 * open, and reads a drawing file into cells. Loading runs in a fixed order: a read capped at the
 * largest memory image, the parse into cleared cells, then the drawing's size from the header. The
 * monitor type for the look comes from a folder's settings file and is passed in by the caller.
 */
#include "tools/drawing_export.h"

#include "core/ascii.h"
#include "core/dos_error.h"
#include "core/memory_image.h"
#include "platform/drives.h"
#include "platform/host_file.h"
#include "startup/settings_file.h"

namespace korvidex {

namespace {

// A small drawing's file holds columns 0..99.
constexpr size_t kSmallDrawingBytes = 100 * kDrawingRows * 2;

}  // namespace

std::optional<ExportFormat> ExportFormatFromName(std::string_view name) {
  if (EqualsIgnoringCase(name, "pdf")) return ExportFormat::Pdf;
  if (EqualsIgnoringCase(name, "svg")) return ExportFormat::Svg;
  if (EqualsIgnoringCase(name, "png")) return ExportFormat::Png;
  return std::nullopt;
}

std::optional<ExportFormat> ExportFormatOfFile(std::string_view path) {
  const size_t dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a folder: "out.d/sheet" gives no format,
  // while "out.d/sheet.svg" gives Svg.
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return std::nullopt;
  return ExportFormatFromName(path.substr(dot + 1));
}

std::string_view ExportExtension(ExportFormat format) {
  switch (format) {
    case ExportFormat::Pdf: return ".pdf";
    case ExportFormat::Svg: return ".svg";
    case ExportFormat::Png: return ".png";
  }
  return ".png";
}

PictureLook PictureLookFor(ExportFormat format, const ExportLook& look, std::string_view monitor_type) {
  const bool vector = format != ExportFormat::Png;
  PictureLook picture;
  picture.extent = look.extent.value_or(vector ? PictureExtent::Crop : PictureExtent::Whole);
  picture.colours = look.colours.value_or(vector ? PictureColours::Print : PictureColours::Screen);
  picture.monitor_type = std::string(monitor_type);
  return picture;
}

bool LoadDrawingFile(const std::filesystem::path& path, bool small, LoadedDrawing& drawing, std::string& error,
                     bool* unreadable) {
  std::vector<uint8_t> bytes;
  const HostFileRead read = ReadHostFile(path.string(), kMemoryImageHeaderBytes + kMemoryImageMaxBytes, bytes);
  // Set before the early return, so a caller that passes the pointer gets false after a successful
  // read too.
  if (unreadable != nullptr) *unreadable = !read.ok && read.not_a_file;
  if (!read.ok) {
    error = read.error;
    return false;
  }
  // Cleared in place: a drawing is too large for the small stacks of some hosts.
  drawing.cells.cells.fill(0);
  const std::span<uint16_t> cells(reinterpret_cast<uint16_t*>(drawing.cells.cells.data()), drawing.cells.cells.size());
  if (read.longer || ParseMemoryImage(bytes, cells) != MemoryImageResult::Done) {
    error = "is not a memory-image file, is cut short or holds more than a drawing";
    return false;
  }
  // The header is looked at only once the parse has succeeded. The length stands low byte first:
  // 0x48 then 0x3F is 0x3F48, or 16200, which still counts as small.
  const size_t length = bytes[5] | static_cast<size_t>(bytes[6]) << 8;
  drawing.column_limit = small || length <= kSmallDrawingBytes ? kSmallColumnLimit : kLargeColumnLimit;
  drawing.file_name = path.filename().string();
  return true;
}

std::string FolderMonitorType(const std::filesystem::path& folder) {
  Drives drives;
  // A bare file name has an empty parent path, which here means the current folder.
  drives.Map('A', folder.empty() ? std::filesystem::path(".") : folder);
  try {
    return ReadSettingsFile(drives, "A:KRV-PRN.CDE").monitor_type;
  } catch (const DosError&) {
    return "M";
  }
}

}  // namespace korvidex
