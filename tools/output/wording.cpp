// The words every presenter shares: the names of the library's codes, the
// bits of a warning mask, and the figures as the tool quotes them.
#include "output/wording.h"

#include <cstdio>

namespace vftool {

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string num(long long value)
{
    return std::to_string(value);
}

std::string range(int from, int to)
{
    // Appended, not added: g++ 12 warns wrongly (restrict) of "(" + a temporary.
    std::string text = "(";
    text += num(from);
    text += " to ";
    text += num(to);
    text += ")";
    return text;
}

// ": " and then what follows, or nothing.
std::string then(const std::string &text)
{
    return text.empty() ? std::string() : ": " + text;
}

// A per-mille figure as a percentage: 900 -> "90", 905 -> "90.5".
std::string percent_of_permille(int permille)
{
    return permille % 10 == 0 ? num(permille / 10) : fixed(permille / 10.0, 1);
}

// A ratio kept in thousandths, with two decimals: 1100 -> "1.10".
std::string ratio_of_permille(int permille)
{
    return fixed(permille / 1000.0, 2);
}

const char *verdict_name(int verdict)
{
    switch (verdict) {
    case VORNELFOCUS_VERDICT_CLEAR:
        return "clear";
    case VORNELFOCUS_VERDICT_DOUBTFUL:
        return "doubtful";
    case VORNELFOCUS_VERDICT_FAILED:
        return "failed";
    default:
        return "unknown";
    }
}

const char *next_step_code(int next_step)
{
    switch (next_step) {
    case VORNELFOCUS_NEXT_NONE:
        return "none";
    case VORNELFOCUS_NEXT_EXTEND_LOWER:
        return "extend_lower";
    case VORNELFOCUS_NEXT_EXTEND_HIGHER:
        return "extend_higher";
    case VORNELFOCUS_NEXT_RAISE_EXPOSURE:
        return "raise_exposure";
    case VORNELFOCUS_NEXT_LOWER_EXPOSURE:
        return "lower_exposure";
    case VORNELFOCUS_NEXT_MOVE_REGION:
        return "move_region";
    case VORNELFOCUS_NEXT_WIDEN:
        return "widen";
    case VORNELFOCUS_NEXT_REFINE:
        return "refine";
    default:
        return "unknown";
    }
}

const char *warning_code(unsigned int bit)
{
    switch (bit) {
    case VORNELFOCUS_WARN_CLIPPED:
        return "clipped";
    case VORNELFOCUS_WARN_DARK:
        return "dark";
    case VORNELFOCUS_WARN_NO_DETAIL:
        return "no_detail";
    case VORNELFOCUS_WARN_FEW_ROWS:
        return "few_rows";
    case VORNELFOCUS_WARN_TOO_NARROW:
        return "too_narrow";
    case VORNELFOCUS_WARN_NO_MEMORY:
        return "no_memory";
    case VORNELFOCUS_WARN_SAMPLES:
        return "samples";
    case VORNELFOCUS_WARN_BITS:
        return "bits";
    case VORNELFOCUS_WARN_FLAT:
        return "flat";
    case VORNELFOCUS_WARN_WEAK_PEAK:
        return "weak_peak";
    case VORNELFOCUS_WARN_AT_END:
        return "at_end";
    case VORNELFOCUS_WARN_TIE:
        return "tie";
    case VORNELFOCUS_WARN_NOT_SINGLE_PEAK:
        return "not_single_peak";
    case VORNELFOCUS_WARN_FEW_SAMPLES:
        return "few_samples";
    case VORNELFOCUS_WARN_ALL_ZERO:
        return "all_zero";
    case VORNELFOCUS_WARN_NO_SHARP_BAND:
        return "no_sharp_band";
    case VORNELFOCUS_WARN_TOO_FEW_ROWS:
        return "too_few_rows";
    case VORNELFOCUS_WARN_LINES_DROPPED:
        return "lines_dropped";
    case VORNELFOCUS_WARN_TIFF_REFUSED:
        return "tiff_refused";
    default:
        return "unknown";
    }
}

std::vector<unsigned int> warning_bits(unsigned int warnings)
{
    std::vector<unsigned int> bits;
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
