#pragma once

namespace korvidex {

// `korvidex render-print PRINTER-STREAM OUT.png`. `argv[0]` is "render-print". Returns the
// exit status (0 done, 1 bad command line, 2 failure).
int RunRenderPrintCommand(int argc, char** argv);

}  // namespace korvidex
