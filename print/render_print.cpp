/*
 * Turns a saved printer byte stream into a PNG picture of the printed page. The command loads the
 * whole input into memory, has ReadPrinterStream turn it into a page and a report, renders that
 * page to grey values and writes them with a 256-entry colour table. Findings in the report are
 * only printed as warnings and leave the exit status alone; an unreadable input or an unwritable
 * picture ends the run with the failure status.
 */
#include "print/render_print.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image_output.h"
#include "print/page_render.h"

namespace korvidex {

namespace {

constexpr int kBadCommandLine = 1;
constexpr int kFailure = 2;

bool ReadHostFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return false;
  // A printout is megabytes: read it in one go rather than a character at a time.
  const std::streamoff size = file.tellg();
  // tellg gives -1 when the position cannot be had; cast to size_t, that would ask for an enormous
  // buffer.
  if (size < 0) return false;
  bytes.resize(static_cast<size_t>(size));
  file.seekg(0);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // gcount is what really arrived, so a file that shrank after it was measured leaves no zero
  // bytes at the tail.
  bytes.resize(static_cast<size_t>(file.gcount()));
  return !file.bad();
}

}  // namespace

int RunRenderPrintCommand(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: korvidex render-print PRINTER-STREAM OUT.png\n");
    return kBadCommandLine;
  }
  const std::string stream_path = argv[1];
  const std::string picture_path = argv[2];

  std::vector<uint8_t> stream;
  if (!ReadHostFile(stream_path, stream)) {
    std::fprintf(stderr, "render-print: cannot read %s\n", stream_path.c_str());
    return kFailure;
  }

  PageReport report;
  const PrintedPage page = ReadPrinterStream(stream, report);
  if (report.unknown_bytes > 0) {
    std::fprintf(stderr, "render-print: warning: skipped %ld unknown control byte%s\n", report.unknown_bytes,
                 report.unknown_bytes == 1 ? "" : "s");
  }
  if (report.dropped_dots > 0) {
    std::fprintf(stderr, "render-print: warning: %ld dot%s beyond the paper left out\n", report.dropped_dots,
                 report.dropped_dots == 1 ? "" : "s");
  }
  if (report.truncated) std::fprintf(stderr, "render-print: warning: the stream ends inside a control sequence\n");

  const PageGreyPicture picture = RenderPageGrey(page);
  std::array<Rgb, 256> colours{};
  // The counter is wider than a byte: a uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (size_t grey = 0; grey < colours.size(); ++grey) {
    const std::array<uint8_t, 3> colour = PageInkColour(static_cast<uint8_t>(grey));
    colours[grey] = Rgb{colour[0], colour[1], colour[2]};
  }
  std::string error;
  if (!WriteIndexedPng(picture_path, picture.width_px, picture.height_px, picture.grey, colours, error)) {
    std::fprintf(stderr, "render-print: cannot write %s: %s\n", picture_path.c_str(), error.c_str());
    return kFailure;
  }
  return 0;
}

}  // namespace korvidex
