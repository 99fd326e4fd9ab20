/*
 * Turns argument text into values, reads whole inputs into memory and words results for people and
 * for JSON. Functions that can fail return false and leave the reason in an error string, so the
 * caller decides how to report it. is_option is meant to run before option_value, which trusts
 * that the name already matched. The one piece of lasting state is the flag behind
 * set_json_errors, which has to be set before a usage error occurs to have an effect on it.
 */
#include "cli.h"

#include "platform.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace vftool {

namespace {

bool g_json_errors = false;

} // namespace

void set_json_errors(bool on)
{
    g_json_errors = on;
}

void print_error(const std::string &command, const std::string &message)
{
    std::fprintf(stderr, "vornelfocus %s: %s\n", command.c_str(), message.c_str());
}

// The message goes to standard error in either mode, and the JSON is added on standard output.
// Returning the status lets a command end with "return usage_error(...)".
int usage_error(const std::string &command, const std::string &message)
{
    std::fprintf(stderr, "vornelfocus %s: %s (see vornelfocus %s --help)\n", command.c_str(),
                 message.c_str(), command.c_str());
    if (g_json_errors) {
        std::printf("{\"command\": %s, \"error\": %s, \"status\": %d}\n",
                    json_string(command).c_str(), json_string(message).c_str(), exit_usage);
    }
    return exit_usage;
}

bool is_help(const std::string &argument)
{
    return argument == "--help" || argument == "-h";
}

bool parse_int(const std::string &text, int *value)
{
    const char *first = text.data();
    const char *last = first + text.size();
    // std::from_chars accepts a leading minus but no plus, so the plus is stepped over here.
    if (first != last && *first == '+') {
        ++first;
    }
    int parsed = 0;
    const auto [end, ec] = std::from_chars(first, last, parsed);
    // end != last refuses trailing text such as "12px", and ec covers numbers too large for an
    // int. *value is left alone on failure.
    if (ec != std::errc() || end != last || first == last) {
        return false;
    }
    *value = parsed;
    return true;
}

bool is_option(const std::string &argument, const std::string &name)
{
    // rfind from position 0 is a test of the prefix only. With the "=" included, "--span" matches
    // "--span=7" but not "--spanner=7".
    return argument == name || argument.rfind(name + "=", 0) == 0;
}

bool option_value(const arguments &args, std::size_t *i, const std::string &name,
                  std::string *value, std::string *error)
{
    const std::string &argument = args[*i];
    // "--span=7" gives "7" and moves on by one argument, "--span 7" by two. "--span=" counts as
    // given, with an empty value.
    if (argument.size() > name.size() && argument[name.size()] == '=') {
        *value = argument.substr(name.size() + 1);
        ++*i;
        return true;
    }
    if (*i + 1 >= args.size()) {
        *error = name + " needs a value";
        return false;
    }
    *value = args[*i + 1];
    *i += 2;
    return true;
}

bool read_file(const std::string &path, std::vector<unsigned char> *bytes, std::string *error,
               bool *missing)
{
    if (missing != nullptr) {
        *missing = false;
    }
    if (path == "-") {
        // A stream has no size: room for the most the tool reads, taken
        // from the system only as it fills, so that growing the buffer
        // never holds two copies.
        bytes->clear();
        bytes->reserve(read_cap);
        char buffer[65536];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
            // Comparing with the room left avoids a sum that could overflow. The subtraction
            // cannot wrap, because this check keeps the size at or below read_cap.
            if (got > read_cap - bytes->size()) {
                *error = "-: the standard input runs on past the " + std::to_string(read_cap) +
                         " bytes this tool reads";
                bytes->clear();
                return false;
            }
            bytes->insert(bytes->end(), buffer, buffer + got);
        }
        // fread returns 0 both at the end and on an error; only ferror tells them apart.
        if (std::ferror(stdin)) {
            *error = "-: read error on the standard input";
            return false;
        }
        return true;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // Only a name that leads nowhere counts as missing; a refused permission, for one, is an
        // error without setting it.
        if (missing != nullptr) {
            *missing = errno == ENOENT || errno == ENOTDIR;
        }
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        *error = path + ": is a directory";
        return false;
    }
    const std::string too_large =
        path + ": larger than the " + std::to_string(read_cap) + " bytes this tool reads";
    // st_size tells the length of a regular file only, so other kinds are left to the check in the
    // loop.
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > read_cap) {
        *error = too_large;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot be opened: " + std::strerror(errno);
        return false;
    }
    // Read in blocks: a device or a pipe has no size to check beforehand.
    bytes->clear();
    bytes->reserve(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : read_cap);
    char buffer[65536];
    // A short last block makes read fail, yet gcount still holds its bytes. A file of 70000 bytes
    // arrives as 65536 and then 4464, and the next turn gets 0 and stops.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > read_cap - bytes->size()) {
            *error = too_large;
            bytes->clear();
            return false;
        }
        bytes->insert(bytes->end(), buffer, buffer + got);
    }
    if (in.bad()) {
        *error = path + ": read error";
        return false;
    }
    return true;
}

std::string library_messages(const std::function<void()> &work)
{
    // The sink lives on this stack frame, so it has to be unset before the function returns. The
    // text is copied by its length, not up to a terminator.
    vornelfocus::message_sink sink{};
    vornelfocus::message_sink_set(&sink);
    work();
    vornelfocus::message_sink_set(nullptr);
    return std::string(sink.text, sink.length);
}

std::string one_line(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

std::string json_string(const std::string &text)
{
    std::string out = "\"";
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
        // characters below. As unsigned they go through unchanged, which keeps UTF-8 text whole.
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

std::string json_number(double value)
{
    char buffer[32];
    // std::to_chars ignores the locale, so the decimal mark is a point everywhere. The shortest
    // form of a double fits in 32 characters.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("null");
}

} // namespace vftool
