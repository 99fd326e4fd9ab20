// The peers beside the fixed method: focus measures people already use,
// computed as their users compute them with OpenCV, each over the rows and
// columns the fixed method measures and over the whole frame; and curve
// fits through the five samples of a sweep beside cal_f_peak's two chords.
#ifndef VORNELFOCUS_EVALUATION_PEERS_H
#define VORNELFOCUS_EVALUATION_PEERS_H

namespace vfeval {

struct capture_image;

// Measure 0 is the fixed method (cal_fpal's value); then each peer over
// the measured rows and over the whole frame.
constexpr int measure_count = 9;
constexpr int fit_count = 5; // fit 0 is cal_f_peak's chords
constexpr int fixed_measure = 0;
constexpr int chords_fit = 0;

const char *measure_name(int measure);
const char *fit_name(int fit);

// The peers' measures of one capture (measure 1 on; measure 0 is left).
void measure_peers(const capture_image &capture, double measures[measure_count]);

// The best setting by a fit through five samples in setting order; the
// answer lies within the sampled settings.
int fit_answer(int fit, const int settings[5], const double values[5]);

// A five-capture sweep as the peers see it.
struct peer_sweep {
    double measure[measure_count][5] = {};
    int answer[measure_count][fit_count] = {};
};

} // namespace vfeval

#endif
