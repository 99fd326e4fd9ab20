/*
 * Formats errors and warnings for standard error and turns usage errors and command failures into
 * exit statuses. Text passes through escaped before it is printed, while the JSON document gets
 * the raw message, since JSON has its own escaping. A usage error takes its choice of JSON from a
 * flag shared by this code, a command failure from its argument.
 */
#include "output/messages.h"

#include "output/encoder.h"
#include "output/exit_codes.h"

#include <cstdio>

namespace vftool {

namespace {

// Starts false, so a usage error raised before set_json_errors is called goes to standard error
// only.
bool g_json_errors = false;

} // namespace

std::string escaped(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xc3 would be negative and pass the test
        // below 0x20; as unsigned it is copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            // Four characters and the terminating null fit: byte 0x1b gives \x1b.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

void print_error(const std::string &command, const std::string &message)
{
    std::fprintf(stderr, "vornelfocus %s: %s\n", command.c_str(), escaped(message).c_str());
}

void print_warning(const std::string &command, const std::string &subject,
                   const std::string &message)
{
    if (subject.empty()) {
        std::fprintf(stderr, "vornelfocus %s: warning: %s\n", command.c_str(),
                     escaped(message).c_str());
    } else {
        std::fprintf(stderr, "vornelfocus %s: %s: warning: %s\n", command.c_str(),
                     escaped(subject).c_str(), escaped(message).c_str());
    }
}

void set_json_errors(bool on)
{
    g_json_errors = on;
}

int usage_error(const std::string &command, const std::string &message)
{
    std::fprintf(stderr, "vornelfocus %s: %s (see vornelfocus %s --help)\n", command.c_str(),
                 escaped(message).c_str(), command.c_str());
    if (g_json_errors) {
        write_json(failure_document(command, message, exit_usage));
    }
    return exit_usage;
}

int command_failure(const std::string &command, const std::string &message, bool as_json)
{
    print_error(command, message);
    if (as_json) {
        write_json(failure_document(command, message, exit_failure));
    }
    return exit_failure;
}

} // namespace vftool
