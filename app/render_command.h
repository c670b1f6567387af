#pragma once

namespace korvidex {

// `korvidex render`: a drawing file as PDF, SVG or PNG, every drawing file of a folder at
// once (and all of them in one PDF), a character file's sheet, a glyph source's palette
// chart. `argv[0]` is "render". Returns the exit status (0 done, 1 bad command line, 2 a
// failure; for a folder 1 when any drawing failed) after printing any error to stderr.
int RunRenderCommand(int argc, char** argv);

}  // namespace korvidex
