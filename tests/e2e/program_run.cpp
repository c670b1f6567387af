/*
 * Runs the whole program for the end-to-end tests, either inside the test process or as the built
 * binary, and supplies the files and pictures they compare. ProgramRun joins a host, a machine and
 * an editor on a data folder, feeds in a key script and leaves all three readable afterwards,
 * while its host records messages and can hold keys back. The binary helpers start a separate
 * process and hand back its exit status or error text. For pictures, a test builds the expected
 * pixels from glyph sets, takes the actual ones from a PGM file or a live screen, and lets
 * SameAttributes compare them.
 */
#include "program_run.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/data_folder.h"
#include "platform/versions.h"
#include "program/driver.h"
#include "assets/shipped_disk.h"
#include "core/memory_image.h"
#include "x_session.h"

namespace korvidex::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Adds one entry per pause, whatever the row shows at that moment, so a test that compares the
// whole list also checks how often the program paused. The text is read before the base class
// paces, and nothing is recorded until Wire has set `screen`.
void MessageWatchingHost::Pace(double seconds) {
  if (screen != nullptr) messages.push_back(TextAt(*screen, 23, 10, 21));
  HeadlessHost::Pace(seconds);
}

// `keys` counts from the first key the host handed over, not from this call. With 11, eleven keys
// pass and the twelfth waits until `release` returns true.
void MessageWatchingHost::HoldKeysAfter(int keys, std::function<bool()> release) {
  hold_after_ = keys;
  release_ = std::move(release);
}

void MessageWatchingHost::PumpInput(Keyboard& keyboard) {
  // The equality closes the gate at one count only: once the next key has gone out, `release_` is
  // not asked again. Until then it may be asked many times, even after it has said yes.
  if (keys_handed_ == hold_after_ && release_ && !release_()) return;
  const bool had_key = keyboard.HasKey();
  HeadlessHost::PumpInput(keyboard);
  // Counts a change from no key to a key, so a call that finds an unread key still waiting does
  // not count it twice.
  if (!had_key && keyboard.HasKey()) ++keys_handed_;
}

// The folder is built inside the optional and lives as long as this object. The path must be set
// before Wire, which reads it through data().
ProgramRun::ProgramRun() : own_data_(std::in_place) {
  data_path_ = own_data_->path();
  Wire();
}

// The folder belongs to the caller and must outlive this run; a second run can thus start on what
// an earlier one left.
ProgramRun::ProgramRun(const fs::path& data) : data_path_(data) { Wire(); }

// The order follows the references: the machine takes the host, the editor takes the machine, and
// the host's screen pointer leads into the machine.
void ProgramRun::Wire() {
  machine_ = std::make_unique<Machine>(host_);
  editor_ = std::make_unique<Editor>(*machine_);
  host_.screen = &machine_->screen;
  // As the command line does it: drives A to D in the data folder, drive A given the
  // shipped files, every printer port spooled into the data folder.
  const SetupResult prepared = PrepareDataFolder(data(), DriveFolder(data(), 'A'), ShippedFiles());
  if (!prepared.ok()) ADD_FAILURE() << prepared.reason();
  for (char letter = 'A'; letter <= 'D'; ++letter) machine_->drives.Map(letter, DriveFolder(data(), letter));
  machine_->drives.KeepVersionsIn(VersionsFolder(data()));
  machine_->printer.SetDefaultSpoolFolder(SpoolFolder(data()).string());
}

void ProgramRun::Run(std::string_view script) {
  host_.AddScript(script);
  RunProgram(*editor_);
}

// The prompt line must match in full, drawing name and key list, so any other prompt text gives
// false.
bool ProgramRun::InEditor() const {
  return machine_->screen.Mode() == ScreenMode::Graphics320 &&
         editor_->prompt_line == editor_->document.Name(editor_->active_drawing) +
                                     " 2dr 3ld 4lf 5dn 6up 7rt 8pt 9sv 10ex";
}

void WriteFullDrawingFile(const fs::path& path) {
  // A memory image of the cells, column after column, each a little-endian word.
  const size_t cells = static_cast<size_t>(kDrawingRows) * kDrawingColumns;
  // The header ends with the byte count, low byte first: two bytes per cell, a total that has to
  // fit in 16 bits.
  std::vector<uint8_t> bytes = {253, 0x00, 0x10, 0x00, 0x00, static_cast<uint8_t>((cells * 2) & 0xFF),
                                static_cast<uint8_t>((cells * 2) >> 8)};
  for (size_t cell = 0; cell < cells; ++cell) {
    // Codes run from 128 to 3127, so no cell is blank: cell 0 gets 128, cell 1 gets 165, and cell
    // 100 gets 128 + 3700 % 3000 = 828. As 37 and 3000 share no factor, a code returns only after
    // 3000 cells.
    const auto code = static_cast<uint16_t>(128 + (cell * 37) % 3000);
    bytes.push_back(static_cast<uint8_t>(code & 0xFF));
    bytes.push_back(static_cast<uint8_t>(code >> 8));
  }
  WriteFileBytes(path, bytes);
}

// A missing or unreadable set is recorded as a test failure, yet the caller still gets a set and
// carries on.
GlyphSetStorage ShippedGlyphSet(const char* name) {
  GlyphSetStorage set{};
  const ShippedFile* file = FindShippedFile(name);
  if (file == nullptr) {
    ADD_FAILURE() << "no shipped file " << name;
    return set;
  }
  if (ParseMemoryImage(file->bytes, set) != MemoryImageResult::Done) ADD_FAILURE() << name << " is no memory image";
  return set;
}

std::optional<int> RunHeadlessBinary(std::string_view script, const fs::path& data_dir, const fs::path& screenshot) {
  // The key file lies beside the screenshot and shares its stem, first.pgm giving first.keys, so
  // runs with different stems keep separate scripts.
  const fs::path keys = screenshot.parent_path() / (screenshot.stem().string() + ".keys");
  std::ofstream(keys, std::ios::binary) << script;
  const char* path = std::getenv("PATH");
  Child program;
  if (!program.Start({KORVIDEX_BINARY_DIR "/korvidex", "--headless", "--keys", keys.string(), "--data",
                      data_dir.string(), "--screenshot", screenshot.string()},
                     {std::string("PATH=") + (path ? path : "/usr/bin:/bin")})) {
    // An empty result means the program could not be started, which is why callers compare with
    // std::optional<int>(0).
    return std::nullopt;
  }
  return program.Wait(30s);
}

// Going through a shell lets a prefix such as "ulimit -f 40;" take effect on the program.
// Arguments are wrapped in single quotes, so they must not contain one. Each run truncates
// stderr.txt, and the text returned is from that run alone.
std::string RunBinaryWithStderr(const std::vector<std::string>& args, const fs::path& folder, int& status,
                                std::string_view shell_prefix) {
  const fs::path errors = folder / "stderr.txt";
  std::string command = std::string(shell_prefix) + " '" KORVIDEX_BINARY_DIR "/korvidex'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " 2>'" + errors.string() + "'";
  const int result = std::system(command.c_str());
  // -1 lies outside the range 0 to 255 of exit statuses, so it cannot be mistaken for one.
  status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return ReadFileText(errors);
}

std::optional<AttributeImage> ReadPgm(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  // The size is bounded before the buffer is allocated, so a damaged header cannot ask for a huge
  // one.
  if (!in || magic != "P5" || width <= 0 || height <= 0 || width > 640 || height > 200) return std::nullopt;
  // Takes the single whitespace character after maxval, which >> leaves unread; otherwise all
  // pixels would be shifted by one byte.
  in.get();
  AttributeImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height))};
  in.read(reinterpret_cast<char*>(image.values.data()), static_cast<std::streamsize>(image.values.size()));
  if (!in) return std::nullopt;
  return image;
}

AttributeImage ScreenAttributes(const Screen& screen) {
  AttributeImage image{screen.Width(), kScreenHeight,
                       std::vector<uint8_t>(static_cast<size_t>(screen.Width() * kScreenHeight))};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < screen.Width(); ++x) image.At(x, y) = static_cast<uint8_t>(screen.Pixel(x, y));
  }
  return image;
}

ExpectedEditorScreen::ExpectedEditorScreen(const GlyphSetStorage& main_set, const GlyphSetStorage& user_set)
    : main_(main_set), user_(user_set), image_{320, 200, std::vector<uint8_t>(320 * 200)} {}

// A set is stored row by row: the first row of all its glyphs, then the second, and so on. Where
// blanks are allowed, codes 0 and 32 give zero pixels whatever the set holds for them.
void ExpectedEditorScreen::Put(int code, bool blank_allowed, int x, int y) {
  const bool blank = blank_allowed && (code == 0 || code == 32);
  for (int row = 0; row < kGlyphRows; ++row) {
    uint16_t word = 0;
    if (!blank) {
      word = code < kFirstUserCode ? main_[static_cast<size_t>(row * kGlyphsPerSet + code)]
                                   : user_[static_cast<size_t>(row * kGlyphsPerSet + code - kFirstUserCode)];
    }
    // The low byte holds the four left pixels, the high byte the four right ones; the
    // leftmost pixel of each is in its top bits.
    for (int i = 0; i < 8; ++i) {
      // Pixels 0 to 3 use shifts 6, 4, 2, 0 and pixels 4 to 7 use 14, 12, 10, 8.
      const int shift = i < 4 ? 6 - 2 * i : 14 - 2 * (i - 4);
      image_.At(x + i, y + row) = static_cast<uint8_t>((word >> shift) & 3);
    }
  }
}

void ExpectedEditorScreen::Cell(int code, int column, int row) { Put(code, true, 8 * column, 8 * row); }

// Code 0 borrows glyph 32, and with blanks not allowed its pixels come from the set. Entries are 9
// pixels apart: rows 0, 1 and 2 start at y 1, 10 and 19.
void ExpectedEditorScreen::PaletteEntry(int code, int palette_row) {
  Put(code == 0 ? 32 : code, false, 311, 9 * palette_row + 1);
}

void ExpectedEditorScreen::Text(std::string_view text, int column, int row) {
  // The cast keeps characters above 127 from turning into negative codes. Text does not wrap at
  // the right edge.
  for (const char ch : text) Cell(static_cast<unsigned char>(ch), column++, row);
}

::testing::AssertionResult SameAttributes(const AttributeImage& expected, const AttributeImage& actual) {
  // Sizes come first because the loops read both images at the same coordinates.
  if (expected.width != actual.width || expected.height != actual.height) {
    return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                         << expected.width << "x" << expected.height;
  }
  int differing = 0;
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      if (expected.At(x, y) == actual.At(x, y)) continue;
      // The first five differences are described and the rest only counted, which keeps the
      // failure text short.
      if (differing++ < 5) {
        result << "pixel (" << x << ", " << y << ") in cell (" << x / 8 << ", " << y / 8 << ") is "
               << int{actual.At(x, y)} << ", expected " << int{expected.At(x, y)} << "; ";
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return result << differing << " pixels differ";
}

}  // namespace korvidex::e2e
