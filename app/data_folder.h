#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "app/setup_result.h"
#include "assets/shipped_disk.h"

namespace korvidex {

// Gets the data folder ready for a run: creates `data_dir` and its PRINTS spool folder, and,
// when drive A's folder is missing, creates it and gives it `files` (the shipped files): all of
// them or, when one cannot be written, no drive-A folder at all. A drive-A folder that exists
// is left as it is, and no existing file is ever overwritten.
// Fails with the reason when a folder or file cannot be made.
SetupResult PrepareDataFolder(const std::filesystem::path& data_dir, const std::filesystem::path& drive_a,
                              std::span<const ShippedFile> files);

// Where the drives, the default printer spool and the window's exports live inside the data folder.
std::filesystem::path DriveFolder(const std::filesystem::path& data_dir, char letter);
std::filesystem::path SpoolFolder(const std::filesystem::path& data_dir);
std::filesystem::path ExportsFolder(const std::filesystem::path& data_dir);

}  // namespace korvidex
