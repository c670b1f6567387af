#pragma once

// The failure of a file, directory or printer operation, carried by its numeric error code
// (53 file not found, 61 disk full, 64 bad file name, ...). Services throw it; the command
// driver catches it in one place and hands the code to the error handler in force.
namespace korvidex {

struct DosError {
  int code;
};

namespace dos_code {
inline constexpr int kInvalidRequest = 5;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kWriteProtected = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace dos_code

}  // namespace korvidex
