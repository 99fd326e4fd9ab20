// The images of cal_fpal's own tests, with the value each must give: the
// table that the tests of cal_fpal and of cal_fpal_report share.
#ifndef VORNELFOCUS_TEST_FOCUS_VALUE_CASES_H
#define VORNELFOCUS_TEST_FOCUS_VALUE_CASES_H

#include "vornelfocus.h"

#include "images.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace test_support {

// An image whose green sample at (x, y) is green(x, y); red and blue hold
// noise that must never matter.
inline image48 make_image(int width, int height,
                          const std::function<std::uint16_t(int, int)> &green,
                          std::size_t pixel_offset = 40)
{
    image48 image(width, height, pixel_offset);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            image.set(x, y, 0, static_cast<std::uint16_t>(noise >> 16));
            image.set(x, y, 2, static_cast<std::uint16_t>(noise >> 8));
            image.set_green(x, y, green(x, y));
        }
    }
    return image;
}

inline std::uint16_t alternate(int x, std::uint16_t even, std::uint16_t odd)
{
    return x % 2 == 0 ? even : odd;
}

struct value_case {
    std::string name;
    int width;
    int height;
    std::function<std::uint16_t(int, int)> green;
    int span_level;
    int expected;
};

inline void PrintTo(const value_case &c, std::ostream *os)
{
    *os << c.name;
}

inline std::vector<value_case> focus_value_cases()
{
    const auto alternating_0_1000 = [](int x, int) { return alternate(x, 0, 1000); };
    return {value_case{"Alternating0And1000", 256, 2, alternating_0_1000, 0, 10000},
            value_case{"Alternating0And1000MiddleThird", 256, 2, alternating_0_1000, 71, 10000},
            // A sum of 1 over 3 rows is 3.33 tenths, truncated to 3.
            value_case{"OneSampleInThreeRows", 256, 3,
                       [](int x, int y) { return alternate(x, y == 0 ? 1 : 0, 0); }, 0, 3},
            // 1470 times the reciprocal of 49 lands just below 30.
            value_case{"ReciprocalNotDivision", 256, 49,
                       [](int x, int) { return alternate(x, 3, 0); }, 0, 29},
            value_case{"LargestValue", 256, 100, [](int x, int) { return alternate(x, 65535, 0); },
                       0, 655350},
            value_case{"FlatGreen", 1000, 10, [](int, int) { return std::uint16_t{4321}; }, 0, 0},
            value_case{"ZeroHeight", 256, 0, alternating_0_1000, 0, 0},
            value_case{"Width255", 255, 10, alternating_0_1000, 0, VORNELFOCUS_TOO_SMALL},
            value_case{"Width0", 0, 10, alternating_0_1000, 0, VORNELFOCUS_TOO_SMALL},
            // Only the columns from the margin on count: a ramp of step 7 inside
            // the middle third, flat outside it.
            value_case{"MarginFourFifths", 1000, 5,
                       [](int x, int) {
                           return static_cast<std::uint16_t>(x >= 99 && x <= 899 ? 7 * x : 0);
                       },
                       70, 70},
            value_case{"MarginThirdAtSpan71", 1000, 5,
                       [](int x, int) {
                           return static_cast<std::uint16_t>(x >= 332 && x <= 666 ? 7 * x : 0);
                       },
                       71, 70},
            // One bright column inside the four fifths but outside the middle
            // third: seen at span level 70 (two differences of 600,000 over 800),
            // not with the margin of the middle third.
            value_case{"SpanLevel70IsFourFifths", 1000, 5,
                       [](int x, int) { return static_cast<std::uint16_t>(x == 200 ? 60000 : 0); },
                       70, 1500},
            value_case{"SpanLevel71IsMiddleThird", 1000, 5,
                       [](int x, int) { return static_cast<std::uint16_t>(x == 200 ? 60000 : 0); },
                       71, 0},
            value_case{"NegativeSpanIsFourFifths", 1000, 5,
                       [](int x, int) {
                           return static_cast<std::uint16_t>(x >= 99 && x <= 899 ? 7 * x : 0);
                       },
                       -5, 70}};
}

} // namespace test_support

#endif
