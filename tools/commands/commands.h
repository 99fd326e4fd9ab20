// The tool's commands, one line each in the table below: a command NAME is
// NAME_command in commands/NAME.cpp (its usage, its options table and its
// flow), which takes the arguments after the name and returns the process's
// exit status. main() looks the name up in this table.
#ifndef VORNELFOCUS_TOOL_COMMANDS_COMMANDS_H
#define VORNELFOCUS_TOOL_COMMANDS_COMMANDS_H

#include "parser/options.h"

// clang-format off
#define VORNELFOCUS_TOOL_COMMANDS(COMMAND) \
    COMMAND(scan)                          \
    COMMAND(value)                         \
    COMMAND(peak)                          \
    COMMAND(sweep)                         \
    COMMAND(demo)                          \
    COMMAND(autofocus)
// clang-format on

namespace vftool {

#define VORNELFOCUS_TOOL_DECLARE(name) int name##_command(const arguments &args);
VORNELFOCUS_TOOL_COMMANDS(VORNELFOCUS_TOOL_DECLARE)
#undef VORNELFOCUS_TOOL_DECLARE

} // namespace vftool

#endif
