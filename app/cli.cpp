/*
 * Turns the program's arguments into either a filled-in Options or an error text. ParseCommandLine
 * first looks for a subcommand word, then for help and version, and then walks the arguments with
 * a Reader that ParseOption moves past one option and its values at a time. The parsers share the
 * Options being built and the CommandLine result; a refusal goes through Fail, and its false
 * travels back up to end the walk. Combinations such as --headless with --keys are judged after
 * the walk, so the order of the options does not matter there. The default data folder and the
 * help and version texts stand apart from the parsing.
 */
#include "app/cli.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "core/ascii.h"

namespace korvidex {
namespace {

// Bounds --scale and appears in its error message. UsageText spells the same limit out by hand as
// "1 to 10", so the two must change together.
constexpr int kLargestScale = 10;

// A cursor over the arguments; it borrows them, so they must outlive it. `next` is the first
// argument not yet read. ParseOption and TakeValue both move it, which keeps a value already taken
// from being read again as an option.
struct Reader {
  std::span<const std::string> args;
  size_t next = 0;

  // To be asked before args[next] is read, since a span does not check its index.
  bool Done() const { return next >= args.size(); }
};

// Returns false so that a parser can refuse in a single return statement. Clearing the options
// keeps the rule that a result with an error carries no options.
bool Fail(CommandLine& result, std::string message) {
  result.options.reset();
  result.error = std::move(message);
  return false;
}

// The value of an option given as "--name VALUE" or "--name=VALUE".
std::optional<std::string> TakeValue(Reader& reader, std::string_view option, std::string_view arg,
                                     CommandLine& result, std::string_view what) {
  // Expects that Matches has accepted `arg`, as the start of it is not compared again. Only the
  // '=' right after the name is dropped: "--drive=A=/x" gives "A=/x". "--data=" gives an empty
  // string rather than a failure, so callers for which empty has a meaning must check for it.
  if (arg.size() > option.size() && arg[option.size()] == '=') return std::string(arg.substr(option.size() + 1));
  if (reader.Done()) {
    Fail(result, std::string(option) + " needs " + std::string(what));
    return std::nullopt;
  }
  // The next argument is taken as it stands, even with a leading dash; that is how "--keys -" gets
  // its "-".
  return reader.args[reader.next++];
}

// A longer name that merely begins like the option does not match: "--database" is not "--data",
// because the character after the prefix must be '='. The length test comes first so that this
// character exists.
bool Matches(std::string_view arg, std::string_view option) {
  return arg == option || (arg.size() > option.size() && arg.substr(0, option.size()) == option &&
                           arg[option.size()] == '=');
}

bool ParseDrive(std::string_view value, Options& options, CommandLine& result) {
  // The length test guards value[1] and also demands at least one character of folder, so "A=" is
  // refused.
  if (value.size() < 3 || value[1] != '=') return Fail(result, "--drive takes X=FOLDER with X one of A to D");
  char letter = value[0];
  // Folding the case before the duplicate check makes "b=/x" and "B=/y" the same drive, and
  // DriveOption keeps its capital letter: 'b' - 'a' + 'A' is 'B'.
  if (letter >= 'a' && letter <= 'd') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'D') return Fail(result, "--drive: there are drives A to D only");
  for (const DriveOption& drive : options.drives) {
    if (drive.letter == letter) return Fail(result, std::string("--drive: drive ") + letter + " is given twice");
  }
  options.drives.push_back(DriveOption{letter, std::string(value.substr(2))});
  return true;
}

// Splits at the first '=', so the target may hold more of them. The checks run before the
// push_back, so a refused value adds nothing to the list.
bool ParsePrinter(std::string_view value, Options& options, CommandLine& result) {
  const size_t equals = value.find('=');
  // Refuses a value with no '=', with no port ("=out") or with no target ("LPT1="). The two substr
  // calls below rely on `equals` being a real position.
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == value.size()) {
    return Fail(result, "--printer takes PORT=TARGET");
  }
  const std::string_view port = value.substr(0, equals);
  const std::string_view target = value.substr(equals + 1);
  if (!Printer::IsPortName(port)) {
    return Fail(result, "--printer: " + std::string(port) + " is no printer port (LPT1 to LPT3, COM1, COM2)");
  }
  if (target == "|") return Fail(result, "--printer: a command must follow '|'");
  for (const PrinterOption& printer : options.printers) {
    // Ports are compared without case, as "lpt1" and "LPT1" name the same one, though the list
    // keeps the spelling that was given.
    if (EqualsIgnoringCase(printer.port, port)) return Fail(result, "--printer: port " + std::string(port) + " is given twice");
  }
  const PrinterTarget parsed = ParsePrinterTarget(target);
  if (parsed.kind == PrinterTarget::Kind::Pdf && parsed.location.empty()) {
    return Fail(result, "--printer: a folder or file must follow 'pdf:'");
  }
  if (parsed.kind == PrinterTarget::Kind::Lp && !IsLpPrinterName(parsed.location)) {
    return Fail(result, "--printer: " + parsed.location + " is no printer name (letters, digits and -_.@)");
  }
  options.printers.push_back(PrinterOption{std::string(port), parsed});
  return true;
}

bool ParseScale(std::string_view value, Options& options, CommandLine& result) {
  int scale = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
  // from_chars stops at the first character that is no digit, so "3x" yields 3 with `end` short of
  // the end and is refused; empty text and a number too large for int come back as an error. Zero
  // is refused because Options uses it for a scale that was not given.
  if (error != std::errc{} || end != value.data() + value.size() || scale < 1 || scale > kLargestScale) {
    return Fail(result, "--scale takes a whole number from 1 to " + std::to_string(kLargestScale));
  }
  options.scale = scale;
  return true;
}

// Reads one option together with its values and needs at least one unread argument. On false the
// error is already in `result`. A repeated --paper or --scale overwrites the earlier one, while
// --drive and --printer add to their lists.
bool ParseOption(Reader& reader, Options& options, CommandLine& result) {
  // The reference stays good while TakeValue moves the reader, since only the index changes.
  const std::string& arg = reader.args[reader.next++];
  if (arg == "--headless") {
    options.headless = true;
  } else if (arg == "--fullscreen") {
    options.fullscreen = true;
  } else if (arg == "--keytest") {
    options.command = CliCommand::KeyTest;
  } else if (arg == "--recover") {
    options.recover = true;
  } else if (Matches(arg, "--versions")) {
    const auto value = TakeValue(reader, "--versions", arg, result, "a drive file (X:NAME.EXT)");
    if (!value) return false;
    // The command is set only once the value is there.
    options.command = CliCommand::ListVersions;
    options.drive_file = *value;
  } else if (Matches(arg, "--restore-version")) {
    const auto value = TakeValue(reader, "--restore-version", arg, result, "a version number and a drive file");
    if (!value) return false;
    int number = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
    // The whole value must be a number of at least 1, as the newest version counts as 1; whether
    // that version exists is not looked up here.
    if (error != std::errc{} || end != value->data() + value->size() || number < 1) {
      return Fail(result, "--restore-version takes a version number from 1 (--versions FILE lists them)");
    }
    // TakeValue yields one value, so the drive file is read here as a further argument, also after
    // the '=' form: "--restore-version=3 A:KRV-ART.FLT".
    if (reader.Done()) return Fail(result, "--restore-version needs a drive file after its number");
    options.command = CliCommand::RestoreVersion;
    options.version_number = number;
    options.drive_file = reader.args[reader.next++];
  } else if (Matches(arg, "--data")) {
    const auto value = TakeValue(reader, "--data", arg, result, "a folder");
    if (!value) return false;
    // An empty data_dir stands for the default folder, so an empty value would pass for an option
    // not given.
    if (value->empty()) return Fail(result, "--data needs a folder");
    options.data_dir = *value;
  } else if (Matches(arg, "--drive")) {
    const auto value = TakeValue(reader, "--drive", arg, result, "X=FOLDER");
    // When TakeValue fails it has already set the error, and the && keeps the missing value from
    // being read.
    return value && ParseDrive(*value, options, result);
  } else if (Matches(arg, "--printer")) {
    const auto value = TakeValue(reader, "--printer", arg, result, "PORT=TARGET");
    return value && ParsePrinter(*value, options, result);
  } else if (Matches(arg, "--paper")) {
    const auto value = TakeValue(reader, "--paper", arg, result, "letter or a4");
    if (!value) return false;
    const std::optional<Paper> paper = PaperFromName(*value);
    if (!paper) return Fail(result, "--paper takes letter or a4");
    options.paper = *paper;
  } else if (Matches(arg, "--scale")) {
    const auto value = TakeValue(reader, "--scale", arg, result, "a number");
    return value && ParseScale(*value, options, result);
  } else if (Matches(arg, "--keys")) {
    const auto value = TakeValue(reader, "--keys", arg, result, "a key-script file or -");
    if (!value) return false;
    // Empty keys mean "not given" to the --headless checks at the end of ParseCommandLine.
    if (value->empty()) return Fail(result, "--keys needs a key-script file or -");
    options.keys = *value;
  } else if (Matches(arg, "--screenshot")) {
    const auto value = TakeValue(reader, "--screenshot", arg, result, "a .png or .pgm file");
    if (!value) return false;
    if (!EndsWithIgnoringCase(*value, ".png") && !EndsWithIgnoringCase(*value, ".pgm")) {
      return Fail(result, "--screenshot writes a .png or .pgm file");
    }
    options.screenshot = *value;
  } else if (arg.starts_with("-")) {
    // A plain switch given a value, such as "--headless=1", ends up here too, because switches are
    // compared whole.
    return Fail(result, "unknown option " + arg);
  } else {
    // Subcommand words count only as the first argument, so "--fullscreen render" is refused here.
    return Fail(result, "unexpected argument " + arg);
  }
  return true;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string> args) {
  CommandLine result;
  Options options;
  // The subcommands come before the scan for --help, so "render --help" still goes to Render.
  // Nothing after the word is examined, and the Options hold defaults apart from the command.
  if (!args.empty() && args[0] == "render") {
    options.command = CliCommand::Render;
    result.options = options;
    return result;
  }
  if (!args.empty() && args[0] == "render-print") {
    options.command = CliCommand::RenderPrint;
    result.options = options;
    return result;
  }
  if (!args.empty() && args[0] == "nets") {
    options.command = CliCommand::Nets;
    result.options = options;
    return result;
  }
  // Scans the arguments before parsing any, so that help is given even beside a malformed option.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      options.command = CliCommand::Help;
      result.options = options;
      return result;
    }
  }
  // A second loop rather than a test in the first lets help win in either order: "--version
  // --help" gives Help.
  for (const std::string& arg : args) {
    if (arg == "--version") {
      options.command = CliCommand::Version;
      result.options = options;
      return result;
    }
  }
  Reader reader{args};
  bool discard_recovery = false;
  // Set by an option other than --data, --yes and --discard-recovery.
  bool others = false;
  bool beyond_folders = false;  // an option other than those of the versions commands
  while (!reader.Done()) {
    // These two are taken here, before the tallies below, so they set neither `others` nor
    // `beyond_folders`; ParseOption does not know them and would refuse them.
    if (reader.args[reader.next] == "--discard-recovery" || reader.args[reader.next] == "--yes") {
      (reader.args[reader.next] == "--yes" ? options.yes : discard_recovery) = true;
      ++reader.next;
      continue;
    }
    // The tallies must look at the option before ParseOption moves the reader past it and its
    // value.
    const std::string& arg = reader.args[reader.next];
    others = others || !Matches(arg, "--data");
    beyond_folders = beyond_folders || !(Matches(arg, "--data") || Matches(arg, "--drive") ||
                                         Matches(arg, "--versions") || Matches(arg, "--restore-version"));
    const CliCommand before = options.command;
    if (!ParseOption(reader, options, result)) return result;
    // The first command option passes, since `before` is still Editor. A second, different one is
    // refused: with "--keytest --versions FILE", `before` is KeyTest and the command has become
    // ListVersions.
    if (before != CliCommand::Editor && before != options.command) {
      Fail(result, "--keytest, --versions and --restore-version go alone");
      return result;
    }
  }
  if (options.command == CliCommand::ListVersions || options.command == CliCommand::RestoreVersion) {
    // `yes` and `discard_recovery` are tested by name because the loop takes them without setting
    // `beyond_folders`.
    if (beyond_folders || discard_recovery || options.yes) {
      Fail(result, std::string(options.command == CliCommand::ListVersions ? "--versions" : "--restore-version") +
                       " takes no other option than --data and --drive");
      return result;
    }
    result.options = std::move(options);
    return result;
  }
  if (options.yes && !discard_recovery) {
    Fail(result, "--yes is for --discard-recovery");
    return result;
  }
  if (discard_recovery) {
    // Even --drive is refused here. With `others` false no option has changed the command, so it
    // is still Editor and setting it below overwrites nothing.
    if (others) {
      Fail(result, "--discard-recovery takes no other option than --data and --yes");
      return result;
    }
    options.command = CliCommand::DiscardRecovery;
    result.options = std::move(options);
    return result;
  }
  if (options.headless && options.keys.empty()) {
    Fail(result, "--headless needs --keys FILE (or - for standard input)");
    return result;
  }
  if (!options.headless && !options.keys.empty()) {
    Fail(result, "--keys is for --headless runs");
    return result;
  }
  // Only Editor and KeyTest get this far; the other commands have returned above.
  result.options = std::move(options);
  return result;
}

// An empty variable counts as unset, and null is tested before the first character is read.
// Nothing is created or looked up on disk: a home of "/home/u" simply gives
// "/home/u/.local/share/korvidex".
std::string DefaultDataFolder(const char* korvidex_data, const char* home) {
  if (korvidex_data != nullptr && *korvidex_data != '\0') return korvidex_data;
  if (home != nullptr && *home != '\0') return (std::filesystem::path(home) / ".local" / "share" / "korvidex").string();
  return {};
}

// The adjacent literals join into one with static storage, so the returned view stays valid for
// the whole run. A new option needs its line here as well as its branch in the parser.
std::string_view UsageText() {
  return "Usage:\n"
         "  korvidex [--data DIR] [--drive X=DIR]... [--printer PORT=TARGET]... [--paper letter|a4]\n"
         "           [--scale N] [--fullscreen] [--recover]\n"
         "  korvidex --headless --keys FILE|- [--screenshot FILE.png|FILE.pgm] [folder options]\n"
         "  korvidex render DRAWING-FILE OUT.pdf|OUT.svg|OUT.png [render options]\n"
         "  korvidex render FOLDER OUTDIR --format pdf|svg|png [--one-pdf FILE.pdf] [render options]\n"
         "  korvidex render FOLDER --one-pdf FILE.pdf [render options]\n"
         "  korvidex render --sheet CHARACTER-FILE OUT.png\n"
         "  korvidex render --chart GLYPH-SOURCE OUT.png OUT.md\n"
         "  korvidex render-print PRINTER-STREAM OUT.png|OUT.pdf [--paper letter|a4]\n"
         "  korvidex nets DRAWING-FILE [--set e|g] [--format text|json|spice]\n"
         "  korvidex --keytest [window or --headless options]\n"
         "  korvidex --discard-recovery [--data DIR] [--yes]\n"
         "  korvidex --versions FILE [--data DIR] [--drive X=DIR]...\n"
         "  korvidex --restore-version N FILE [--data DIR] [--drive X=DIR]...\n"
         "  korvidex --help | --version\n"
         "\n"
         "Options:\n"
         "  --data DIR            drives A to D are the folders DIR/A .. DIR/D (default $KORVIDEX_DATA,\n"
         "                        else ~/.local/share/korvidex); a missing DIR/A is created with the\n"
         "                        shipped files\n"
         "  --drive X=DIR         drive X (A to D) is the folder DIR instead\n"
         "  --printer PORT=TARGET printer port LPT1..LPT3, COM1, COM2 writes to TARGET: a folder (one\n"
         "                        file per print job), a file, |command (bytes piped to it),\n"
         "                        pdf:FOLDER/ or pdf:FILE.pdf (each job as a PDF), lp: or\n"
         "                        lp:PRINTER (the PDF handed to CUPS); ports not given spool into\n"
         "                        DIR/PRINTS, each job with its PDF beside it\n"
         "  --paper letter|a4     the PDF pages: US Letter fanfold (default) or A4\n"
         "  --scale N             window size: each screen pixel N window pixels wide (1 to 10);\n"
         "                        without it, the largest that fits the desktop, up to 3 (6 on a\n"
         "                        desktop of twice the scale: GDK_SCALE=2 or Xft.dpi 192)\n"
         "  --fullscreen          start in fullscreen (F11 or Alt+Enter switches)\n"
         "  --headless            no window: keys from a key script, virtual time\n"
         "  --keys FILE|-         the key script (- reads standard input)\n"
         "  --screenshot FILE     write the screen at the end of the run (.png colours, .pgm attributes)\n"
         "  --keytest             show the key codes and shift states as keys arrive\n"
         "  --recover             after the start-up questions, restore the unsaved work that an\n"
         "                        earlier run left in DIR/RECOVER (the newest copy): drawings with\n"
         "                        their names, and the user characters\n"
         "  --discard-recovery    name every copy of unsaved work in DIR/RECOVER, drop them, and\n"
         "                        exit; on a terminal it asks first (y/n)\n"
         "  --yes                 drop them without asking\n"
         "  --versions FILE       list the earlier versions of the drive file FILE (X:NAME.EXT, as\n"
         "                        the program names it, e.g. A:KRV-ART.FLT) kept in DIR/VERSIONS,\n"
         "                        newest first: every save over a file keeps what it replaced (the\n"
         "                        last 20 of each file, 64 MB in all)\n"
         "  --restore-version N FILE\n"
         "                        put version N of FILE back; what FILE held until then is kept as\n"
         "                        its newest version in turn\n"
         "\n"
         "Render options (see the README, \"Getting drawings out\"):\n"
         "  --set e|g             the electronics or general set: the drawing's folder's own\n"
         "                        KRV-CHR.DAE or .DAG, else the shipped one (without --set the\n"
         "                        folder's character files, else the set that fits it best)\n"
         "  --chars FILE, --user-chars FILE   the main and user character files to draw with\n"
         "  --crop | --whole      the drawn part and one cell around it (PDF, SVG) or all of it (PNG)\n"
         "  --colours print|screen  black on white (PDF, SVG) or the editor's colours (PNG)\n"
         "  --square              square pixels in PDF and SVG (else the screen's, 1.2 as tall)\n"
         "  --paper letter|a4     the PDF's sheet\n"
         "  --small               a small drawing (99 columns) whatever the file says\n"
         "\n"
         "Exit status: 0 normal end, 1 bad command line or key script (or a folder's render\n"
         "where a drawing failed), 2 fault, 128 + N after signal N (SIGTERM, SIGHUP, SIGINT,\n"
         "SIGQUIT) ended the run. nets: 0 every lead connected, 3 some lead unconnected, 1 bad\n"
         "input.\n";
}

std::string_view VersionText() {
#ifdef KORVIDEX_VERSION
  // KORVIDEX_VERSION must be defined as a quoted string literal, because it is joined to its
  // neighbours at compile time.
  return "korvidex " KORVIDEX_VERSION "\n";
#else
  return "korvidex\n";
#endif
}

}  // namespace korvidex
