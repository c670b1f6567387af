#pragma once

namespace korvidex {

// `korvidex render DRAWING-FILE OUT.png [--chars FILE] [--user-chars FILE] [--small]` and
// `korvidex render --sheet CHARACTER-FILE OUT.png`. `argv[0]` is "render". Returns the exit
// status (0 done, 1 bad command line, 2 failure) after printing any error to stderr.
int RunRenderCommand(int argc, char** argv);

}  // namespace korvidex
