// vornelfocus: what the focus library decides on real files, and why.
#include "commands/commands.h"
#include "output/encoder.h"
#include "output/exit_codes.h"
#include "output/messages.h"
#include "output/standard_output.h"

#include "vornelfocus.h"

#include <cstdio>

namespace {

// The help text is a fixed string and cannot follow the library's constants, so a change of either
// one stops the build until the wording below is updated with it.
static_assert(VORNELFOCUS_PEAK_SAMPLES == 5 && VORNELFOCUS_MEASURED_ROWS == 100,
              "the help text quotes five samples and the 100 rows measured");

// Printed on standard output for --help and on standard error when no command is given. The
// commands listed here are typed by hand, while the table in dispatch is built from a macro, so a
// new command has to be added in both places. The exit statuses are spelled out as well and must
// agree with the exit_ constants.
const char *const main_help =
    "usage: vornelfocus COMMAND [ARGS...]\n"
    "       vornelfocus --help | --version\n"
    "\n"
    "vornelfocus runs the vornelfocus focus library on captures saved as files\n"
    "(TIFF, PNG or JPEG) and on numbers, and says what the library decides, why,\n"
    "and when its answer means nothing: the focus value of a capture, the best\n"
    "setting of a sweep of captures, the sharp line of a position scan, and the\n"
    "library's autofocus run step by step, over captures made beforehand or live\n"
    "with your camera.\n"
    "\n"
    "commands:\n"
    "  scan FILE...                 the focus line of a position scan over the files\n"
    "  value [--span N] FILE...     the focus value of each capture\n"
    "  peak P1 V1 ... P5 V5         the best setting from five samples\n"
    "  sweep DIR | --list FILE | --at P FILE ...\n"
    "                               five or more captures' values and their best\n"
    "                               setting (a folder of files named with their\n"
    "                               setting, a list of setting,file lines, or each\n"
    "                               capture by hand)\n"
    "  autofocus DIR | --list FILE | --at P FILE ... | --capture COMMAND [ARG...]\n"
    "                               the library's autofocus run, step by step: over\n"
    "                               captures taken at many settings (each setting\n"
    "                               asked answered by the nearest one), or live,\n"
    "                               each capture taken by your command\n"
    "  demo [--report DIR]          a synthetic scan and sweep, no input needed\n"
    "\n"
    "options:\n"
    "  -h, --help                   this text (COMMAND --help: the command's own)\n"
    "  --version                    the version of the tool and of the library it\n"
    "                               was built with\n"
    "\n"
    "Each command takes --help, --json (one JSON document on standard output,\n"
    "with an \"error\" field when it fails) and --strict; value and sweep take\n"
    "--csv. scan, peak, sweep and autofocus take --report OUT, a picture of why\n"
    "(.png, .svg or .pdf), drawn also when the answer fails. value, sweep and\n"
    "autofocus read TIFF (any compression, tiles, planes, 8 or 16 bits, grey or\n"
    "RGB), PNG and JPEG files, the library's own reader first where it takes the\n"
    "file; value and sweep take --library-reader (that reader alone, as the\n"
    "host's library would read), --decode (the tool's decoders alone) and\n"
    "--roi X,Y,W,H (measure a region: its first 100 rows count). The library\n"
    "judges every answer clear, doubtful or failed, and the verdict is printed\n"
    "with the answer on standard output; when not clear it leads with its cause\n"
    "and the next step. Errors and warnings go to standard error, one a line\n"
    "(\"vornelfocus CMD: FILE: warning: ...\").\n"
    "\n"
    "Exit status:\n"
    "  0  an answer (clear or doubtful)\n"
    "  1  an input missing, unreadable or refused, no answer (-10, -9999), an\n"
    "     answer the library judges failed (it means nothing), or an output\n"
    "     (standard output, a picture) that could not be written\n"
    "  2  wrong arguments\n"
    "  3  an answer with warnings, under --strict\n";

// Turns the first word into an exit status: the tool's own options are tried first, then the
// command table, and whatever is left is a usage error. args holds just the words after name, so a
// command does not see its own name.
int dispatch(const std::string &name, const vftool::arguments &args)
{
    using namespace vftool;
    if (name == "--help" || name == "-h") {
        write_out(main_help);
        return exit_ok;
    }
    if (name == "--version") {
        write_out(std::string("vornelfocus ") + VORNELFOCUS_VERSION_STRING + "\n");
        return exit_ok;
    }
    // Each entry of the macro list becomes a pair of its name as text and its function: an entry
    // scan gives {"scan", scan_command}. A listed command without a matching _command function
    // fails to compile.
    struct {
        const char *name;
        int (*run)(const arguments &);
    } const commands[] = {
#define VORNELFOCUS_TOOL_ENTRY(name) {#name, name##_command},
        VORNELFOCUS_TOOL_COMMANDS(VORNELFOCUS_TOOL_ENTRY)
#undef VORNELFOCUS_TOOL_ENTRY
    };
    // The match is exact and case-sensitive, so "Scan" or "sca" falls through to the error below.
    for (const auto &command : commands) {
        if (name == command.name) {
            return command.run(args);
        }
    }
    const std::string error = "unknown command '" + name + "'";
    // The name is whatever the user typed, so it goes through escaped before reaching the
    // terminal; the JSON document below is given the plain text.
    std::fprintf(stderr, "vornelfocus: %s (see vornelfocus --help)\n", escaped(error).c_str());
    // A script that asked for JSON gets its one document, whatever the command.
    arguments all = args;
    // The name goes back in front because --json may itself be the first word: in "vornelfocus
    // --json scan" it arrives as name and is absent from args.
    all.insert(all.begin(), name);
    if (wants_json(all)) {
        write_json(failure_document("", error, exit_usage));
    }
    return exit_usage;
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before anything is printed, the usage text for a missing command included.
    vftool::guard_standard_streams();
    if (argc < 2) {
        std::fputs(main_help, stderr);
        return vftool::exit_usage;
    }
    const std::string name = argv[1];
    // With a command and nothing after it, argc is 2 and both pointers are equal, which gives an
    // empty list.
    const int status = dispatch(name, vftool::arguments(argv + 2, argv + argc));
    // The value returned here, not status, is what the process exits with, so a command's result
    // has to pass through this call last.
    return vftool::finish_output(name, status);
}
