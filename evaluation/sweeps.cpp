#include "sweeps.h"

#include "parallel.h"

#include <algorithm>
#include <cmath>

namespace vfeval {

namespace {

constexpr double blur_rate_low = 20; // settings per pixel of radius
constexpr double blur_rate_high = 50;

} // namespace

std::vector<sweep_plan> plan_sweeps(std::size_t views, double sweeps_scale, int longer,
                                    std::uint64_t seed)
{
    std::vector<sweep_plan> plans;
    random_stream seeds(seed);
    for (std::size_t v = 0; v < views; ++v) {
        for (int c = 0; c < condition_count(); ++c) {
            const condition &kind = conditions()[static_cast<std::size_t>(c)];
            const int count =
                kind.sweeps == 0
                    ? 0
                    : std::max(1, static_cast<int>(std::lround(kind.sweeps * sweeps_scale)));
            for (int i = 0; i < count; ++i) {
                sweep_plan p;
                p.view = static_cast<int>(v);
                p.condition = c;
                // The first sweeps of each third go beyond, so that even
                // a small run has some.
                p.beyond = (i % 3) < kind.beyond_thirds;
                p.peers = true;
                p.seed = seeds.next();
                plans.push_back(p);
            }
        }
        // The nine-capture sweeps: good light, dark, over-exposed (the
        // first, fourth and fifth conditions).
        for (int c : {0, 3, 4})
            for (int i = 0; i < longer; ++i) {
                sweep_plan p;
                p.view = static_cast<int>(v);
                p.condition = c;
                p.captures = long_captures;
                p.seed = seeds.next();
                plans.push_back(p);
            }
    }
    return plans;
}

optics draw_optics(const condition &c, const view &v, int truth, random_stream &r)
{
    optics lens;
    lens.subject = &v.as(c.subject);
    lens.truth = truth;
    lens.chip = c.noisier_sensor ? noisier_sensor : standard_sensor;
    lens.blur_rate = r.uniform(blur_rate_low, blur_rate_high);
    switch (c.exposure) {
    case light::dark:
        lens.exposure = r.log_uniform(0.004, 0.03);
        break;
    case light::very_dark: {
        // The mean of the measured rows at 0.1 to 0.5 % of full scale.
        const double share = r.log_uniform(0.001, 0.005);
        const double mean = mean_level(*lens.subject, measured_rows);
        lens.exposure = mean > 0 ? std::min(1.0, share * 65535.0 / mean) : 1.0;
        break;
    }
    case light::over:
        lens.exposure = r.log_uniform(3, 10);
        break;
    case light::four_hundredth:
        lens.exposure = r.uniform(0.5, 1.0) / 400;
        break;
    case light::bright_subject:
        lens.exposure = r.uniform(0.5, 1.0) / bright_subject_dimming;
        break;
    default:
        lens.exposure = r.uniform(0.5, 1.0);
        break;
    }
    return lens;
}

sweep_result run_sweep(const sweep_plan &plan, const std::vector<view> &views)
{
    const view &v = views[static_cast<std::size_t>(plan.view)];
    const condition &kind = conditions()[static_cast<std::size_t>(plan.condition)];
    random_stream r(plan.seed);
    sweep_result result;
    result.plan = plan;
    result.count = plan.captures;
    const int first = plan.captures == sweep_captures ? sweep_first : long_first;
    const int last = first + (plan.captures - 1) * sweep_step;
    if (plan.captures != sweep_captures) {
        // Where a five-capture sweep over 1000 ... 1400 would miss the
        // focus, or nearly: up to 150 settings beyond either of its ends,
        // which keeps it 50 or more inside the nine's.
        const int beyond = static_cast<int>(r.uniform() * 151);
        result.truth = r.uniform() < 0.5 ? sweep_first - beyond : sweep_last + beyond;
    } else if (!plan.beyond) {
        // Between the second and the fourth setting, give or take half a
        // step: the host centred its sweep on where it expected the focus.
        const int low = first + sweep_step / 2, high = last - sweep_step / 2;
        result.truth = low + static_cast<int>(r.uniform() * (high - low + 1));
    } else {
        const int beyond = 100 + static_cast<int>(r.uniform() * 201);
        result.truth = r.uniform() < 0.5 ? first - beyond : last + beyond;
    }
    result.lens = draw_optics(kind, v, result.truth, r);
    // Whole frames where the peers look at them; else the measured rows.
    const int rows = plan.peers ? frame_rows : measured_rows;
    for (int i = 0; i < plan.captures; ++i) {
        const int setting = first + i * sweep_step;
        const capture_image capture = capture_at(result.lens, setting, rows, r);
        vornelfocus_capture_report &report = result.capture[i];
        report.size = sizeof report;
        result.position[i] = setting;
        result.value[i] = cal_fpal_report(0, capture.header(), &report);
        if (plan.peers) {
            double measures[measure_count];
            measure_peers(capture, measures);
            measures[fixed_measure] = result.value[i];
            for (int m = 0; m < measure_count; ++m)
                result.peers.measure[m][i] = measures[m];
        }
    }
    result.report.size = sizeof result.report;
    result.answer = cal_f_peak_report(plan.captures, result.position, result.value, result.capture,
                                      &result.report);
    result.error = result.answer - result.truth;
    if (plan.peers) {
        for (int m = 0; m < measure_count; ++m)
            for (int f = 0; f < fit_count; ++f)
                result.peers.answer[m][f] = fit_answer(f, result.position, result.peers.measure[m]);
        result.peers.answer[fixed_measure][chords_fit] = result.answer; // the library's own
    }
    return result;
}

std::vector<sweep_result> run_sweeps(const std::vector<sweep_plan> &plans,
                                     const std::vector<view> &views, int threads)
{
    return run_in_parallel<sweep_result>(plans, threads,
                                         [&](const auto &plan) { return run_sweep(plan, views); });
}

} // namespace vfeval
