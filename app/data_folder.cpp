#include "app/data_folder.h"

#include <cstdio>
#include <system_error>

#include "platform/drives.h"

namespace korvidex {
namespace {

// Creates the file only if there is none of that name: "wx" fails on an existing file, so a
// file that appeared meanwhile is not overwritten either.
SetupResult WriteNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) {
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored)) return SetupResult::Done();
    return SetupResult::Failed("cannot create " + path.string());
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) {
    std::remove(path.c_str());
    return SetupResult::Failed("cannot write " + path.string());
  }
  return SetupResult::Done();
}

SetupResult MakeFolder(const std::filesystem::path& folder) {
  std::error_code failure;
  std::filesystem::create_directories(folder, failure);
  if (failure || !std::filesystem::is_directory(folder, failure)) {
    return SetupResult::Failed("cannot create the folder " + folder.string() + (failure ? ": " + failure.message() : ""));
  }
  return SetupResult::Done();
}

}  // namespace

std::filesystem::path DriveFolder(const std::filesystem::path& data_dir, char letter) {
  return data_dir / std::string(1, letter);
}

std::filesystem::path SpoolFolder(const std::filesystem::path& data_dir) { return data_dir / "PRINTS"; }

SetupResult PrepareDataFolder(const std::filesystem::path& data_dir, const std::filesystem::path& drive_a,
                              std::span<const ShippedFile> files) {
  for (const std::filesystem::path& folder : {data_dir, SpoolFolder(data_dir)}) {
    if (SetupResult made = MakeFolder(folder); !made.ok()) return made;
  }
  std::error_code failure;
  if (std::filesystem::exists(drive_a, failure)) {
    if (!std::filesystem::is_directory(drive_a, failure)) {
      return SetupResult::Failed("drive A " + drive_a.string() + " is not a folder");
    }
    return SetupResult::Done();
  }
  // The names are the program's own; checking them keeps every file inside the folder.
  for (const ShippedFile& file : files) {
    if (!IsValidDosName(file.name)) {
      return SetupResult::Failed(std::string("the shipped file name ") + file.name + " is no DOS name");
    }
  }
  if (SetupResult made = MakeFolder(drive_a); !made.ok()) return made;
  for (const ShippedFile& file : files) {
    if (SetupResult written = WriteNewFile(drive_a / file.name, file.bytes); !written.ok()) return written;
  }
  return SetupResult::Done();
}

}  // namespace korvidex
