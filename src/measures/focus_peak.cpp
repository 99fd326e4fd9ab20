// cal_f_peak: the focus setting of best focus from five samples.
//
// Sums and differences of positions are formed in 64 bits, so positions near
// the ends of the 32-bit range give the true answer; it always lies between
// the smallest and the largest position, so it fits the result.
#include "vornelfocus.h"

#include "measures/focus_peak.h"

#include <cstdint>

namespace vornelfocus {

namespace {

constexpr int sample_count = peak_sample_count;

// Halves a sum of two positions, truncating toward zero (-37 gives -18).
std::int64_t half_sum(std::int64_t a, std::int64_t b)
{
    return (a + b) / 2;
}

// Where the line from the outer sample (below level) to the inner sample (at
// or above level) crosses level: Po + r * (Pi - Po), truncated toward zero.
std::int64_t crossing(std::int64_t level, std::int32_t outer_position, std::int32_t outer_value,
                      std::int32_t inner_position, std::int32_t inner_value)
{
    const double rise = static_cast<double>(level) - static_cast<double>(outer_value);
    const double span = static_cast<double>(inner_value) - static_cast<double>(outer_value);
    const double r = rise / span;
    const double distance = static_cast<double>(static_cast<std::int64_t>(inner_position) -
                                                static_cast<std::int64_t>(outer_position));
    const double product = r * distance;
    const double x = static_cast<double>(outer_position) + product;
    return static_cast<std::int64_t>(x);
}

// Four full passes of neighbour exchanges: ascending positions, and samples
// with equal positions keep their argument order.
void sort_by_position(std::int32_t position[sample_count], std::int32_t value[sample_count])
{
    for (int pass = 0; pass < sample_count - 1; ++pass) {
        for (int i = 0; i < sample_count - 1; ++i) {
            if (position[i + 1] < position[i]) {
                const std::int32_t p = position[i];
                position[i] = position[i + 1];
                position[i + 1] = p;
                const std::int32_t v = value[i];
                value[i] = value[i + 1];
                value[i + 1] = v;
            }
        }
    }
}

// The outer chord, at the level of the higher end sample, walked from the
// peak toward the other end; a sample exactly at the level does not stop it.
peak_chord outer_chord(const std::int32_t position[sample_count],
                       const std::int32_t value[sample_count], int peak)
{
    const bool level_at_first = value[0] > value[sample_count - 1];
    const std::int32_t level = level_at_first ? value[0] : value[sample_count - 1];
    const std::int32_t anchor = level_at_first ? position[0] : position[sample_count - 1];
    const int direction = level_at_first ? 1 : -1;
    std::int64_t x = position[0];
    for (int j = peak; j >= 0 && j < sample_count; j += direction) {
        if (value[j] < level) {
            const int inner = j - direction;
            x = crossing(level, position[j], value[j], position[inner], value[inner]);
            break;
        }
    }
    return peak_chord{level, anchor, x, half_sum(anchor, x)};
}

// The inner chord, at the level of the higher of the peak's neighbours.
peak_chord inner_chord(const std::int32_t position[sample_count],
                       const std::int32_t value[sample_count], int peak)
{
    const std::int32_t left = value[peak - 1];
    const std::int32_t right = value[peak + 1];
    if (left > right) {
        const std::int64_t x =
            crossing(left, position[peak + 1], right, position[peak], value[peak]);
        return peak_chord{left, position[peak - 1], x, half_sum(x, position[peak - 1])};
    }
    if (left < right) {
        const std::int64_t x =
            crossing(right, position[peak - 1], left, position[peak], value[peak]);
        return peak_chord{right, position[peak + 1], x, half_sum(x, position[peak + 1])};
    }
    return peak_chord{left, position[peak - 1], position[peak + 1],
                      half_sum(position[peak - 1], position[peak + 1])};
}

} // namespace

void find_focus_peak(const std::int32_t position[sample_count],
                     const std::int32_t value[sample_count], focus_peak *out)
{
    for (int i = 0; i < sample_count; ++i) {
        out->position[i] = position[i];
        out->value[i] = value[i];
    }
    sort_by_position(out->position, out->value);

    std::int32_t best = VORNELFOCUS_NO_PEAK;
    out->peak = -1;
    for (int i = 0; i < sample_count; ++i) {
        if (out->value[i] > best) {
            best = out->value[i];
            out->peak = i;
        }
    }
    out->interpolated = false;
    out->outer = peak_chord{0, 0, 0, 0};
    out->inner = peak_chord{0, 0, 0, 0};
    if (out->peak < 0) {
        out->result = VORNELFOCUS_NO_PEAK;
        return;
    }
    if (out->peak == 0 || out->peak == sample_count - 1) {
        out->result = out->position[out->peak];
        return;
    }
    out->interpolated = true;
    out->outer = outer_chord(out->position, out->value, out->peak);
    out->inner = inner_chord(out->position, out->value, out->peak);
    out->result = static_cast<int>(half_sum(out->outer.centre, out->inner.centre));
}

} // namespace vornelfocus

using namespace vornelfocus;

extern "C" {

VORNELFOCUS_API int VORNELFOCUS_CALL cal_f_peak(int p1, int v1, int p2, int v2, int p3, int v3,
                                                int p4, int v4, int p5, int v5)
{
    const std::int32_t position[sample_count] = {p1, p2, p3, p4, p5};
    const std::int32_t value[sample_count] = {v1, v2, v3, v4, v5};
    focus_peak peak;
    find_focus_peak(position, value, &peak);
    return peak.result;
}

} // extern "C"
