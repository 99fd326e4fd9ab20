#include "scan/band_scoring.h"

#include "platform/bytes.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace vornelfocus {

namespace {

// The constants are multiplied in, never divided by: start lines and the
// strict comparisons depend on the last bit of these products.
constexpr double band_spacing = 1.0 / 112.0;
constexpr double first_band_position = 16.0;
constexpr double one_third = 1.0 / 3.0;
constexpr double threshold_factor = 0.0125;
constexpr int smoothing_passes = 3;

void compute_start_lines(std::int32_t height, int start_line[band_count])
{
    const double step = static_cast<double>(height) * band_spacing;
    const double base = step * first_band_position;
    for (int k = 0; k < band_count; ++k) {
        const double product = static_cast<double>(k) * step;
        const double line = product + base;
        start_line[k] = static_cast<int>(line);
    }
}

// Brightness and sharpness of one band on its start line. The pixel left of
// column x0 is the one before it in memory, which for x0 = 0 is the last
// pixel of the line above (band 0 starts at line 27 or later).
void measure_band(const unsigned char *pixels, std::int64_t width, int line, std::int64_t x0,
                  std::int64_t columns, double *brightness, double *sharpness)
{
    const unsigned char *green =
        pixels + (width * line + x0) * 6 + 2; // green sample of the first column
    std::int64_t brightness_sum = 0;
    std::int64_t sharpness_sum = 0;
    int left = load_u16(green - 6);
    for (std::int64_t x = 0; x < columns; ++x) {
        const int g = load_u16(green + 6 * x);
        brightness_sum += g;
        sharpness_sum += std::abs(g - left);
        left = g;
    }
    // Both sums are exact and below 2^53, so their conversion is exact.
    const double reciprocal = 1.0 / static_cast<double>(columns);
    *brightness = static_cast<double>(brightness_sum) * reciprocal;
    *sharpness = static_cast<double>(sharpness_sum) * reciprocal;
}

// The brightness windows are the header's, written once for the scoring and
// for the hosts that read a band's weight.
constexpr double narrow_low = VORNELFOCUS_BAND_NARROW_LOW;
constexpr double narrow_high = VORNELFOCUS_BAND_NARROW_HIGH;
constexpr double wide_low = VORNELFOCUS_BAND_WIDE_LOW;
constexpr double wide_high = VORNELFOCUS_BAND_WIDE_HIGH;

double weight_from_measures(double brightness, double sharpness, double threshold)
{
    double weight = (brightness > narrow_low && brightness < narrow_high) ? 5.0 : 1.0;
    if (brightness > wide_low && brightness < wide_high) {
        weight += 1.0;
    }
    if (sharpness > threshold) {
        weight += 2.0;
    }
    return weight;
}

// Bands 0 and 79 keep their weights: they are only neighbours of 1 and 78.
void smooth_weights(double weight[band_count])
{
    double smoothed[band_count];
    for (int pass = 0; pass < smoothing_passes; ++pass) {
        for (int k = 1; k < band_count - 1; ++k) {
            if (weight[k] == 1.0) {
                smoothed[k] = 1.0;
            } else {
                const double sum = (weight[k] + weight[k - 1]) + weight[k + 1];
                smoothed[k] = sum * one_third;
            }
        }
        for (int k = 1; k < band_count - 1; ++k) {
            weight[k] = smoothed[k];
        }
    }
}

void apply_window(double weight[band_count])
{
    for (int k = 0; k < band_count; ++k) {
        const double factor = 80.0 - std::fabs(static_cast<double>(k) - 39.5);
        weight[k] = factor * weight[k];
    }
}

// Only a strictly greater weight wins, so of equal weights the lowest band
// is chosen; bands 0 and 79 never are.
int choose_band(const double weight[band_count])
{
    double best = -9999.0;
    int chosen = 1;
    for (int k = 1; k < band_count - 1; ++k) {
        if (weight[k] > best) {
            best = weight[k];
            chosen = k;
        }
    }
    return chosen;
}

} // namespace

int score_bands(const unsigned char *image, band_scores *scores)
{
    if (image == nullptr) {
        return VORNELFOCUS_TOO_SMALL;
    }
    const std::int32_t width = load_i32(image + offset_bi_width);
    const std::int32_t height = load_i32(image + offset_bi_height);
    if (height < fewest_scan_rows) {
        return VORNELFOCUS_TOO_SMALL;
    }
    compute_start_lines(height, scores->start_line);

    const std::int64_t x0 = width / 3;
    const std::int64_t columns = static_cast<std::int64_t>(width) - 2 * x0;
    const unsigned char *pixels = image + header_size;
    double total_sharpness = 0.0;
    for (int k = 0; k < band_count; ++k) {
        if (columns > 0) {
            measure_band(pixels, width, scores->start_line[k], x0, columns, &scores->brightness[k],
                         &scores->sharpness[k]);
        } else {
            // No columns to measure: every band fails every test.
            scores->brightness[k] = 0.0;
            scores->sharpness[k] = 0.0;
        }
        total_sharpness += scores->sharpness[k];
    }
    const double threshold = total_sharpness * threshold_factor;
    scores->sharpness_threshold = threshold;

    for (int k = 0; k < band_count; ++k) {
        scores->measured_weight[k] =
            weight_from_measures(scores->brightness[k], scores->sharpness[k], threshold);
        scores->final_weight[k] = scores->measured_weight[k];
    }
    smooth_weights(scores->final_weight);
    apply_window(scores->final_weight);
    scores->chosen_band = choose_band(scores->final_weight);
    return scores->start_line[scores->chosen_band];
}

} // namespace vornelfocus
