/*
 * Runs a command's arguments through one path: help is looked for first, then CLI11 parses, then
 * whatever it could not place is refused. A status returned from parse_command ends the command,
 * and nothing returned means the bound variables are filled and the work can start.
 */
#include "parser/options.h"

#include "output/exit_codes.h"
#include "output/messages.h"
#include "output/standard_output.h"

#include <algorithm>

namespace vftool {

namespace {

bool is_help(const std::string &argument)
{
    return argument == "--help" || argument == "-h";
}

// The option a CLI11 message begins with ("--span: 1 required TEXT
// missing"), or empty.
std::string option_named_in(const std::string &message)
{
    const std::size_t colon = message.find(':');
    const std::string head = message.substr(0, colon);
    // "--span: 1 required TEXT missing" gives "--span". A message without a colon, or whose head
    // does not begin with a dash, gives an empty string.
    return colon != std::string::npos && head.rfind("-", 0) == 0 ? head : std::string();
}

} // namespace

command_parser::command_parser(const std::string &command_name, const std::string &help_text)
    : command(command_name), help(help_text), app(help_text, "vornelfocus " + command_name)
{
    // Called without a name, this removes CLI11's built-in help flag, leaving --help to
    // parse_command.
    app.set_help_flag();
    // On Windows CLI11 would take "/path" for an option of the /x kind: the
    // tool's options are all "--x", and such a name is a file.
    app.allow_windows_style_options(false);
    // Unknown arguments are kept rather than thrown, so that parse_command can word the error from
    // remaining().
    app.allow_extras();
    app.positionals_at_end(false);
}

void add_output_options(command_parser &parser, output_options *output, bool has_table)
{
    parser.app.add_flag("--json", output->json);
    parser.app.add_flag("--strict", output->strict);
    if (has_table) {
        parser.app.add_flag("--csv", output->csv);
    }
}

std::optional<int> parse_command(command_parser &parser, const arguments &args)
{
    // Must precede the parse, since usage errors below depend on it.
    set_json_errors(wants_json(args));
    for (const std::string &a : args) {
        if (a == "--") {
            break;
        }
        // Help wins over any mistake elsewhere in the arguments, even where it stands as another
        // option's value.
        if (is_help(a)) {
            write_out(parser.help);
            return exit_ok;
        }
    }
    // CLI11 takes a vector's arguments from its back, so they are handed over in reverse.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        parser.app.parse(reversed);
    } catch (const CLI::ArgumentMismatch &e) {
        // ArgumentMismatch derives from ParseError, so this handler has to stand before the
        // general one.
        const std::string option = option_named_in(e.what());
        return usage_error(parser.command,
                           option.empty() ? std::string(e.what()) : option + " needs a value");
    } catch (const CLI::ParseError &e) {
        return usage_error(parser.command, e.what());
    }
    std::vector<std::string> extra = parser.app.remaining();
    // CLI11 keeps the "--" that ends the options among them.
    extra.erase(std::remove(extra.begin(), extra.end(), std::string("--")), extra.end());
    if (!extra.empty()) {
        const std::string &first = extra.front();
        // Only the first leftover is named. A lone "-" counts as a stray argument, not as an
        // option.
        return usage_error(parser.command, first.size() > 1 && first[0] == '-'
                                               ? "unknown option '" + first + "'"
                                               : "unexpected '" + first + "'");
    }
    return std::nullopt;
}

int strict_status(int status, const output_options &output, std::size_t warnings)
{
    // Only exit_ok is raised to exit_warned; a failure keeps its own status.
    return status == exit_ok && output.strict && warnings > 0 ? exit_warned : status;
}

bool wants_json(const arguments &args)
{
    const auto end = std::find(args.begin(), args.end(), std::string("--"));
    return std::find(args.begin(), end, std::string("--json")) != end;
}

} // namespace vftool
