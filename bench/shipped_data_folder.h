/*
 * The object owns its folder: construction creates and fills it, destruction deletes it. When
 * PrepareDataFolder reports failure, the reason is kept in error(), so a caller checks that this
 * is empty before relying on path().
 */
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "app/data_folder.h"
#include "assets/shipped_disk.h"

namespace korvidex {

// A data folder under the temporary folder, drive A given the shipped files; removed after.
class ShippedDataFolder {
 public:
  ShippedDataFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("korvidex-bench-" + std::to_string(random()));
    const SetupResult prepared = PrepareDataFolder(path_, DriveFolder(path_, 'A'), ShippedFiles());
    if (!prepared.ok()) error_ = "data folder: " + prepared.reason();
  }
  ~ShippedDataFolder() {
    std::error_code ignored;
    // The overload taking an error_code reports failure without throwing a filesystem error, which
    // would end the program if it escaped a destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would delete the same folder a second time, or while the other object still uses it.
  ShippedDataFolder(const ShippedDataFolder&) = delete;
  ShippedDataFolder& operator=(const ShippedDataFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path path_;
  std::string error_;
};

}  // namespace korvidex
