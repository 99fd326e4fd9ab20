// The words every presenter shares: the library's names of its codes, the
// bits of a warning mask, and the figures as the tool quotes them.
#include "output/wording.h"

#include <cstdio>

namespace vftool {

namespace {

// The library's name of a code (vornelfocus_code_name), "unknown" for a
// code it has no name for.
const char *known_or_unknown(const char *name)
{
    return name[0] != '\0' ? name : "unknown";
}

} // namespace

// Rounds to the given number of decimals. snprintf never writes past the buffer, so a very long
// number would be cut short and not overrun it.
std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Takes the widest standard signed type, so int fields convert without loss and one helper serves
// them all.
std::string num(long long value)
{
    return std::to_string(value);
}

std::string counted(long long count, const std::string &noun)
{
    return num(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string range(int from, int to)
{
    // Appended, not added: g++ 12 warns wrongly (restrict) of "(" + a temporary.
    std::string text = "(";
    // The bounds are printed in the order given and are not sorted: 800 and 1000 give "(800 to
    // 1000)".
    text += num(from);
    text += " to ";
    text += num(to);
    text += ")";
    return text;
}

// ": " and then what follows, or nothing.
std::string then(const std::string &text)
{
    // Headlines put this between the cause and the next step. An empty step adds nothing, so no
    // colon is left hanging in front of the closing part.
    return text.empty() ? std::string() : ": " + text;
}

// A per-mille figure as a percentage: 900 -> "90", 905 -> "90.5".
std::string percent_of_permille(int permille)
{
    // The remainder decides whether a decimal is shown: 10 gives "1", while 5 gives "0.5".
    return permille % 10 == 0 ? num(permille / 10) : fixed(permille / 10.0, 1);
}

// A ratio kept in thousandths, with two decimals: 1100 -> "1.10".
std::string ratio_of_permille(int permille)
{
    // The figure is rounded for display, so 1096 and 1100 both read "1.10"; the text is not meant
    // for comparing.
    return fixed(permille / 1000.0, 2);
}

const char *verdict_name(int verdict)
{
    return known_or_unknown(vornelfocus_code_name(VORNELFOCUS_KIND_VERDICT, verdict));
}

const char *next_step_code(int next_step)
{
    return known_or_unknown(vornelfocus_code_name(VORNELFOCUS_KIND_NEXT, next_step));
}

const char *warning_code(unsigned int bit)
{
    return known_or_unknown(vornelfocus_code_name(VORNELFOCUS_KIND_WARNING, static_cast<int>(bit)));
}

std::vector<unsigned int> warning_bits(unsigned int warnings)
{
    std::vector<unsigned int> bits;
    // Shifting the highest bit out of an unsigned value gives 0, which ends the loop after each
    // bit has been tested once. A mask of 10 gives 2 and then 8; a mask of 0 gives an empty list.
    for (unsigned int bit = 1; bit != 0; bit <<= 1) {
        if ((warnings & bit) != 0) {
            bits.push_back(bit);
        }
    }
    return bits;
}

std::string codes_of(const std::vector<worded_warning> &warnings)
{
    std::string codes;
    for (const worded_warning &w : warnings) {
        codes += (codes.empty() ? "" : " ") + w.code;
    }
    return codes;
}

} // namespace vftool
