#include "platform/list_files.h"

#include <string>
#include <vector>

#include "core/dos_error.h"
#include "platform/drives.h"

namespace korvidex {

namespace {

constexpr int kEntryColumns = 18;  // 8 name, 4 extension with its dot, 6 "<DIR> " or blanks

std::string EntryText(const DirectoryEntry& entry) {
  std::string text = entry.name;
  text.resize(8, ' ');
  std::string extension = entry.extension.empty() ? std::string() : "." + entry.extension;
  extension.resize(4, ' ');
  text += extension;
  text += entry.is_directory ? "<DIR> " : "      ";
  return text;
}

}  // namespace

void ListFiles(Machine& machine, std::string_view pattern) {
  const DosPath path = SplitDrive(pattern);
  // Everything that can fail happens before the first character is written.
  const std::vector<DirectoryEntry> entries = machine.drives.List(path.drive, path.name);
  if (entries.empty()) throw DosError{dos_code::kFileNotFound};
  const uint64_t free_bytes = machine.drives.FreeBytes(path.drive);

  Screen& screen = machine.screen;
  screen.Print(std::string{path.drive, ':', '\\'}, Newline::Yes);
  for (const DirectoryEntry& entry : entries) {
    if (screen.TextColumn() > 1 && screen.TextColumn() + kEntryColumns - 1 > screen.TextColumns()) {
      screen.Print("", Newline::Yes);
    }
    screen.Print(EntryText(entry), Newline::No);
  }
  screen.Print("", Newline::Yes);
  screen.PrintNumber(static_cast<long>(free_bytes), Newline::No);
  screen.Print("Bytes free", Newline::Yes);
}

FreeMemoryReport FreeMemory() {
  // The emulated PC: 640 KiB of conventional memory, of which DOS and the program take
  // 128 KiB and the text segment 64 KiB. The text segment keeps 3 KiB for the stack and the
  // program's fixed texts. The large tables are both glyph sets, eight drawings of 81 x 132
  // cells and the full-screen snapshot, all allocated at start-up.
  constexpr int64_t kConventional = 640 * 1024;
  constexpr int64_t kSystemAndProgram = 128 * 1024;
  constexpr int64_t kTextSegment = 64 * 1024;
  constexpr int64_t kTextReserved = 3 * 1024;
  constexpr int64_t kGlyphSets = 2 * 65536;
  constexpr int64_t kDrawings = 8 * 81 * 132 * 2;
  constexpr int64_t kSnapshot = 4 + 16000;
  return {kTextSegment - kTextReserved, kConventional - kSystemAndProgram - kTextSegment - kGlyphSets - kDrawings - kSnapshot};
}

}  // namespace korvidex
