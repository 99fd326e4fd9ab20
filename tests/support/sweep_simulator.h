// A focus sweep in miniature: captures of a subject whose detail fades with
// the distance from a known focus, with a chosen light, blur and noise, and
// a loop that steps an autofocus run over them as a host would.
#ifndef VORNELFOCUS_TEST_SWEEP_SIMULATOR_H
#define VORNELFOCUS_TEST_SWEEP_SIMULATOR_H

#include "support/images.h"

#include "vornelfocus.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace test_support {

struct sweep_simulator {
    int focus = 1200;  // the setting of best focus
    double blur = 150; // settings from the focus where the detail is halved
    int width = 256;
    int height = 100;
    double level = 20000;   // mean green sample at exposure 1000
    double contrast = 8000; // the detail's amplitude at focus, exposure 1000
    double noise = 0;       // the noise's deviation, in samples, at any exposure
    int flat_rows = 0;      // rows of flat grey above the subject
    double flat_level = -1; // their mean green sample at exposure 1000 (-1: level)
    // Above the focus the detail stays as at the focus (light spreading, a
    // measure that no longer falls): a plateau, with no peak to move to.
    bool level_above = false;
    std::uint64_t seed = 1;

    // The capture at setting with the exposure exposure_permille: columns
    // of a fixed random pattern, scaled by the detail left at that setting.
    image48 capture(int setting, int exposure_permille = 1000) const
    {
        image48 image(width, height);
        const double d = level_above && setting > focus ? 0.0 : (setting - focus) / blur;
        const double detail = contrast / (1.0 + d * d);
        const double scale = exposure_permille / 1000.0;
        std::uint64_t pattern = 0x9E3779B97F4A7C15ull;
        std::vector<double> column(static_cast<std::size_t>(width));
        for (double &c : column) {
            c = (static_cast<double>(step(pattern) % 2001) - 1000.0) / 1000.0;
        }
        std::uint64_t state =
            seed * 0x2545F4914F6CDD1Dull ^ static_cast<std::uint64_t>(setting + 0x100000);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                double v = level;
                if (y >= flat_rows) {
                    v += detail * column[static_cast<std::size_t>(x)];
                } else if (flat_level >= 0) {
                    v = flat_level;
                }
                v *= scale;
                if (noise > 0) {
                    // A sum of four uniforms: near enough a normal variate.
                    double u = 0;
                    for (int k = 0; k < 4; ++k) {
                        u += static_cast<double>(step(state) % 100000) / 100000.0 - 0.5;
                    }
                    v += noise * u * 1.7320508;
                }
                v = v < 0 ? 0 : (v > 65535 ? 65535 : v);
                image.set_green(x, y, static_cast<std::uint16_t>(v));
            }
        }
        return image;
    }

  private:
    static std::uint64_t step(std::uint64_t &s)
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return (s * 2685821657736338717ull) >> 16;
    }
};

// A plan over first..last in the travel lowest..highest, the rest default.
inline vornelfocus_autofocus_plan plan_of(int first, int last, int lowest = 0, int highest = 3000)
{
    vornelfocus_autofocus_plan plan{};
    plan.size = static_cast<int>(sizeof plan);
    plan.first = first;
    plan.last = last;
    plan.lowest = lowest;
    plan.highest = highest;
    return plan;
}

// What a run did: every step asked, and the last one.
struct run_trace {
    int begun = 0; // begin's result
    std::vector<vornelfocus_autofocus_step> steps;
    vornelfocus_autofocus_step last{};
};

// Steps a run of plan over the simulator's captures to its end, as the
// header's loop does.
inline run_trace run_over(const vornelfocus_autofocus_plan &plan, const sweep_simulator &sim)
{
    run_trace trace;
    vornelfocus_autofocus *run = nullptr;
    trace.begun = vornelfocus_autofocus_begin(&plan, &run);
    if (trace.begun != 0) {
        return trace;
    }
    for (int guard = 0; guard < 2000; ++guard) {
        vornelfocus_autofocus_step step{};
        step.size = static_cast<int>(sizeof step);
        const int action = vornelfocus_autofocus_next(run, &step);
        trace.steps.push_back(step);
        if (action != VORNELFOCUS_AUTOFOCUS_CAPTURE) {
            break;
        }
        const image48 image = sim.capture(step.setting, step.exposure_permille);
        vornelfocus_autofocus_feed(run, step.setting, image.header());
    }
    trace.last = trace.steps.back();
    vornelfocus_autofocus_end(run);
    return trace;
}

// A run held for one test, ended when the test ends.
struct run_holder {
    vornelfocus_autofocus *run = nullptr;
    int begun = 0;
    explicit run_holder(const vornelfocus_autofocus_plan &plan)
    {
        begun = vornelfocus_autofocus_begin(&plan, &run);
    }
    run_holder(const run_holder &) = delete;
    run_holder &operator=(const run_holder &) = delete;
    ~run_holder() { vornelfocus_autofocus_end(run); }
    vornelfocus_autofocus_step next()
    {
        vornelfocus_autofocus_step step{};
        step.size = static_cast<int>(sizeof step);
        vornelfocus_autofocus_next(run, &step);
        return step;
    }
};

} // namespace test_support

#endif
