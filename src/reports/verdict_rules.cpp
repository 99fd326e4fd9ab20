#include "reports/verdict_rules.h"

#include "vornelfocus.h"

#include <climits>
#include <cmath>

namespace vornelfocus {

namespace {

// One named constant each, from the header, so that calibrating a threshold
// is one edit there.
constexpr std::int64_t clipped_permille_limit = VORNELFOCUS_LIMIT_CLIPPED_PERMILLE;
constexpr std::int64_t dark_mean_limit = VORNELFOCUS_LIMIT_DARK_MEAN;
constexpr std::int64_t noise_percent_limit = VORNELFOCUS_LIMIT_NOISE_PERCENT;
constexpr std::int64_t flat_permille_limit = VORNELFOCUS_LIMIT_FLAT_PERMILLE;
constexpr std::int64_t weak_permille_limit = VORNELFOCUS_LIMIT_WEAK_PERMILLE;
constexpr std::int64_t wiggle_permille_limit = VORNELFOCUS_LIMIT_WIGGLE_PERMILLE;

constexpr int fewest_usable_samples = 3; // the peak and both its neighbours
constexpr int measured_rows = VORNELFOCUS_MEASURED_ROWS;
constexpr double pi = 3.14159265358979323846;
constexpr int highest_focus_value = 655350;

int clamp_to_int(std::int64_t value)
{
    return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : static_cast<int>(value));
}

ruling decided(unsigned int warnings, int outcome, unsigned int cause, int next_step)
{
    return ruling{warnings, outcome, cause, next_step};
}

bool usable(std::int32_t value)
{
    return value > VORNELFOCUS_NO_PEAK;
}

// Rises, then falls, once: no fall from the highest value so far followed
// by a rise from the lowest value since, each of more than the wiggle
// share of the highest value. Differences in 64 bits: values are any int.
bool rises_again(const std::int32_t *value, const int *order, int count, std::int32_t highest)
{
    const std::int64_t wiggle = wiggle_permille_limit * (highest > 0 ? highest : 0);
    std::int64_t top = value[order[0]];
    std::int64_t bottom = 0;
    bool fallen = false;
    for (int k = 1; k < count; ++k) {
        const std::int64_t v = value[order[k]];
        if (!fallen) {
            top = v > top ? v : top;
            fallen = (top - v) * 1000 > wiggle;
            bottom = v;
        } else {
            bottom = v < bottom ? v : bottom;
            if ((v - bottom) * 1000 > wiggle) {
                return true;
            }
        }
    }
    return false;
}

// The sweep's own warnings, and its figures, from the usable samples.
unsigned int sweep_shape(const sweep_facts &facts, const int *order, int count,
                         sweep_judgement *out)
{
    if (count == 0) {
        return VORNELFOCUS_WARN_FEW_SAMPLES;
    }
    std::int32_t highest = facts.value[order[0]];
    std::int32_t lowest = highest;
    out->peak = order[0];
    for (int k = 1; k < count; ++k) {
        const std::int32_t v = facts.value[order[k]];
        if (v > highest) {
            highest = v;
            out->peak = order[k];
        }
        lowest = v < lowest ? v : lowest;
    }
    out->highest_value = highest;
    out->lowest_value = lowest;
    if (lowest > 0) {
        out->ratio_permille = clamp_to_int(std::int64_t{1000} * highest / lowest);
    }
    if (highest == 0 && lowest == 0) {
        return VORNELFOCUS_WARN_ALL_ZERO;
    }
    if (count < fewest_usable_samples) {
        return VORNELFOCUS_WARN_FEW_SAMPLES;
    }
    const std::int32_t first = facts.value[order[0]];
    const std::int32_t last = facts.value[order[count - 1]];
    if (highest > 0) {
        const std::int64_t end = first > last ? first : last;
        const std::int64_t permille = std::int64_t{1000} * (highest - end) / highest;
        out->confidence_permille = static_cast<int>(permille > 1000 ? 1000 : permille);
    }
    unsigned int warnings = 0;
    if (lowest > 0) {
        const std::int64_t scaled_highest = std::int64_t{1000} * highest;
        if (scaled_highest < flat_permille_limit * lowest) {
            warnings |= VORNELFOCUS_WARN_FLAT;
        } else if (scaled_highest < weak_permille_limit * lowest) {
            warnings |= VORNELFOCUS_WARN_WEAK_PEAK;
        }
    }
    if (first == highest || last == highest) {
        warnings |= VORNELFOCUS_WARN_AT_END;
    }
    int ties = 0;
    for (int k = 0; k < count; ++k) {
        ties += facts.value[order[k]] == highest ? 1 : 0;
    }
    if (ties >= 2) {
        warnings |= VORNELFOCUS_WARN_TIE;
    }
    if (rises_again(facts.value, order, count, highest)) {
        warnings |= VORNELFOCUS_WARN_NOT_SINGLE_PEAK;
    }
    return warnings;
}

void set_range(sweep_judgement *out, std::int64_t from, std::int64_t to)
{
    out->next_from = clamp_to_int(from);
    out->next_to = clamp_to_int(to);
}

} // namespace

int noise_focus_value(double sigma, int rows)
{
    if (rows < 1 || !(sigma > 0.0)) {
        return 0;
    }
    // Column means of rows samples have deviation sigma / sqrt(rows), the
    // difference of two sigma * sqrt(2 / rows), and its mean absolute value
    // is sqrt(2 / pi) times that: 2 sigma / sqrt(pi rows), in tenths.
    const double spread = std::sqrt(pi * static_cast<double>(rows));
    const double tenths = (20.0 * sigma) / spread;
    return tenths >= highest_focus_value ? highest_focus_value : static_cast<int>(tenths);
}

namespace {

// The rules of a capture, over the figures either measure gives: rows
// measured, the sum and count of the green samples, how many of the samples
// looked at are clipped, and the value noise alone gives.
ruling capture_rules(int value, int height, int rows, std::uint64_t green_sum,
                     std::uint64_t samples, std::uint64_t clipped, std::uint64_t looked_at,
                     int noise_value)
{
    if (value == VORNELFOCUS_NO_MEMORY) {
        return decided(VORNELFOCUS_WARN_NO_MEMORY, VORNELFOCUS_VERDICT_FAILED,
                       VORNELFOCUS_WARN_NO_MEMORY, VORNELFOCUS_NEXT_NONE);
    }
    if (value == VORNELFOCUS_TOO_SMALL) {
        return decided(VORNELFOCUS_WARN_TOO_NARROW, VORNELFOCUS_VERDICT_FAILED,
                       VORNELFOCUS_WARN_TOO_NARROW, VORNELFOCUS_NEXT_NONE);
    }
    unsigned int warnings = 0;
    if (rows > 0) {
        // Exact: clipped / looked_at > limit / 1000, mean < limit.
        if (clipped * 1000 > static_cast<std::uint64_t>(clipped_permille_limit) * looked_at) {
            warnings |= VORNELFOCUS_WARN_CLIPPED;
        }
        if (green_sum < static_cast<std::uint64_t>(dark_mean_limit) * samples) {
            warnings |= VORNELFOCUS_WARN_DARK;
        }
    }
    if (std::int64_t{value} * 100 <= std::int64_t{noise_value} * noise_percent_limit) {
        warnings |= VORNELFOCUS_WARN_NO_DETAIL;
    }
    if (height < measured_rows) {
        warnings |= VORNELFOCUS_WARN_FEW_ROWS;
    }
    if ((warnings & VORNELFOCUS_WARN_NO_DETAIL) != 0) {
        // Where the trouble lies: too little light, too much, or nothing in
        // the measured rows.
        int next = VORNELFOCUS_NEXT_MOVE_REGION;
        if ((warnings & VORNELFOCUS_WARN_DARK) != 0) {
            next = VORNELFOCUS_NEXT_RAISE_EXPOSURE;
        } else if ((warnings & VORNELFOCUS_WARN_CLIPPED) != 0) {
            next = VORNELFOCUS_NEXT_LOWER_EXPOSURE;
        }
        return decided(warnings, VORNELFOCUS_VERDICT_FAILED, VORNELFOCUS_WARN_NO_DETAIL, next);
    }
    if ((warnings & VORNELFOCUS_WARN_CLIPPED) != 0) {
        return decided(warnings, VORNELFOCUS_VERDICT_DOUBTFUL, VORNELFOCUS_WARN_CLIPPED,
                       VORNELFOCUS_NEXT_LOWER_EXPOSURE);
    }
    if ((warnings & VORNELFOCUS_WARN_DARK) != 0) {
        return decided(warnings, VORNELFOCUS_VERDICT_DOUBTFUL, VORNELFOCUS_WARN_DARK,
                       VORNELFOCUS_NEXT_RAISE_EXPOSURE);
    }
    return decided(warnings, VORNELFOCUS_VERDICT_CLEAR, 0, VORNELFOCUS_NEXT_NONE);
}

} // namespace

ruling judge_capture(int value, int height, const capture_figures &f, int noise_value)
{
    return capture_rules(value, height, f.rows, f.green_sum, f.samples, f.clipped, f.looked_at,
                         noise_value);
}

ruling judge_capture(int value, int height, const gradient_figures &f)
{
    // The gradient measure looks at every sample it sums for clipping.
    return capture_rules(value, height, f.rows, f.sample_sum, f.samples, f.clipped, f.samples,
                         f.noise_value);
}

sweep_judgement judge_sweep(const sweep_facts &facts, const sweep_captures &captures)
{
    sweep_judgement out{};
    out.peak = -1;
    int order[5];
    int count = 0;
    for (int k = 0; k < 5; ++k) {
        if (usable(facts.value[k])) {
            order[count++] = k;
        }
    }
    const unsigned int shape = sweep_shape(facts, order, count, &out);
    const unsigned int warnings = shape | captures.warnings;

    // The range of the next sweep: as wide as this one's usable settings,
    // beyond an end, around the best setting, or half the step around it.
    const std::int64_t lowest_setting = count > 0 ? facts.setting[order[0]] : 0;
    const std::int64_t highest_setting = count > 0 ? facts.setting[order[count - 1]] : 0;
    const std::int64_t width = highest_setting - lowest_setting;
    const std::int64_t best = facts.result;

    // Capture causes come first: a sweep whose peak capture holds no detail
    // means nothing, whatever its shape (the capture's next step says
    // whether to raise the exposure or move the region). A sweep of dark
    // captures whose shape asks to look elsewhere (a peak at an end, flat
    // or weak) is failed too, and never extended: in that little light the
    // shape is noise. A clear peak of dark captures that still stand above
    // their noise stands.
    if (captures.peak_known && captures.peak_verdict == VORNELFOCUS_VERDICT_FAILED) {
        out.v = decided(warnings, VORNELFOCUS_VERDICT_FAILED, captures.peak_cause,
                        captures.peak_next_step);
        return out;
    }
    const unsigned int looks_elsewhere =
        VORNELFOCUS_WARN_AT_END | VORNELFOCUS_WARN_FLAT | VORNELFOCUS_WARN_WEAK_PEAK;
    if (captures.given && captures.count > 0 && 2 * captures.dark > captures.count &&
        (shape & looks_elsewhere) != 0) {
        out.v = decided(warnings, VORNELFOCUS_VERDICT_FAILED, VORNELFOCUS_WARN_DARK,
                        VORNELFOCUS_NEXT_RAISE_EXPOSURE);
        return out;
    }
    if ((shape & (VORNELFOCUS_WARN_ALL_ZERO | VORNELFOCUS_WARN_FEW_SAMPLES)) != 0) {
        const unsigned int cause = (shape & VORNELFOCUS_WARN_ALL_ZERO) != 0
                                       ? VORNELFOCUS_WARN_ALL_ZERO
                                       : VORNELFOCUS_WARN_FEW_SAMPLES;
        // Too few usable values: sweep again, wider, around what there is.
        const bool widen = cause == VORNELFOCUS_WARN_FEW_SAMPLES && count > 0;
        out.v = decided(warnings, VORNELFOCUS_VERDICT_FAILED, cause,
                        widen ? VORNELFOCUS_NEXT_WIDEN : VORNELFOCUS_NEXT_NONE);
        if (widen) {
            set_range(&out, best - width, best + width);
        }
        return out;
    }
    if (captures.peak_known && (captures.peak_warnings & VORNELFOCUS_WARN_CLIPPED) != 0) {
        out.v = decided(warnings, VORNELFOCUS_VERDICT_DOUBTFUL, VORNELFOCUS_WARN_CLIPPED,
                        VORNELFOCUS_NEXT_LOWER_EXPOSURE);
        return out;
    }
    if ((shape & VORNELFOCUS_WARN_AT_END) != 0) {
        const bool at_first = facts.value[order[0]] == out.highest_value;
        const bool at_last = facts.value[order[count - 1]] == out.highest_value;
        if (at_first && !at_last) {
            out.v = decided(warnings, VORNELFOCUS_VERDICT_DOUBTFUL, VORNELFOCUS_WARN_AT_END,
                            VORNELFOCUS_NEXT_EXTEND_LOWER);
            set_range(&out, lowest_setting - width, lowest_setting);
        } else if (at_last && !at_first) {
            out.v = decided(warnings, VORNELFOCUS_VERDICT_DOUBTFUL, VORNELFOCUS_WARN_AT_END,
                            VORNELFOCUS_NEXT_EXTEND_HIGHER);
            set_range(&out, highest_setting, highest_setting + width);
        } else {
            // Both ends as high as the peak: no side to extend toward.
            out.v = decided(warnings, VORNELFOCUS_VERDICT_DOUBTFUL, VORNELFOCUS_WARN_AT_END,
                            VORNELFOCUS_NEXT_WIDEN);
            set_range(&out, best - width, best + width);
        }
        return out;
    }
    if ((shape & (VORNELFOCUS_WARN_FLAT | VORNELFOCUS_WARN_WEAK_PEAK)) != 0) {
        const unsigned int cause = (shape & VORNELFOCUS_WARN_FLAT) != 0
                                       ? VORNELFOCUS_WARN_FLAT
                                       : VORNELFOCUS_WARN_WEAK_PEAK;
        out.v = decided(warnings, VORNELFOCUS_VERDICT_DOUBTFUL, cause, VORNELFOCUS_NEXT_WIDEN);
        set_range(&out, best - width, best + width);
        return out;
    }
    if ((shape & (VORNELFOCUS_WARN_TIE | VORNELFOCUS_WARN_NOT_SINGLE_PEAK)) != 0) {
        const unsigned int cause = (shape & VORNELFOCUS_WARN_TIE) != 0
                                       ? VORNELFOCUS_WARN_TIE
                                       : VORNELFOCUS_WARN_NOT_SINGLE_PEAK;
        out.v = decided(warnings, VORNELFOCUS_VERDICT_DOUBTFUL, cause, VORNELFOCUS_NEXT_REFINE);
        set_range(&out, best - width / 4, best + width / 4);
        return out;
    }
    out.v = decided(warnings, VORNELFOCUS_VERDICT_CLEAR, 0, VORNELFOCUS_NEXT_NONE);
    return out;
}

ruling judge_no_samples()
{
    return decided(VORNELFOCUS_WARN_FEW_SAMPLES, VORNELFOCUS_VERDICT_FAILED,
                   VORNELFOCUS_WARN_FEW_SAMPLES, VORNELFOCUS_NEXT_NONE);
}

ruling judge_refused_call(unsigned int cause)
{
    return decided(cause, VORNELFOCUS_VERDICT_FAILED, cause, VORNELFOCUS_NEXT_NONE);
}

namespace {

// The scoring's own rules: too few rows, or no band sharper than the mean.
ruling judge_scoring(int line, const band_scores &scores, int *sharpest_band)
{
    *sharpest_band = -1;
    if (line == VORNELFOCUS_TOO_SMALL) {
        return decided(VORNELFOCUS_WARN_TOO_FEW_ROWS, VORNELFOCUS_VERDICT_FAILED,
                       VORNELFOCUS_WARN_TOO_FEW_ROWS, VORNELFOCUS_NEXT_NONE);
    }
    int sharpest = 0;
    for (int k = 1; k < band_count; ++k) {
        if (scores.sharpness[k] > scores.sharpness[sharpest]) {
            sharpest = k;
        }
    }
    *sharpest_band = sharpest;
    // The scoring's own test: a band sharper than the threshold (the mean of
    // the bands' sharpness) gains weight.
    if (!(scores.sharpness[scores.chosen_band] > scores.sharpness_threshold)) {
        return decided(VORNELFOCUS_WARN_NO_SHARP_BAND, VORNELFOCUS_VERDICT_DOUBTFUL,
                       VORNELFOCUS_WARN_NO_SHARP_BAND, VORNELFOCUS_NEXT_MOVE_REGION);
    }
    return decided(0, VORNELFOCUS_VERDICT_CLEAR, 0, VORNELFOCUS_NEXT_NONE);
}

} // namespace

ruling judge_scan(int line, const band_scores &scores, const scan_tally *tally, int *sharpest_band)
{
    ruling v = judge_scoring(line, scores, sharpest_band);
    // The protocol's warnings are told, and decide nothing: the rows the
    // scan kept are scored as they are.
    if (tally != nullptr) {
        v.warnings |= tally->lines_dropped > 0 ? VORNELFOCUS_WARN_LINES_DROPPED : 0u;
        v.warnings |= tally->tiff_refused > 0 ? VORNELFOCUS_WARN_TIFF_REFUSED : 0u;
    }
    return v;
}

} // namespace vornelfocus
