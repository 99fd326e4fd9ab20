// The tool's commands, one file each (commands/NAME.cpp): its help, its
// options table, its work and its output. Each takes the arguments after
// its name and returns the process's exit status.
#ifndef VORNELFOCUS_TOOL_COMMANDS_COMMANDS_H
#define VORNELFOCUS_TOOL_COMMANDS_COMMANDS_H

#include "parser/options.h"

namespace vftool {

int scan_command(const arguments &args);
int value_command(const arguments &args);
int peak_command(const arguments &args);
int sweep_command(const arguments &args);
int demo_command(const arguments &args);

} // namespace vftool

#endif
