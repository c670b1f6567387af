// iconc: the build step that draws the program's icon from its own glyphs.
//
//   iconc DRAWING-FILE SIZE OUT.png
#include "tools/render.h"

int main(int argc, char** argv) { return korvidex::RunIconCommand(argc, argv); }
