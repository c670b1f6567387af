/*
 * Lists the kept earlier versions of a drive file and puts a chosen one back. Both commands take
 * the same path: parse the drive file name, find the data folder, then read the list of versions
 * kept for that drive and name. The number shown by the listing is the one the restore takes, so
 * both rely on the same newest-first order. A restore writes through the drives, which are first
 * told where to keep versions, so that the content being replaced can be kept too.
 */
#include "app/versions_command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/data_folder.h"
#include "core/dos_error.h"
#include "editor/message_box.h"
#include "platform/drives.h"
#include "platform/host_file.h"
#include "platform/terminal_text.h"
#include "platform/versions.h"
#include "recovery/recovery_folder.h"

namespace korvidex {
namespace {

constexpr int kExitNormal = 0;
constexpr int kExitBadCommandLine = 1;
constexpr int kExitFault = 2;

// A drive file named on the command line: "b:krv-art.flt" is drive B and KRV-ART.FLT.
struct DriveFile {
  char drive = 'A';
  std::string name;  // in capitals
  std::string dos_name() const { return std::string(1, drive) + ":" + name; }
};

// A bad drive, which SplitDrive throws for, and a name that breaks the DOS rules both come back as
// nothing; the callers answer either with the same message.
std::optional<DriveFile> ParseDriveFile(const std::string& given) {
  try {
    const DosPath split = SplitDrive(given);
    if (!IsValidDosName(split.name)) return std::nullopt;
    return DriveFile{split.drive, CanonicalDosName(split.name)};
  } catch (const DosError&) {
    return std::nullopt;
  }
}

int Refuse(const std::string& message) {
  std::fprintf(stderr, "korvidex: %s\n", message.c_str());
  return kExitBadCommandLine;
}

int NotADriveFile(const std::string& given) {
  return Refuse(TerminalText(given) + " is no drive file: give X:NAME.EXT as the program names it (drives A to D, "
                                      "8 + 3 letters), e.g. A:KRV-ART.FLT");
}

// --data wins over the environment. An empty path means that no folder could be settled on, and
// both commands refuse to go on with it.
std::filesystem::path DataFolderOf(const Options& options) {
  if (!options.data_dir.empty()) return options.data_dir;
  return DefaultDataFolder(std::getenv("KORVIDEX_DATA"), std::getenv("HOME"));
}

// The command line that names the same data folder, for the hints.
std::string FolderOptions(const Options& options) {
  // Each option brings its own leading space, so the text can be put straight after a file name,
  // and it is empty when no folder was given. With --data D and drive B on E it gives " --data D
  // --drive B=E".
  std::string text;
  if (!options.data_dir.empty()) text += " --data " + TerminalText(options.data_dir);
  for (const DriveOption& drive : options.drives) text += std::string(" --drive ") + drive.letter + "=" + TerminalText(drive.folder);
  return text;
}

}  // namespace

int RestoreFileVersion(const Drives& drives, std::string_view dos_name, const std::filesystem::path& version) {
  std::vector<uint8_t> bytes;
  const HostFileRead read = ReadHostFile(version.string(), kVersionsBytes, bytes);
  // The version is read in full before the drive file is touched, so a version that is unreadable
  // or over the size limit leaves that file as it was. Both cases give the same code.
  if (!read.ok || read.longer) return dos_code::kFileNotFound;
  try {
    drives.WriteFile(dos_name, bytes);
  } catch (const DosError& failure) {
    return failure.code;
  }
  return 0;
}

int ListVersionsCommand(const Options& options) {
  const std::optional<DriveFile> file = ParseDriveFile(options.drive_file);
  if (!file) return NotADriveFile(options.drive_file);
  const std::filesystem::path data_dir = DataFolderOf(options);
  if (data_dir.empty()) return Refuse("no data folder: give --data DIR or set KORVIDEX_DATA");
  const std::filesystem::path folder = FileVersionsFolder(VersionsFolder(data_dir), file->drive, file->name);
  const std::vector<FileVersion> versions = ListFileVersions(folder);
  if (versions.empty()) {
    std::printf("No earlier versions of %s are kept (in %s).\n", file->dos_name().c_str(),
                TerminalText(folder.string()).c_str());
    // Having no versions is an answer, not an error, so the status stays 0.
    return kExitNormal;
  }
  std::printf("Earlier versions of %s, newest first (in %s):\n", file->dos_name().c_str(),
              TerminalText(folder.string()).c_str());
  for (size_t k = 0; k < versions.size(); ++k) {
    // Shown from 1 although the list counts from 0: the newest, versions[0], is number 1.
    std::printf("%4zu  replaced %s  %llu bytes\n", k + 1, LocalTimeText(versions[k].replaced_at_ms).c_str(),
                static_cast<unsigned long long>(versions[k].bytes));
  }
  std::printf("Put one back with: korvidex --restore-version N %s%s\n", file->dos_name().c_str(),
              FolderOptions(options).c_str());
  return kExitNormal;
}

int RestoreVersionCommand(const Options& options) {
  const std::optional<DriveFile> file = ParseDriveFile(options.drive_file);
  if (!file) return NotADriveFile(options.drive_file);
  const std::filesystem::path data_dir = DataFolderOf(options);
  if (data_dir.empty()) return Refuse("no data folder: give --data DIR or set KORVIDEX_DATA");
  const std::filesystem::path versions = VersionsFolder(data_dir);
  const std::vector<FileVersion> kept = ListFileVersions(FileVersionsFolder(versions, file->drive, file->name));
  // With 3 versions kept, 4 is refused here while 3 goes on to kept[2]. Only the upper end is
  // tested, so the number must already be 1 or more.
  if (options.version_number > static_cast<int>(kept.size())) {
    return Refuse("there is no version " + std::to_string(options.version_number) + " of " + file->dos_name() + " (" +
                  std::to_string(kept.size()) + " kept; korvidex --versions " + file->dos_name() +
                  FolderOptions(options) + " lists them)");
  }
  const FileVersion& version = kept[static_cast<size_t>(options.version_number - 1)];
  // The drives as a run on this data folder maps them.
  Drives drives;
  for (char letter = 'A'; letter <= 'D'; ++letter) drives.Map(letter, DriveFolder(data_dir, letter));
  // The folders given with --drive come after the defaults, so that they have the last word for
  // their letters.
  for (const DriveOption& drive : options.drives) drives.Map(drive.letter, drive.folder);
  // Has to come before the write below, which is what sets aside the content it replaces.
  drives.KeepVersionsIn(versions);
  if (const int code = RestoreFileVersion(drives, file->dos_name(), version.path); code != 0) {
    // When the last write ended with this same code, the writing failed and the drive file's host
    // path is named; otherwise the version file is named as the one that could not be read.
    const std::string where = drives.LastWrite().code == code ? drives.LastWrite().host_path.string() : version.path.string();
    std::fprintf(stderr, "korvidex: %s could not be restored (%s): %s\n", file->dos_name().c_str(),
                 TerminalText(where).c_str(), ErrorWords(code).c_str());
    return kExitFault;
  }
  // Stays empty when the write reports none of the three outcomes below, and the closing message
  // then says nothing about the replaced content.
  std::string kept_note;
  if (drives.LastWrite().version == DriveWrite::Version::Kept) {
    kept_note = "; what it held until now is kept as its newest earlier version";
  } else if (drives.LastWrite().version == DriveWrite::Version::TooLarge) {
    kept_note = "; what it held until now was too large to keep as a version";
  } else if (drives.LastWrite().version == DriveWrite::Version::NotKept) {
    kept_note = "; what it held until now could not be kept: " + ErrorWords(drives.LastWrite().version_code);
  }
  // The time is when this version was replaced, so its content is what the file held up to that
  // moment. `version` refers into the list read before the write, so a version added by the
  // restore does not shift it.
  std::fprintf(stderr, "korvidex: %s is back as it was before %s%s\n", file->dos_name().c_str(),
               LocalTimeText(version.replaced_at_ms).c_str(), kept_note.c_str());
  return kExitNormal;
}

}  // namespace korvidex
