/*
 * Strict text-to-int parsing that writes the result only on success.
 */
#include "inputs/numbers.h"

#include <charconv>

namespace vftool {

bool parse_int(const std::string &text, int *value)
{
    const char *first = text.data();
    const char *last = first + text.size();
    if (first != last && *first == '+') {
        ++first;
    }
    int parsed = 0;
    const auto [end, ec] = std::from_chars(first, last, parsed);
    // The end check refuses trailing text: "12x" stops at x and fails.
    if (ec != std::errc() || end != last || first == last) {
        return false;
    }
    *value = parsed;
    return true;
}

} // namespace vftool
