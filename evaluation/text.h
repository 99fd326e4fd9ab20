// Numbers as the tables of the evaluation write them.
#ifndef VORNELFOCUS_EVALUATION_TEXT_H
#define VORNELFOCUS_EVALUATION_TEXT_H

#include <cstdio>
#include <string>

namespace vfeval {

inline std::string fixed(double value, int decimals = 0)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

inline std::string percent(double share)
{
    return fixed(100 * share, 1) + " %";
}

// count of total as a percentage; a dash when there is none to count.
inline std::string percent_of(long count, long total)
{
    return total ? percent(static_cast<double>(count) / static_cast<double>(total)) : "–";
}

} // namespace vfeval

#endif
