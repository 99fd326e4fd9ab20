// The band scoring behind f_set_pos_cal: 80 bands along the middle of the
// image height, each measured on its start line for brightness and
// sharpness, weighted, smoothed, windowed, and the best one chosen.
#ifndef VORNELFOCUS_BAND_SCORING_H
#define VORNELFOCUS_BAND_SCORING_H

namespace vornelfocus {

constexpr int band_count = 80;
constexpr int fewest_scan_rows = 192;

// Every figure of one scoring, for callers that want to show why a line was
// chosen. Weights are given as set from the measures, and as they stand
// after smoothing and the window (the ones compared).
struct band_scores {
    int start_line[band_count];
    double brightness[band_count];
    double sharpness[band_count];
    double sharpness_threshold;
    double measured_weight[band_count];
    double final_weight[band_count];
    int chosen_band;
};

// Scores the 48-bit image at image (pixels at a fixed 40 bytes) and returns
// the start line of the chosen band, or -10 when the image has fewer than
// 192 rows or is null; scores is then left unset.
int score_bands(const unsigned char *image, band_scores *scores);

} // namespace vornelfocus

#endif
