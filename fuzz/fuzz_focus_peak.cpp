// cal_f_peak on any ten integers: no undefined behaviour (the sanitizers
// trap on signed overflow), VORNELFOCUS_NO_PEAK exactly when no value is
// above it (-9999), a peak at either end answered with its position, every
// other answer between the smallest and the largest position, and, for
// distinct positions, the same answer whatever the order of the pairs.
#include "fuzz_input.h"

#include "vornelfocus.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace fuzz_support;

namespace {

int call_peak(const std::int32_t p[5], const std::int32_t v[5], const int order[5])
{
    return cal_f_peak(p[order[0]], v[order[0]], p[order[1]], v[order[1]], p[order[2]], v[order[2]],
                      p[order[3]], v[order[3]], p[order[4]], v[order[4]]);
}

// Values near the marker and the ends of the range are where the faults
// would be; the input picks them often.
std::int32_t pick(input &in)
{
    static const std::int32_t special[] = {VORNELFOCUS_NO_PEAK,
                                           VORNELFOCUS_NO_PEAK + 1,
                                           VORNELFOCUS_NO_PEAK - 1,
                                           0,
                                           1,
                                           -1,
                                           INT32_MAX,
                                           INT32_MIN,
                                           INT32_MAX - 1,
                                           INT32_MIN + 1,
                                           1 << 30,
                                           -(1 << 30)};
    const std::uint8_t mode = in.u8();
    if (mode < 64) {
        return special[mode % (sizeof special / sizeof special[0])];
    }
    if (mode < 128) {
        return static_cast<std::int32_t>(in.u8()) - 128;
    }
    return in.i32();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    input in(data, size);
    std::int32_t p[5];
    std::int32_t v[5];
    for (int i = 0; i < 5; ++i) {
        p[i] = pick(in);
        v[i] = pick(in);
    }
    const int identity[5] = {0, 1, 2, 3, 4};
    const int result = call_peak(p, v, identity);

    const std::int32_t best = *std::max_element(v, v + 5);
    if (best <= VORNELFOCUS_NO_PEAK) {
        FUZZ_CHECK(result == VORNELFOCUS_NO_PEAK);
        return 0;
    }
    const std::int32_t lowest = *std::min_element(p, p + 5);
    const std::int32_t highest = *std::max_element(p, p + 5);
    FUZZ_CHECK(result >= lowest && result <= highest);

    // The peak is the greatest value, of equal ones the lowest position
    // (and, of equal positions, the one passed first).
    int peak = -1;
    for (int i = 0; i < 5; ++i) {
        if (v[i] == best && (peak < 0 || p[i] < p[peak])) {
            peak = i;
        }
    }
    if (p[peak] == lowest || p[peak] == highest) {
        bool unique_end = true;
        for (int i = 0; i < 5; ++i) {
            unique_end = unique_end && (i == peak || p[i] != p[peak]);
        }
        if (unique_end) {
            FUZZ_CHECK(result == p[peak]);
        }
    }

    bool distinct = true;
    for (int i = 0; i < 5; ++i) {
        for (int j = i + 1; j < 5; ++j) {
            distinct = distinct && p[i] != p[j];
        }
    }
    if (distinct) {
        const int reversed[5] = {4, 3, 2, 1, 0};
        const int rotated[5] = {2, 3, 4, 0, 1};
        FUZZ_CHECK(call_peak(p, v, reversed) == result);
        FUZZ_CHECK(call_peak(p, v, rotated) == result);
    }
    return 0;
}
