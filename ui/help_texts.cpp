/*
 * Holds the text of three help pages as constant tables and hands each out as a span. The page
 * code in ui/help.cpp draws the frame first and then prints each entry at its row and column plus
 * one, so positions here count from 0. Rows 1 to 23 and columns 1 to 78 are the inside of the
 * frame; an entry at row 0 or reaching column 79 would overwrite it. Entries are placed only by
 * their numbers, so the right-hand half of a page can be listed after the left-hand half.
 */
#include "ui/help_texts.h"

#include <array>

namespace korvidex {

namespace {

// "\x18" is the up arrow and "\xA9" the corner sign of the screen font.
constexpr std::array kCharacterModeLines{
    HelpLine{1, 17, "USE OF KEYBOARD IN CHARACTER GRAPHICS MODE"},
    HelpLine{2, 9, "Alpha Numeric Keys - active             Numlock & Caplock - off"},
    HelpLine{3, 2, "F1 display help screen"},
    HelpLine{4, 2, "F2 show directory"},
    HelpLine{5, 2, "F3 load drawing"},
    HelpLine{6, 2, "F4 shift drawing left"},
    HelpLine{7, 2, "F5 shift drawing down"},
    HelpLine{8, 2, "F6 shift drawing up"},
    HelpLine{9, 2, "F7 shift drawing right"},
    HelpLine{10, 2, "F8 print drawing"},
    HelpLine{11, 2, "F9 save current drawing"},
    HelpLine{12, 2, "F10 exit program"},
    HelpLine{13, 2, "PG UP move graphic select cursor up"},
    HelpLine{14, 2, "PG DN move graphic select cursor down"},
    HelpLine{15, 2, "KYPD\x18 or NUMKYPD\x18 move writing cursor"},
    HelpLine{16, 2, "RSHIFT+NUMKYPD\x18 autorepeat character"},
    HelpLine{17, 2, "ENTER display selected character"},
    HelpLine{18, 2, "ENTER also control I/O operations"},
    HelpLine{19, 2, "TAB toggle graphic character columns"},
    HelpLine{20, 2, "SPACE BAR erase displayed character"},
    HelpLine{21, 2, "BACK SPACE erase a requested input"},
    HelpLine{22, 2, "ESCAPE abort I/O request"},
    HelpLine{23, 2, "ALT-F9 save screen image in PCX format"},
    HelpLine{3, 41, "DELETE erase selected area"},
    HelpLine{4, 41, "HOME move cursor to far left"},
    HelpLine{5, 41, "END move cursor to far right"},
    HelpLine{6, 41, "ALT-W dedicated to a line segment"},
    HelpLine{7, 41, "ALT-E dedicated to a line corner"},
    HelpLine{8, 41, "ATL-T dedicated to a line tee"},
    HelpLine{9, 41, "ALT-X dedicated to a line crossing"},
    HelpLine{10, 41, "ATL-G dedicated to ground connection"},
    HelpLine{11, 41, "ALT-C copy screen character to buffer"},
    HelpLine{12, 41, "ALT-P paste copied character to screen"},
    HelpLine{13, 41, "ALT-1 to 8 display drawings 1 to 8"},
    HelpLine{14, 41, "CTRL-C copy selected area to buffer"},
    HelpLine{15, 41, "CTRL-P paste copied area to screen"},
    HelpLine{16, 41, "CTRL-S erase area copied to buffer"},
    HelpLine{17, 41, "CTRL-M mark \xA9 corner of selected area"},
    HelpLine{18, 41, "CTRL-B enter bitmap mode"},
    HelpLine{19, 41, "CTRL-X transfer pads between drawings"},
    HelpLine{20, 41, "CTRL-E erase character definition"},
    HelpLine{21, 41, "CTRL-Z toggle drawing preview"},
    HelpLine{22, 41, "LSHIFT select capitals"},
};

// The right-hand column starts at 39 here, not 41. Its longest line, "SPACE BAR delete pixel in
// draw submodes", has 39 characters and ends at 77; from 41 it would end at 79, on the frame.
// Left-hand lines must stop before 39: the longest, for CTRL-O, has 36 characters from 2 and ends
// at 37.
constexpr std::array kBitmapDrawLines{
    HelpLine{1, 19, "USE OF KEYBOARD IN BIT MAPPED DRAW MODE"},
    HelpLine{2, 19, "Alpha Numeric and function keys inactive"},
    HelpLine{4, 2, "CTRL-E enter bitmap edit submode"},
    HelpLine{5, 2, "CTRL-C enter circle or arc submode"},
    HelpLine{6, 2, "CTRL-S draw circle slowly"},
    HelpLine{7, 2, "CTRL-R enter rectangle submode"},
    HelpLine{8, 2, "CTRL-L enter line submode"},
    HelpLine{9, 2, "CTRL-M mark current pixel position"},
    HelpLine{10, 2, "CTRL-D draw specified object"},
    HelpLine{11, 2, "CTRL-O (OOPS!) restore bitmap screen"},
    HelpLine{12, 2, "KYPD\x18 move cursor about screen"},
    HelpLine{4, 39, "RSHIFT+NUMKYPD\x18 draw line"},
    HelpLine{5, 39, "ENTER draw pixel in draw submodes"},
    HelpLine{6, 39, "SPACE BAR delete pixel in draw submodes"},
    HelpLine{7, 39, "CTRL-F solid fill selected area"},
    HelpLine{8, 39, "f- fine shade selected area"},
    HelpLine{9, 39, "F- coarse shade selected area"},
    HelpLine{10, 39, "ALT-F shade with down sloping lines"},
    HelpLine{11, 39, "RSHIFT-F shade with up sloping lines"},
    HelpLine{12, 39, "ESCAPE return to prior mode"},
};

// The longest left-hand lines have 38 characters, counting "\x18" as one, and end at 39, so a
// single blank remains before the right-hand column at 41. The space after "\x18" matters to the
// compiler too: a hex escape takes in every hex digit that follows, so "\x18change" would swallow
// the c.
constexpr std::array kBitmapEditLines{
    HelpLine{1, 19, "USE OF KEYBOARD IN BITMAP EDIT MODE"},
    HelpLine{2, 19, "Alpha Numeric and function keys inactive"},
    HelpLine{4, 2, "KYPD\x18 or NUMKYPD\x18 step select box"},
    HelpLine{5, 2, "RSHIFT+NUMKYPD\x18 move select box"},
    HelpLine{6, 2, "RSHIFT+KYPD\x18 change size of select box"},
    HelpLine{7, 2, "HOME/PGDN change size of select box"},
    HelpLine{8, 2, "KYPD\x18 or NUMKYPD\x18 step selected object"},
    HelpLine{9, 2, "RSHIFT+NUMKYPD\x18 move selected object"},
    HelpLine{10, 2, "DELETE erase selected object"},
    HelpLine{4, 41, "CTRL-T turn selected square object"},
    HelpLine{5, 41, "CTRL-I install selected object"},
    HelpLine{6, 41, "CTRL-Z enlarge object 2x for copying"},
    HelpLine{7, 41, "CTRL-X magnify object 2x for edit"},
    HelpLine{8, 41, "CTRL-C copy selected object"},
    HelpLine{9, 41, "CTRL-S enable shifting of object"},
    HelpLine{10, 41, "ESCAPE return to bitmap draw mode"},
};

}  // namespace

// The array's size is deduced from its entries, so a line can be added without changing a count.
// The span stays valid for the whole run, as the tables have static storage.
std::span<const HelpLine> CharacterModeHelpLines() { return kCharacterModeLines; }
std::span<const HelpLine> BitmapDrawHelpLines() { return kBitmapDrawLines; }
std::span<const HelpLine> BitmapEditHelpLines() { return kBitmapEditLines; }

}  // namespace korvidex
