#pragma once

// The whole program driven by a key script without a window, two ways:
//
//   ProgramRun run;                       // a fresh data folder, drive A with the shipped files
//   run.Run("Enter Enter Enter Enter Enter \"abc\"");
//   run.editor().document.Drawings(), run.DriveFile("KRV-PRN.CDE"), run.host().messages ...
//
//   HeadlessBinaryRun binary = RunHeadlessBinary(script, data_dir, "out.pgm");
//   binary.status, ReadPgm("out.pgm")
//
// ProgramRun calls RunProgram in this process on a headless host wired as the command line
// wires it, so a test can look at the editor's state; the binary run is the command line
// itself, as a user or the window test's reference runs it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/glyph_sets.h"
#include "editor/editor.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "support/test_support.h"

namespace korvidex::e2e {

// A headless host that reads the message box line whenever the program pauses, which is the
// moment an error text is on screen.
class MessageWatchingHost : public HeadlessHost {
 public:
  void Pace(double seconds) override;
  // Holds the keys of the script after the first `keys` until `release` says they may come
  // (keys handed over in real time, in the middle of a command that never waits).
  void HoldKeysAfter(int keys, std::function<bool()> release);
  void PumpInput(Keyboard& keyboard) override;
  const Screen* screen = nullptr;
  std::vector<std::string> messages;

 private:
  int keys_handed_ = 0;
  int hold_after_ = -1;
  std::function<bool()> release_;
};

class ProgramRun {
 public:
  // A fresh data folder of its own, removed afterwards.
  ProgramRun();
  // The program started again on a data folder that an earlier run left behind.
  explicit ProgramRun(const std::filesystem::path& data);
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  const std::filesystem::path& data() const { return data_path_; }
  std::filesystem::path DriveA() const { return data_path_ / "A"; }
  std::string DriveFile(std::string_view name) const { return ReadFileText(DriveA() / name); }
  void RemoveDriveFile(std::string_view name) const { std::filesystem::remove(DriveA() / name); }

  // Runs the program from start-up until the script is used up or the program ends.
  void Run(std::string_view script);

  Editor& editor() { return *editor_; }
  Machine& machine() { return *machine_; }
  const Screen& screen() const { return machine_->screen; }
  MessageWatchingHost& host() { return host_; }
  // Whether the run stands in the editor: the 320 x 200 screen with the prompt line.
  bool InEditor() const;

 private:
  void Wire();

  std::optional<TempFolder> own_data_;
  std::filesystem::path data_path_;
  MessageWatchingHost host_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<Editor> editor_;
};

// Writes a drawing file whose every cell holds a graphic glyph: the longest printout, and
// the longest PDF of one.
void WriteFullDrawingFile(const std::filesystem::path& path);

// The glyph set stored in a character file of the shipped disk.
GlyphSetStorage ShippedGlyphSet(const char* name);

// Runs `korvidex --headless` on `script` (written beside the screenshot) with `data_dir` as
// its data folder, writing the final screen to `screenshot` (.png or .pgm). Gives the exit
// status, or nothing when it could not be run or did not end in time.
std::optional<int> RunHeadlessBinary(std::string_view script, const std::filesystem::path& data_dir,
                                     const std::filesystem::path& screenshot);

// Runs `korvidex` with `args` through the shell, `shell_prefix` before it (e.g. "ulimit -f 40;"),
// standard error kept in `folder`. Gives standard error and sets `status` (-1 when killed).
std::string RunBinaryWithStderr(const std::vector<std::string>& args, const std::filesystem::path& folder, int& status,
                                std::string_view shell_prefix = {});

// An attribute picture (binary PGM as --screenshot writes it).
struct AttributeImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> values;
  uint8_t At(int x, int y) const { return values[static_cast<size_t>(y * width + x)]; }
  uint8_t& At(int x, int y) { return values[static_cast<size_t>(y * width + x)]; }
};
std::optional<AttributeImage> ReadPgm(const std::filesystem::path& path);
AttributeImage ScreenAttributes(const Screen& screen);

// What the editor screen must show, built cell by cell from glyph codes and the glyphs of a
// main and a user set: 8 x 8 glyph pictures two bits a pixel, codes 0 and 32 blank.
class ExpectedEditorScreen {
 public:
  ExpectedEditorScreen(const GlyphSetStorage& main_set, const GlyphSetStorage& user_set);
  void Cell(int code, int column, int row);         // a cell of the 40 x 25 grid
  void PaletteEntry(int code, int palette_row);     // always the main set, 0 as 32, never blank
  void Text(std::string_view text, int column, int row);  // main-set glyphs of the characters
  const AttributeImage& image() const { return image_; }

 private:
  void Put(int code, bool blank_allowed, int x, int y);
  const GlyphSetStorage& main_;
  const GlyphSetStorage& user_;
  AttributeImage image_;
};

// Exact comparison of two attribute pictures, naming the first differing pixel's cell.
::testing::AssertionResult SameAttributes(const AttributeImage& expected, const AttributeImage& actual);

}  // namespace korvidex::e2e
