// --report, the option of the commands that draw a picture: its name must
// give the picture's format (checked before any work), and the picture is
// written, or its failure named, once the answer is known.
#ifndef VORNELFOCUS_TOOL_PARSER_REPORT_OPTION_H
#define VORNELFOCUS_TOOL_PARSER_REPORT_OPTION_H

#include "parser/options.h"

#include <string>

namespace vftool {

// Declares --report OUT on the parser.
void add_report_option(command_parser &parser, std::string *path);

// A usage error's message when the path names no picture format; empty
// when it does (or no --report was given).
std::string report_option_problem(const std::string &path);

// The outcome of writing the picture: written (its path is then shown), or
// the failure's one line (which names the path and the cause).
struct picture_outcome {
    std::string written;
    std::string error;
};

} // namespace vftool

#endif
