#include "print/pdf/render_print.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image_output.h"
#include "platform/printer.h"
#include "print/page_render.h"
#include "print/pdf/printout_pdf.h"

namespace korvidex {

namespace {

constexpr int kBadCommandLine = 1;
constexpr int kFailure = 2;

int Usage() {
  std::fprintf(stderr, "usage: korvidex render-print PRINTER-STREAM OUT.png|OUT.pdf [--paper letter|a4]\n");
  return kBadCommandLine;
}

// `end` must be in lower case, because only the letters of `text` are folded: "OUT.PDF" ends with
// ".pdf", but nothing ends with ".PDF".
bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    char ch = text[text.size() - end.size() + i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != end[i]) return false;
  }
  return true;
}

// Reads the stream whole, but never more than the largest printer stream: a device such as
// /dev/zero or an endless pipe stops there. Returns the exit status of a failure, or 0.
int ReadStream(const std::string& path, std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    std::fprintf(stderr, "render-print: cannot read %s: %s\n", path.c_str(), std::strerror(error));
    // A stream that is not there is a failure as before; one that may not be read is bad input.
    return error == ENOENT ? kFailure : kBadCommandLine;
  }
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    std::fprintf(stderr, "render-print: %s is a folder, not a printer stream\n", path.c_str());
    return kBadCommandLine;
  }
  // The buffer grows as the stream comes (a file's size is known ahead), up to one byte past
  // the largest stream.
  bytes.clear();
  if (S_ISREG(status.st_mode) && status.st_size >= 0) {
    bytes.resize(std::min(static_cast<size_t>(status.st_size) + 1, kMaxPrinterStreamBytes + 1));
  }
  size_t got = 0;
  while (got <= kMaxPrinterStreamBytes) {
    if (got == bytes.size()) bytes.resize(std::min(std::max(bytes.size() * 2, size_t{1} << 20), kMaxPrinterStreamBytes + 1));
    const ssize_t read = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (read == 0) break;
    if (read < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      std::fprintf(stderr, "render-print: cannot read %s: %s\n", path.c_str(), std::strerror(error));
      return error == EISDIR ? kBadCommandLine : kFailure;
    }
    got += static_cast<size_t>(read);
  }
  ::close(fd);
  if (got > kMaxPrinterStreamBytes) {
    bytes = {};
    std::fprintf(stderr, "render-print: %s is longer than %zu MB, more than any printout\n", path.c_str(),
                 kMaxPrinterStreamBytes >> 20);
    return kBadCommandLine;
  }
  bytes.resize(got);
  bytes.shrink_to_fit();
  return 0;
}

// The page picture as a palette PNG: one byte of ink a pixel, so the file is a third of RGB's.
bool WritePageGreyPng(const PageGreyPicture& picture, const std::string& path, std::string& error) {
  // Entry g holds the colour of grey level g, so the picture's bytes serve as palette indexes
  // unchanged.
  std::array<Rgb, 256> colours{};
  for (size_t grey = 0; grey < colours.size(); ++grey) {
    const std::array<uint8_t, 3> colour = PageInkColour(static_cast<uint8_t>(grey));
    colours[grey] = Rgb{colour[0], colour[1], colour[2]};
  }
  return WriteIndexedPng(path, picture.width_px, picture.height_px, picture.grey, colours, error);
}

}  // namespace

int RunRenderPrintCommand(int argc, char** argv) {
  std::vector<std::string> paths;
  Paper paper = Paper::Letter;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--paper" || arg.starts_with("--paper=")) {
      std::string_view name;
      if (arg == "--paper") {
        if (i + 1 >= argc) return Usage();
        name = argv[++i];
      } else {
        name = arg.substr(8);
      }
      const std::optional<Paper> chosen = PaperFromName(name);
      if (!chosen) return Usage();
      paper = *chosen;
    } else {
      paths.emplace_back(arg);
    }
  }
  if (paths.size() != 2) return Usage();
  const std::string& stream_path = paths[0];
  const std::string& output_path = paths[1];

  std::vector<uint8_t> stream;
  if (const int status = ReadStream(stream_path, stream); status != 0) return status;

  // What the reader met is told once the output is made. The PDF is made a band at a time
  // and never holds the whole page.
  PageReport report;
  std::string error;
  const bool written = EndsWithIgnoringCase(output_path, ".pdf")
                           ? WritePrintoutPdfFile(stream, paper, output_path, error, &report)
                           : WritePageGreyPng(RenderPageGrey(ReadPrinterStream(stream, report)), output_path, error);
  if (report.unknown_bytes > 0) {
    std::fprintf(stderr, "render-print: warning: skipped %ld unknown control byte%s\n", report.unknown_bytes,
                 report.unknown_bytes == 1 ? "" : "s");
  }
  if (report.dropped_dots > 0) {
    std::fprintf(stderr, "render-print: warning: %ld dot%s beyond the paper left out\n", report.dropped_dots,
                 report.dropped_dots == 1 ? "" : "s");
  }
  if (report.truncated) std::fprintf(stderr, "render-print: warning: the stream ends inside a control sequence\n");
  if (!written) {
    std::fprintf(stderr, "render-print: cannot write %s: %s\n", output_path.c_str(), error.c_str());
    return kFailure;
  }
  return 0;
}

}  // namespace korvidex
