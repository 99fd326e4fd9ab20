// vornelfocus: what the focus library decides on real files, and why.
#include "commands.h"

#include "vornelfocus.h"

#include <cstdio>
#include <cstring>

namespace {

const char *const main_help =
    "usage: vornelfocus COMMAND [ARGS...]\n"
    "\n"
    "What the vornelfocus library decides on your captures, and why, and when\n"
    "its answer means nothing.\n"
    "\n"
    "commands:\n"
    "  scan FILE...                 the focus line of a position scan over the files\n"
    "  value [--span N] FILE...     the focus value of each capture\n"
    "  peak P1 V1 ... P5 V5         the best setting from five samples\n"
    "  sweep --at P FILE ...        five or more captures' values and their best setting\n"
    "  demo [--report DIR]          a synthetic scan and sweep, no input needed\n"
    "\n"
    "Each command takes --help, --json (one JSON document on standard output,\n"
    "with an \"error\" field when it fails) and --strict; value and sweep take\n"
    "--csv. Results go to standard output; errors and warnings, one a line, to\n"
    "standard error (\"vornelfocus CMD: FILE: warning: ...\").\n"
    "\n"
    "Exit status:\n"
    "  0  an answer\n"
    "  1  an input missing, unreadable or refused, or no answer (-10, -9999)\n"
    "  2  wrong arguments\n"
    "  3  an answer with warnings, under --strict\n";

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs(main_help, stderr);
        return vftool::exit_usage;
    }
    const std::string name = argv[1];
    const vftool::arguments args(argv + 2, argv + argc);
    if (vftool::is_help(name)) {
        std::fputs(main_help, stdout);
        return vftool::exit_ok;
    }
    if (name == "--version") {
        std::printf("vornelfocus %s\n", VORNELFOCUS_VERSION_STRING);
        return vftool::exit_ok;
    }
    struct {
        const char *name;
        int (*run)(const vftool::arguments &);
    } const commands[] = {
        {"scan", vftool::scan_command}, {"value", vftool::value_command},
        {"peak", vftool::peak_command}, {"sweep", vftool::sweep_command},
        {"demo", vftool::demo_command},
    };
    for (const auto &command : commands) {
        if (name == command.name) {
            return command.run(args);
        }
    }
    const std::string error = "unknown command '" + name + "'";
    std::fprintf(stderr, "vornelfocus: %s (see vornelfocus --help)\n", error.c_str());
    // A script that asked for JSON gets its one document, whatever the command.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            std::printf("{\"command\": null, \"error\": %s, \"status\": %d}\n",
                        vftool::json_string(error).c_str(), vftool::exit_usage);
            break;
        }
    }
    return vftool::exit_usage;
}
