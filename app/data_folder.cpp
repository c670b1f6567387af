#include "app/data_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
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
    const int reason = errno;
    std::remove(path.c_str());
    return SetupResult::Failed("cannot write " + path.string() + ": " + std::strerror(reason));
  }
  return SetupResult::Done();
}

// Tells apart the folders of programs that set up the same data folder at once.
std::string UniqueSuffix() {
  std::random_device random;
  char text[17];
  std::snprintf(text, sizeof text, "%08x%08x", random(), random());
  return text;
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
std::filesystem::path ExportsFolder(const std::filesystem::path& data_dir) { return data_dir / "EXPORTS"; }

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
  // Drive A is made under a hidden name and takes its own only once every shipped file is in
  // it, so that a full disk or a power cut never leaves a drive A with files missing.
  const std::filesystem::path partial =
      drive_a.parent_path() / ("." + drive_a.filename().string() + ".partial-" + UniqueSuffix());
  const auto give_up = [&partial](SetupResult failed) {
    std::error_code ignored;
    std::filesystem::remove_all(partial, ignored);
    return failed;
  };
  if (SetupResult made = MakeFolder(partial); !made.ok()) return give_up(made);
  for (const ShippedFile& file : files) {
    if (SetupResult written = WriteNewFile(partial / file.name, file.bytes); !written.ok()) return give_up(written);
  }
  std::filesystem::rename(partial, drive_a, failure);
  if (failure) {
    const SetupResult failed = give_up(SetupResult::Failed("cannot create drive A " + drive_a.string() + ": " +
                                                           failure.message()));
    // Another program may have made drive A meanwhile; that one is as good as ours.
    std::error_code ignored;
    return std::filesystem::is_directory(drive_a, ignored) ? SetupResult::Done() : failed;
  }
  return SetupResult::Done();
}

}  // namespace korvidex
