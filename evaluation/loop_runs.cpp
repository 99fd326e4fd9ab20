/*
 * Draws a focusing problem from a seed, runs autofocus() on it through a simulated camera, then
 * takes two single sweeps on the same optics for comparison. A plan holds a view, a condition and
 * a seed, and the run's random draws start from that one seed, so the result does not depend on
 * which thread takes the plan. The loop reaches the camera through two callbacks that receive it
 * as an untyped context pointer. The single sweeps call the capture callback directly and never
 * move the motor.
 */
#include "loop_runs.h"

#include "parallel.h"
#include "simulate.h"
#include "sweeps.h"

namespace vfeval {

namespace {

// The camera the loop drives: the optics of the run, its noise, the last
// capture (which the loop reads before it asks for the next) and the motor.
struct simulated_camera {
    optics lens;
    random_stream noise{0};
    capture_image image;
    int position = -1;
    int captures = 0;
};

const vornelfocus_image_header *capture(void *context, int setting)
{
    simulated_camera &camera = *static_cast<simulated_camera *>(context);
    // The image stays in the camera, so the header handed back outlives this call; the next
    // capture overwrites it.
    camera.image = capture_at(camera.lens, setting, measured_rows, camera.noise);
    ++camera.captures;
    return camera.image.header();
}

int move(void *context, int setting)
{
    static_cast<simulated_camera *>(context)->position = setting;
    return 0;
}

// One sweep of `count` captures from first at step, judged as a whole.
focus_outcome one_sweep(simulated_camera &camera, int truth, int first, int step, int count)
{
    std::vector<int> settings, values;
    std::vector<vornelfocus_capture_report> reports;
    for (int i = 0; i < count; ++i) {
        const int setting = first + i * step;
        // Settings the motor cannot reach are dropped, not clamped, so a sweep may be shorter than
        // asked. From 2600 at a step of 150, five captures shrink to 2600, 2750 and 2900.
        if (setting < motor_lowest || setting > motor_highest)
            continue;
        vornelfocus_capture_report report{};
        report.size = sizeof report;
        values.push_back(cal_fpal_report(0, capture(&camera, setting), &report));
        settings.push_back(setting);
        reports.push_back(report);
    }
    vornelfocus_sweep_report sweep{};
    sweep.size = sizeof sweep;
    const int answer = cal_f_peak_report(static_cast<int>(settings.size()), settings.data(),
                                         values.data(), reports.data(), &sweep);
    focus_outcome out;
    out.moved = sweep.verdict != VORNELFOCUS_VERDICT_FAILED;
    out.error = answer - truth;
    out.captures = static_cast<int>(settings.size());
    return out;
}

loop_result run_loop(const loop_plan &plan, const std::vector<view> &views)
{
    const view &v = views[static_cast<std::size_t>(plan.view)];
    const condition &kind = conditions()[static_cast<std::size_t>(plan.condition)];
    random_stream r(plan.seed);
    loop_result result;
    result.plan = plan;
    // Any start: a step of 50 to 150, the focus anywhere the motor reaches
    // but its last 700, and the first sweep placed around it as for the
    // sweeps (inside, or 100 to 300 beyond an end).
    const int step = 50 + static_cast<int>(r.uniform() * 101);
    // Truncation gives whole settings from 700 to 2300. The order of the draws is part of what a
    // seed means: moving one changes the run that a seed stands for.
    result.truth = 700 + static_cast<int>(r.uniform() * 1601);
    const bool beyond = (r.uniform() * 3) < kind.beyond_thirds;
    int first;
    if (beyond) {
        const int gap = 100 + static_cast<int>(r.uniform() * 201);
        first = r.uniform() < 0.5 ? result.truth + gap : result.truth - gap - 4 * step;
    } else {
        // With a step of 100 the offset runs from 50 to 350 in a range of 400, so the focus stays
        // about half a step or more inside both ends.
        const int offset = step / 2 + static_cast<int>(r.uniform() * (3 * step + 1));
        first = result.truth - offset;
    }
    result.first = first;
    result.last = first + 4 * step;

    simulated_camera camera;
    camera.lens = draw_optics(kind, v, result.truth, r);
    camera.noise = random_stream(r.next());
    const autofocus_camera interface {
        &camera, capture, move
    };
    const autofocus_plan loop_plan{result.first,  result.last, motor_lowest,
                                   motor_highest, loop_budget, 0};
    autofocus(&interface, &loop_plan, &result.loop);
    result.closed.moved = result.loop.status == AUTOFOCUS_FOCUSED;
    result.closed.error = camera.position - result.truth;
    result.closed.captures = camera.captures;

    // Copied after the loop has run, so all three cameras share one lens; each sweep then gets a
    // noise stream of its own.
    simulated_camera five_camera = camera, nine_camera = camera;
    five_camera.noise = random_stream(r.next());
    nine_camera.noise = random_stream(r.next());
    result.five = one_sweep(five_camera, result.truth, first, step, 5);
    // Starts two steps earlier: for first 1000 and step 100 it covers 800 to 1600 around the
    // loop's 1000 to 1400.
    result.nine = one_sweep(nine_camera, result.truth, first - 2 * step, step, 9);
    return result;
}

} // namespace

std::vector<loop_plan> plan_loops(std::size_t views, int runs, std::uint64_t seed)
{
    std::vector<loop_plan> plans;
    random_stream seeds(seed);
    for (std::size_t v = 0; v < views; ++v)
        for (int c = 0; c < condition_count(); ++c)
            for (int i = 0; i < runs; ++i)
                plans.push_back({static_cast<int>(v), c, seeds.next()});
    return plans;
}

std::vector<loop_result> run_loops(const std::vector<loop_plan> &plans,
                                   const std::vector<view> &views, int threads)
{
    return run_in_parallel<loop_result>(plans, threads,
                                        [&](const auto &plan) { return run_loop(plan, views); });
}

} // namespace vfeval
