#pragma once

namespace korvidex {

// `korvidex render-print PRINTER-STREAM OUT.png|OUT.pdf [--paper letter|a4]`. `argv[0]` is
// "render-print". Returns the exit status (0 done, 1 bad command line or input that is no
// printer stream, 2 failure).
int RunRenderPrintCommand(int argc, char** argv);

}  // namespace korvidex
