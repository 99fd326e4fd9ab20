// vornelfocus: what the focus library decides on real files, and why.
#include "commands.h"

#include "vornelfocus.h"

#include <cstdio>
#include <cstring>

namespace {

const char *const main_help =
    "usage: vornelfocus COMMAND [ARGS...]\n"
    "\n"
    "What the vornelfocus library decides on your captures, and why.\n"
    "\n"
    "commands:\n"
    "  scan FILE...                 the focus line of a position scan over the files\n"
    "  value [--span N] FILE        the focus value of one capture\n"
    "  peak P1 V1 ... P5 V5         the best setting from five samples\n"
    "  sweep --at P FILE ...        five captures' values and their best setting\n"
    "  demo [--report DIR]          a synthetic scan and sweep, no input needed\n"
    "\n"
    "Each command takes --help. Results go to standard output, messages to\n"
    "standard error. Exit status: 0 success, 1 failure, 2 wrong arguments.\n";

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
    std::fprintf(stderr, "vornelfocus: unknown command '%s' (see vornelfocus --help)\n",
                 name.c_str());
    return vftool::exit_usage;
}
