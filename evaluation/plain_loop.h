// Where a loop run's focus, first range and travel lie, and the peers'
// plain loop over any measure: five over the first range, one more step
// beyond an end while the highest value is at that end, then a fit through
// the five around the highest.
#ifndef VORNELFOCUS_EVALUATION_PLAIN_LOOP_H
#define VORNELFOCUS_EVALUATION_PLAIN_LOOP_H

#include <algorithm>
#include <functional>
#include <vector>

namespace vfeval {

struct random_stream;

constexpr int motor_lowest = 0;     // the settings the motor reaches,
constexpr int motor_highest = 3000; // but where its travel is limited

struct run_geometry {
    int truth = 0, first = 0, step = 0, lowest = motor_lowest, highest = motor_highest;
    int last() const { return first + 4 * step; }
    bool reaches(int setting) const { return setting >= lowest && setting <= highest; }
};

// Any start: a step of 50 to 150, the focus anywhere the motor reaches but
// its last 700, and the first range placed around it as for the sweeps
// (inside, or 100 to 300 beyond an end in `beyond_thirds` thirds of the
// runs), moved inside the travel where it reaches past it; with
// `short_travel`, the travel 30 to 400 settings either side of the focus
// and the step at most a quarter of it.
run_geometry draw_geometry(int beyond_thirds, bool short_travel, random_stream &r);

// What the plain loop did: it always moves.
struct plain_outcome {
    int setting = 0;
    int captures = 0;
};

// The plain loop on the grid first + k step, asking value_at(setting) once
// a setting; at most `budget` captures, never outside the travel. The
// answer is fit_answer(fit, ...) through the five around the highest, or
// the highest's setting where the travel holds fewer than five.
plain_outcome plain_loop(const std::function<double(int)> &value_at, const run_geometry &g, int fit,
                         int budget);

// The 95th percentile of a list: its element at rank ceil(0.95 n); 0 when
// it is empty. Sorts the list.
inline int percentile_95(std::vector<int> *values)
{
    if (values->empty())
        return 0;
    std::sort(values->begin(), values->end());
    return (*values)[(values->size() * 95 + 99) / 100 - 1];
}

} // namespace vfeval

#endif
