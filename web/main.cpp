// The web edition's program: the editor on a WebHost, its drives in the page's data folder
// (/data, an IndexedDB-backed folder the page mounts and loads before this starts).

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "app/data_folder.h"
#include "app/recovery_session.h"
#include "app/versions_command.h"
#include "assets/shipped_disk.h"
#include "core/dos_error.h"
#include "editor/editor.h"
#include "editor/status.h"
#include "platform/drives.h"
#include "platform/image_output.h"
#include "platform/machine.h"
#include "platform/versions.h"
#include "print/page_render.h"
#include "recovery/recovery_folder.h"
#include "recovery/unsaved_work.h"
#include "web/web_host.h"

namespace korvidex {
namespace {

constexpr const char* kDataFolder = "/data";

WebHost* g_web_host = nullptr;
// The running editor and its recovery session, for the page's calls while the program waits.
Editor* g_editor = nullptr;
RecoverySession* g_session = nullptr;

// The drives as the program maps them, for the page's own writes: a file the page replaces
// (an upload, a restored version) keeps its earlier version as a save's does.
Drives PageDrives() {
  Drives drives;
  const std::filesystem::path data_dir = kDataFolder;
  for (char letter = 'A'; letter <= 'D'; ++letter) drives.Map(letter, DriveFolder(data_dir, letter));
  drives.KeepVersionsIn(VersionsFolder(data_dir));
  return drives;
}

EM_JS(void, ShowProgramEnd, (const char* text), { Module.korvidexPage.programEnded(UTF8ToString(text)); });

EM_JS(int, PageAsksToRecover, (), { return new URLSearchParams(location.search).has("recover") ? 1 : 0; });

// Unsaved work of an earlier visit waits: the page offers to restore or drop it.
EM_JS(void, OfferRecovery, (), { Module.korvidexPage.offerRecovery(); });

// Drive A gets the shipped files on a first visit; B to D are empty folders the page can
// upload into.
bool PrepareDrives(std::string& error) {
  const std::filesystem::path data_dir = kDataFolder;
  const SetupResult prepared = PrepareDataFolder(data_dir, DriveFolder(data_dir, 'A'), ShippedFiles());
  if (!prepared.ok()) {
    error = prepared.reason();
    return false;
  }
  for (char letter = 'B'; letter <= 'D'; ++letter) {
    std::error_code failure;
    std::filesystem::create_directories(DriveFolder(data_dir, letter), failure);
    if (failure) {
      error = "cannot create drive " + std::string(1, letter) + ": " + failure.message();
      return false;
    }
  }
  return true;
}

int Run() {
  std::string error;
  if (!PrepareDrives(error)) {
    std::fprintf(stderr, "korvidex: %s\n", error.c_str());
    ShowProgramEnd(error.c_str());
    return 2;
  }
  auto host = std::make_unique<WebHost>();
  g_web_host = host.get();
  // Machine and Editor hold whole screens and glyph sets: they live on the heap.
  auto machine = std::make_unique<Machine>(*host);
  const std::filesystem::path data_dir = kDataFolder;
  for (char letter = 'A'; letter <= 'D'; ++letter) machine->drives.Map(letter, DriveFolder(data_dir, letter));
  // Earlier versions of replaced files stay in the browser too, in /data/VERSIONS.
  machine->drives.KeepVersionsIn(VersionsFolder(data_dir));
  machine->printer.SetDefaultSpoolFolder(SpoolFolder(data_dir).string());
  std::string end = "The program has ended.";
  try {
    auto editor = std::make_unique<Editor>(*machine);
    // Unsaved work is kept in the data folder's RECOVER folder, in the browser like the
    // drives; the page address ending in "?recover" restores the newest copy, and the page
    // offers that as a button.
    RecoverySession session(data_dir, PageAsksToRecover() ? RecoverySession::Restore::Newest : RecoverySession::Restore::No,
                            "unsaved work of an earlier visit can be restored");
    if (session.Announce(*machine)) OfferRecovery();
    g_editor = editor.get();
    g_session = &session;
    RunWithRecovery(*editor, session);
    g_editor = nullptr;
    g_session = nullptr;
  } catch (const DosError& failure) {
    g_editor = nullptr;
    g_session = nullptr;
    end = "unhandled error code " + std::to_string(failure.code);
  }
  g_web_host = nullptr;
  ShowProgramEnd(end.c_str());
  return 0;
}

}  // namespace
}  // namespace korvidex

extern "C" {

// The page's Close button: a close request, which the program answers as it answers the
// window's close (its exit questions, so that nothing unsaved is dropped).
EMSCRIPTEN_KEEPALIVE void korvidex_request_close() {
  if (korvidex::g_web_host != nullptr) korvidex::g_web_host->RequestClose();
}

// Whether an uploaded file's name is a DOS name the drives take (8.3, no path, no device):
// the page refuses any other, so that no upload reaches outside a drive's folder.
EMSCRIPTEN_KEEPALIVE int korvidex_is_dos_name(const char* name) { return korvidex::IsValidDosName(name) ? 1 : 0; }

// A click or a tap on the page's screen area at (x, y) of its `width` x `height`, in
// hundredths of a CSS pixel: reported to the program as the window reports its clicks, and
// nothing on the bars beside the 4:3 picture.
EMSCRIPTEN_KEEPALIVE void korvidex_click(int x, int y, int width, int height) {
  if (korvidex::g_web_host != nullptr) korvidex::g_web_host->QueueClick(x, y, width, height);
}

// Wheel steps over the screen, up for a positive count.
EMSCRIPTEN_KEEPALIVE void korvidex_wheel(int steps) {
  if (korvidex::g_web_host != nullptr) korvidex::g_web_host->QueueWheel(steps);
}

// The page is going away or out of sight: the recovery copy is brought up to date at once
// (the page then syncs the drives), so that the last keys are not lost with the tab.
EMSCRIPTEN_KEEPALIVE void korvidex_keep_recovery_now() {
  if (korvidex::g_session != nullptr && korvidex::g_editor != nullptr) korvidex::g_session->KeepNow(*korvidex::g_editor);
}

// Whether the program holds work not yet saved; the page asks before it is left then.
EMSCRIPTEN_KEEPALIVE int korvidex_has_unsaved_work() {
  return korvidex::g_editor != nullptr && korvidex::HasUnsavedWork(*korvidex::g_editor) ? 1 : 0;
}

// Drops the unsaved work of earlier visits (never this run's own copy). Gives how many
// copies went, or -1 when one could not be removed.
EMSCRIPTEN_KEEPALIVE int korvidex_discard_recovery() {
  if (korvidex::g_session == nullptr) return 0;
  const std::filesystem::path& folder = korvidex::g_session->folder();
  korvidex::DiscardableRecovery found = korvidex::DiscardableRecoveryCopies(folder);
  std::erase_if(found.copies, [](const korvidex::DiscardableCopy& copy) { return copy.path == korvidex::g_session->own_copy(); });
  int removed = 0;
  std::string error;
  if (!korvidex::DiscardRecoveryCopies(folder, found.copies, removed, error)) {
    std::fprintf(stderr, "korvidex: %s\n", error.c_str());
    return -1;
  }
  // The notice that the work waits gives way.
  if (korvidex::g_editor != nullptr) korvidex::PostNotice(*korvidex::g_editor, "dropped the unsaved work of earlier visits");
  return removed;
}

// Writes the file `name` of drive `drive` ("A".."D") with `size` bytes, as a save writes it:
// whole, and keeping the file it replaces as its earlier version. 0, or the error code.
EMSCRIPTEN_KEEPALIVE int korvidex_write_drive_file(const char* drive, const char* name, const uint8_t* bytes, int size) {
  try {
    korvidex::PageDrives().WriteFile(std::string(drive) + ":" + name,
                                     std::span<const uint8_t>(bytes, static_cast<size_t>(std::max(size, 0))));
  } catch (const korvidex::DosError& failure) {
    return failure.code;
  }
  return 0;
}

// Puts the earlier version `version` (its name in the file's VERSIONS folder) of the file
// `name` of drive `drive` back, keeping what the file held until then as its newest
// version. 0, or the error code (53 for a version that is not there).
EMSCRIPTEN_KEEPALIVE int korvidex_restore_version(const char* drive, const char* name, const char* version) {
  const std::string dos_name = std::string(drive) + ":" + name;
  try {
    const korvidex::DosPath split = korvidex::SplitDrive(dos_name);
    if (!korvidex::IsValidDosName(split.name) || korvidex::VersionTimeOf(version) == 0) return korvidex::dos_code::kBadFileName;
    const std::filesystem::path path =
        korvidex::FileVersionsFolder(korvidex::VersionsFolder(korvidex::kDataFolder), split.drive,
                                     korvidex::CanonicalDosName(split.name)) / version;
    return korvidex::RestoreFileVersion(korvidex::PageDrives(), dos_name, path);
  } catch (const korvidex::DosError& failure) {
    return failure.code;
  }
}

// The page's keyboard-without-keypad control.
EMSCRIPTEN_KEEPALIVE void korvidex_set_arrows_as_keypad(int on) {
  if (korvidex::g_web_host != nullptr) korvidex::g_web_host->SetArrowsAsKeypad(on != 0);
}

// Writes the page picture of the print job `stream_path` to `picture_path` as PNG, with the
// page renderer and palette of `korvidex render-print`. Returns 0, or 2 when the job cannot
// be read or the picture cannot be written. (The command itself is built with the PDF
// writer, which the page leaves out.)
EMSCRIPTEN_KEEPALIVE int korvidex_render_print(const char* stream_path, const char* picture_path) {
  std::vector<uint8_t> stream;
  std::FILE* file = std::fopen(stream_path, "rb");
  if (file == nullptr) return 2;
  uint8_t buffer[4096];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) stream.insert(stream.end(), buffer, buffer + count);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return 2;
  korvidex::PageReport report;
  const korvidex::PageGreyPicture picture = korvidex::RenderPageGrey(korvidex::ReadPrinterStream(stream, report));
  // The colours of render-print's palette PNG, one for each grey level of ink.
  std::array<korvidex::Rgb, 256> colours{};
  for (size_t grey = 0; grey < colours.size(); ++grey) {
    const std::array<uint8_t, 3> colour = korvidex::PageInkColour(static_cast<uint8_t>(grey));
    colours[grey] = korvidex::Rgb{colour[0], colour[1], colour[2]};
  }
  std::string error;
  return korvidex::WriteIndexedPng(picture_path, picture.width_px, picture.height_px, picture.grey, colours, error) ? 0 : 2;
}

}

int main() { return korvidex::Run(); }
