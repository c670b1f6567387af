// The web edition's program: the editor on a WebHost, its drives in the page's data folder
// (/data, an IndexedDB-backed folder the page mounts and loads before this starts).

#include <emscripten.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/data_folder.h"
#include "app/recovery_session.h"
#include "assets/shipped_disk.h"
#include "core/dos_error.h"
#include "editor/editor.h"
#include "platform/drives.h"
#include "platform/image_output.h"
#include "platform/machine.h"
#include "platform/versions.h"
#include "print/page_render.h"
#include "web/web_host.h"

namespace korvidex {
namespace {

constexpr const char* kDataFolder = "/data";

WebHost* g_web_host = nullptr;

EM_JS(void, ShowProgramEnd, (const char* text), { Module.korvidexPage.programEnded(UTF8ToString(text)); });

EM_JS(int, PageAsksToRecover, (), { return new URLSearchParams(location.search).has("recover") ? 1 : 0; });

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
    // drives; the page address ending in "?recover" restores the newest copy.
    RecoverySession session(data_dir, PageAsksToRecover() ? RecoverySession::Restore::Newest : RecoverySession::Restore::No);
    session.Announce(*machine);
    RunWithRecovery(*editor, session);
  } catch (const DosError& failure) {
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
