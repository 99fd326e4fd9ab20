/*
 * Declares --report and checks its value twice: for emptiness during the parse, and for a
 * picture's name afterwards.
 */
#include "parser/report_option.h"

#include "canvas/picture_name.h"

namespace vftool {

void add_report_option(command_parser &parser, std::string *path)
{
    // An empty name is no picture: said, rather than nothing drawn.
    parser.app.add_option("--report", *path)
        ->type_size(1)
        ->expected(1)
        ->check(
            [](const std::string &value) {
                // CLI11 reads an empty result as a pass and other text as the error, which
                // parse_command then reports.
                return value.empty()
                           ? std::string("needs the picture's file name, not an empty one")
                           : std::string();
            },
            "OUT");
}

std::string report_option_problem(const std::string &path)
{
    return path.empty() ? std::string() : picture_name_problem("--report", path);
}

} // namespace vftool
