/*
 * Turns the arguments after "render" into a request, then converts either one drawing or every
 * drawing of a folder, depending on whether the first path is a directory. Both ways take the same
 * steps for a drawing: load its cells, choose and load the glyph sets that suit it, draw a picture
 * with the look of the output format, write it out. A single drawing ends the run at its first
 * error, while a folder reports the drawing, skips it and goes on. The loaded cells must come
 * first, since the choice of sets looks at them.
 */
#include "app/render_command.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/export_files.h"
#include "core/ascii.h"
#include "core/dos_error.h"
#include "platform/drives.h"
#include "tools/drawing_glyphs.h"
#include "tools/render.h"

namespace korvidex {

namespace {

constexpr int kDone = 0;
constexpr int kBadCommandLine = 1;
// For a folder this status means the output folder or the combined PDF could not be made; a
// drawing that fails on its own gives kSomeFailed.
constexpr int kFailure = 2;
// A folder's exit status when any of its drawings could not be converted.
constexpr int kSomeFailed = 1;

namespace fs = std::filesystem;

// What the command line asked for, before it is known whether the first path is a file or a
// folder. `paths` keeps the order typed: input first, then output.
struct RenderRequest {
  std::vector<std::string> paths;
  SetRequest sets;
  ExportLook look;
  bool small = false;
  std::optional<ExportFormat> format;  // a folder's
  std::string one_pdf;                 // a folder's drawings as one PDF
};

// Gives the exit status as well, so that a caller can refuse with `return Usage()`.
int Usage() {
  std::fputs(
      "usage: korvidex render DRAWING-FILE OUT.pdf|OUT.svg|OUT.png [options]\n"
      "       korvidex render FOLDER OUTDIR --format pdf|svg|png [--one-pdf FILE.pdf] [options]\n"
      "       korvidex render FOLDER --one-pdf FILE.pdf [options]\n"
      "       korvidex render --sheet CHARACTER-FILE OUT.png\n"
      "       korvidex render --chart GLYPH-SOURCE OUT.png OUT.md\n"
      "options: --set e|g, --chars FILE, --user-chars FILE, --small, --crop or --whole,\n"
      "         --colours print|screen, --square, --paper letter|a4\n",
      stderr);
  return kBadCommandLine;
}

// The value of "--name VALUE" or "--name=VALUE"; nothing when it is missing.
std::optional<std::string> Value(const std::vector<std::string>& args, size_t& i, std::string_view option) {
  const std::string& arg = args[i];
  // The "=" form may yield an empty string, as with "--chars=", so callers check for that
  // themselves. `option` must be the name that matched, because its length says where the "="
  // stands.
  if (arg.size() > option.size() && arg[option.size()] == '=') return arg.substr(option.size() + 1);
  if (i + 1 >= args.size()) return std::nullopt;
  // Moves the caller's index on to the value, so that the parsing loop does not take it for a
  // path. The next argument is taken whatever it looks like, even when it starts with "--".
  return args[++i];
}

// The character after the name must be "=", so a longer option that merely begins the same, such
// as "--settle" for "--set", does not match.
bool Is(std::string_view arg, std::string_view option) {
  return arg == option || (arg.starts_with(option) && arg.size() > option.size() && arg[option.size()] == '=');
}

// Gives nothing on the first bad option, and the caller answers that with the usage text. Options
// and paths may be mixed in any order, and when an option is repeated the last one counts. How
// many paths there are is judged later, since a file and a folder need different numbers.
std::optional<RenderRequest> ParseRequest(const std::vector<std::string>& args) {
  RenderRequest request;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--small") {
      request.small = true;
    } else if (arg == "--crop" || arg == "--whole") {
      request.look.extent = arg == "--crop" ? PictureExtent::Crop : PictureExtent::Whole;
    } else if (arg == "--square") {
      request.look.shape = PixelShape::Square;
    } else if (Is(arg, "--chars") || Is(arg, "--user-chars")) {
      const bool main = Is(arg, "--chars");
      const auto value = Value(args, i, main ? "--chars" : "--user-chars");
      if (!value || value->empty()) return std::nullopt;
      (main ? request.sets.main_file : request.sets.user_file) = *value;
    } else if (Is(arg, "--set")) {
      const auto value = Value(args, i, "--set");
      // The length is checked before the first character is read, which also refuses an empty
      // value. Either case is accepted and stored as a capital: "g" becomes 'G'.
      if (!value || value->size() != 1 || (AsciiUpper((*value)[0]) != 'E' && AsciiUpper((*value)[0]) != 'G')) return std::nullopt;
      request.sets.letter = AsciiUpper((*value)[0]);
    } else if (Is(arg, "--colours")) {
      const auto value = Value(args, i, "--colours");
      if (!value || (*value != "print" && *value != "screen")) return std::nullopt;
      request.look.colours = *value == "print" ? PictureColours::Print : PictureColours::Screen;
    } else if (Is(arg, "--paper")) {
      const auto value = Value(args, i, "--paper");
      // A missing value and an unknown paper name both end as no paper, so one test refuses the
      // two.
      const std::optional<Paper> paper = value ? PaperFromName(*value) : std::nullopt;
      if (!paper) return std::nullopt;
      request.look.paper = *paper;
    } else if (Is(arg, "--format")) {
      const auto value = Value(args, i, "--format");
      request.format = value ? ExportFormatFromName(*value) : std::nullopt;
      if (!request.format) return std::nullopt;
    } else if (Is(arg, "--one-pdf")) {
      const auto value = Value(args, i, "--one-pdf");
      // A file name without a known picture extension gives no format, which is unequal to Pdf
      // too, and is refused with the rest.
      if (!value || ExportFormatOfFile(*value) != ExportFormat::Pdf) return std::nullopt;
      request.one_pdf = *value;
    } else if (arg.starts_with("--")) {
      // Flags that take no value end here when given one: "--small=1" equals none of the names
      // above.
      return std::nullopt;
    } else {
      request.paths.push_back(arg);
    }
  }
  return request;
}

// A bare file name has an empty parent path, which stands for the current folder and so becomes
// ".".
fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// `source` is filled in before the loading is tried; after a success the callers use it to tell
// the user which set was taken.
bool LoadSetsFor(const LoadedDrawing& drawing, const fs::path& folder, const SetRequest& request, GlyphSets& sets,
                 SetSource& source, std::string& error) {
  source = ChooseSetSource(drawing.cells, folder, request);
  return LoadSets(source, sets, error);
}

int RenderOne(const RenderRequest& request) {
  // The extension of the output file decides the format here, so --format and --one-pdf are
  // refused instead of being ignored.
  if (request.paths.size() != 2 || request.format || !request.one_pdf.empty()) return Usage();
  const fs::path input = request.paths[0];
  const fs::path output = request.paths[1];
  const std::optional<ExportFormat> format = ExportFormatOfFile(output.string());
  if (!format) {
    std::fprintf(stderr, "render: %s: the picture is a .pdf, .svg or .png file\n", output.c_str());
    return kBadCommandLine;
  }
  // A drawing and two glyph sets hold hundreds of kilobytes: kept off the stack.
  const auto drawing = std::make_unique<LoadedDrawing>();
  const auto sets = std::make_unique<GlyphSets>();
  std::string error;
  bool unreadable = false;
  if (!LoadDrawingFile(input, request.small, *drawing, error, &unreadable)) {
    std::fprintf(stderr, "render: %s %s\n", input.c_str(), error.c_str());
    // An input that could not be read counts as a mistake on the command line (1); other loading
    // errors count as failures (2).
    return unreadable ? kBadCommandLine : kFailure;
  }
  SetSource source;
  if (!LoadSetsFor(*drawing, FolderOf(input), request.sets, *sets, source, error)) {
    std::fprintf(stderr, "render: %s\n", error.c_str());
    return kFailure;
  }
  // Which set was chosen is told only when the command line did not name the main one.
  if (!request.sets.NamesMainSet()) std::printf("%s: %s\n", drawing->file_name.c_str(), source.Describe().c_str());
  const DrawingPicture picture = DrawDrawingPicture(drawing->cells, *sets, drawing->column_limit,
                                                    PictureLookFor(*format, request.look, FolderMonitorType(FolderOf(input))));
  const std::string title = DrawingTitle(drawing->file_name, picture.text);
  if (!WriteDrawingFile(picture, *format, request.look, title, output, error)) {
    std::fprintf(stderr, "render: %s: %s\n", output.c_str(), error.c_str());
    return kFailure;
  }
  return kDone;
}

// The progress of a folder on a terminal: one line, written over as the files go by, and
// wiped before each line of the report so that the two never mix.
class Progress {
 public:
  // Whether to show anything is settled once: with standard error sent to a file or a pipe, both
  // Show and Wipe do nothing and no escape codes get into it.
  explicit Progress(size_t total) : total_(total), shown_(::isatty(STDERR_FILENO) == 1) {}
  ~Progress() { Wipe(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // `done` counts the files already finished, so the first of five, with 0 done, reads "converting
  // 1 of 5". The line is left without a newline for the next Show or Wipe to clear.
  void Show(size_t done, const std::string& name) {
    if (!shown_) return;
    std::fprintf(stderr, "\r\033[Kconverting %zu of %zu: %s", done + 1, total_, name.c_str());
    std::fflush(stderr);
  }
  void Wipe() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }

 private:
  size_t total_;
  bool shown_;
};

// The drawing files of the folder (KRV-ART.*), by name.
std::vector<std::string> DrawingFiles(const Drives& drives, std::string& error) {
  std::vector<std::string> names;
  try {
    for (const DirectoryEntry& entry : drives.List('A', "KRV-ART.*")) {
      if (entry.is_directory || entry.name != "KRV-ART") continue;
      names.push_back(entry.extension.empty() ? entry.name : entry.name + "." + entry.extension);
    }
  } catch (const DosError& failure) {
    // Both texts are worded to follow the folder's name in the caller's message. A non-empty
    // `error` is also how the caller tells a failed listing from a folder without drawings.
    error = failure.code == dos_code::kDiskNotReady ? "is no folder" : "cannot be listed (error " + std::to_string(failure.code) + ")";
  }
  return names;
}

int RenderFolder(const RenderRequest& request) {
  // Two paths ask for a picture file per drawing; a single path leaves the combined PDF as the
  // only output.
  const bool to_folder = request.paths.size() == 2;
  if (to_folder && !request.format && request.one_pdf.empty()) {
    std::fprintf(stderr, "render: %s is a folder: --format pdf|svg|png converts every drawing file in it into %s\n",
                 request.paths[0].c_str(), request.paths[1].c_str());
    return kBadCommandLine;
  }
  // What gets past here is FOLDER OUTDIR with --format, with or without --one-pdf, or FOLDER alone
  // with --one-pdf. A --format without an output folder is refused because nothing would use it.
  if (request.paths.size() > 2 || (to_folder && !request.format) || (!to_folder && request.one_pdf.empty()) ||
      (!to_folder && request.format)) {
    return Usage();
  }
  const fs::path folder = request.paths[0];
  Drives drives;
  drives.Map('A', folder);
  std::string error;
  const std::vector<std::string> names = DrawingFiles(drives, error);
  if (!error.empty()) {
    std::fprintf(stderr, "render: %s %s\n", folder.c_str(), error.c_str());
    return kBadCommandLine;
  }
  if (names.empty()) {
    std::fprintf(stderr, "render: %s holds no drawing files (KRV-ART.*)\n", folder.c_str());
    return kSomeFailed;
  }
  fs::path out_folder;
  if (to_folder) {
    out_folder = request.paths[1];
    std::error_code failure;
    fs::create_directories(out_folder, failure);
    // create_directories reports no error for a folder that is already there, so the error code
    // and the kind of the path are tested, not its return value.
    if (failure || !fs::is_directory(out_folder)) {
      std::fprintf(stderr, "render: cannot make the folder %s: %s\n", out_folder.c_str(),
                   failure ? failure.message().c_str() : "a file is in the way");
      return kFailure;
    }
  }
  const std::string monitor_type = FolderMonitorType(folder);
  // One drawing and one pair of sets serve the whole loop, each round loading over the last, so
  // nothing may keep a reference into them past its own round.
  const auto drawing = std::make_unique<LoadedDrawing>();
  const auto sets = std::make_unique<GlyphSets>();
  std::vector<DrawingPdfPage> pages;
  int failed = 0;
  Progress progress(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    progress.Show(i, name);
    // Counts the failure as well as reporting it, but does not leave the round: each use needs its
    // own `continue`.
    const auto report_failure = [&](const std::string& why) {
      progress.Wipe();
      std::fprintf(stderr, "render: %s %s; skipped\n", name.c_str(), why.c_str());
      ++failed;
    };
    fs::path input;
    try {
      input = drives.Resolve(name);
    } catch (const DosError&) {
      report_failure("cannot be found");
      continue;
    }
    if (!LoadDrawingFile(input, request.small, *drawing, error)) {
      report_failure(error);
      continue;
    }
    drawing->file_name = name;
    SetSource source;
    if (!LoadSetsFor(*drawing, folder, request.sets, *sets, source, error)) {
      report_failure("cannot be drawn: " + error);
      continue;
    }
    std::string line = name;
    if (to_folder) {
      const DrawingPicture picture = DrawDrawingPicture(drawing->cells, *sets, drawing->column_limit,
                                                        PictureLookFor(*request.format, request.look, monitor_type));
      // The extension is added to the full name. All these drawings share the base name KRV-ART,
      // so replacing their extensions would make them overwrite one another.
      const fs::path output = out_folder / (name + std::string(ExportExtension(*request.format)));
      if (!WriteDrawingFile(picture, *request.format, request.look, DrawingTitle(name, picture.text), output, error)) {
        report_failure("cannot be written to " + output.string() + ": " + error);
        // This also leaves the drawing out of the combined PDF, whose page is added further down.
        continue;
      }
      line += " -> " + output.string();
    }
    if (!request.one_pdf.empty()) {
      // Drawn anew for the PDF, because the look depends on the format and the picture above may
      // have been made for SVG or PNG.
      const DrawingPicture picture = DrawDrawingPicture(drawing->cells, *sets, drawing->column_limit,
                                                        PictureLookFor(ExportFormat::Pdf, request.look, monitor_type));
      pages.push_back(DrawingPdfPageOf(picture, request.look, DrawingTitle(name, picture.text), name));
    }
    progress.Wipe();
    std::printf("%s, %s\n", line.c_str(), source.Describe().c_str());
    // Sent out at once, so that the line is on the terminal before the next progress line is
    // written to standard error.
    std::fflush(stdout);
  }
  progress.Wipe();
  // When every drawing failed there are no pages, and no PDF is written; the status then comes
  // from `failed`.
  if (!request.one_pdf.empty() && !pages.empty()) {
    std::vector<uint8_t> bytes;
    const std::string title = "KORVIDEX drawings of " + fs::absolute(folder).lexically_normal().filename().string();
    // The file is written only once the whole PDF has been built in memory. A failure here gives
    // 2, even when single drawings have failed before it.
    if (!MakeDrawingPdf(pages, title, bytes, error) || !WriteExportFile(request.one_pdf, bytes, error)) {
      std::fprintf(stderr, "render: %s: %s\n", request.one_pdf.c_str(), error.c_str());
      return kFailure;
    }
    std::printf("%zu drawing%s -> %s\n", pages.size(), pages.size() == 1 ? "" : "s", request.one_pdf.c_str());
  }
  if (failed > 0) std::fprintf(stderr, "render: %d of %zu drawing files failed\n", failed, names.size());
  return failed > 0 ? kSomeFailed : kDone;
}

}  // namespace

int RunRenderCommand(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // --chart and --sheet count only as the first argument; anywhere later the parser refuses them
  // as unknown options.
  if (!args.empty() && args[0] == "--chart") return RunPaletteChartCommand(args);
  if (!args.empty() && args[0] == "--sheet") return RunGlyphSheetCommand(args);
  const std::optional<RenderRequest> request = ParseRequest(args);
  if (!request || request->paths.empty()) return Usage();
  std::error_code ignored;
  // With an error code the test does not throw: a path that is missing or cannot be examined
  // counts as no folder, and RenderOne reports the trouble when it loads it.
  if (fs::is_directory(request->paths[0], ignored)) return RenderFolder(*request);
  return RenderOne(*request);
}

}  // namespace korvidex
