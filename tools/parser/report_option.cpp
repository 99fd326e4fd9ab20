#include "parser/report_option.h"

#include "canvas/picture_name.h"

namespace vftool {

void add_report_option(command_parser &parser, std::string *path)
{
    parser.app.add_option("--report", *path);
}

std::string report_option_problem(const std::string &path)
{
    return path.empty() ? std::string() : picture_name_problem("--report", path);
}

} // namespace vftool
