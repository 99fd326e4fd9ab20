/*
 * Plans simulated focusing runs and carries them out. plan_loops lays out the seeded plans;
 * run_loops spreads them over threads, where run_loop draws a geometry and a lens from the plan's
 * seed and tries the ways of focus_ways on them in turn. Blurred light is shared by the ways of
 * one run, since it depends on the lens and the setting alone. Noise is separate for each way,
 * except that the peer loops share one set of captures. Changing state stays local to one run, so
 * a plan's result need not depend on the thread count.
 */
#include "loop_runs.h"

#include "parallel.h"
#include "peers.h"
#include "simulate.h"
#include "sweeps.h"

#include <algorithm>
#include <map>

namespace vfeval {

// The order is tied to the header's constants: run_fixed_way, run_gradient_way, example_way and
// first_peer_way (0, 1, 2 and 5) index this list, and run_loop reads way_count entries from it, so
// a shorter list would be read past its end. The numbers after the kind fill measure, fit and
// captures, which is why the single sweeps pass 0, 0 before their 5 or 9.
const std::vector<focus_way> &focus_ways()
{
    static const std::vector<focus_way> list = {
        {"library run, fixed measure", way_kind::library_run, VORNELFOCUS_MEASURE_FIXED},
        {"library run, gradient measure", way_kind::library_run, VORNELFOCUS_MEASURE_GRADIENT},
        {"example loop of 1.1", way_kind::example_loop},
        {"one sweep of five", way_kind::one_sweep, 0, 0, 5},
        {"one sweep of nine", way_kind::one_sweep, 0, 0, 9},
        {"Tenengrad, whole frame, parabola", way_kind::peer_loop, 4, 1},
        {"Tenengrad, whole frame, Gaussian", way_kind::peer_loop, 4, 2},
        {"Tenengrad, measured rows, parabola", way_kind::peer_loop, 3, 1},
        {"variance of Laplacian, whole frame, parabola", way_kind::peer_loop, 2, 1},
        {"Brenner, whole frame, parabola", way_kind::peer_loop, 6, 1},
        {"normalised variance, whole frame, parabola", way_kind::peer_loop, 8, 1},
    };
    return list;
}

namespace {

// A host captures more than this only when the run never ends.
constexpr int runaway_captures = 200;
// The exposures a plan that leaves its bounds 0 may ask for, per mille of
// the first capture's: 1000 / 16 to 1000 x 16.
constexpr int exposure_bounds[2] = {1000 / 16, 1000 * 16};

// The light through the lens at each setting one run asks for, blurred
// once and exposed by every way that captures there.
struct light_cache {
    const optics *lens = nullptr;
    std::map<int, light_plane> planes;

    // lens must be set before the first call. The reference stays valid while other settings are
    // added, because a std::map does not move its elements.
    const light_plane &at(int setting)
    {
        auto found = planes.find(setting);
        if (found == planes.end())
            found = planes.emplace(setting, defocused_light(*lens, setting, frame_rows)).first;
        return found->second;
    }
};

// The camera the example loop and the single sweeps drive: 48-bit captures
// of the measured rows (all cal_fpal reads), the last one held until the
// next, and the motor.
struct simulated_camera {
    const optics *lens = nullptr;
    light_cache *light = nullptr;
    random_stream noise{0};
    capture_image image;
    // Stays -1 until move is called; capturing at a setting does not change it.
    int position = -1;
    int captures = 0;
};

// context is the simulated_camera itself. The image is kept in the camera, not in a local, so that
// the header returned can still be read after this call.
const vornelfocus_image_header *capture(void *context, int setting)
{
    simulated_camera &camera = *static_cast<simulated_camera *>(context);
    camera.image = expose(*camera.lens, camera.light->at(setting), measured_rows, 1.0,
                          pixel_form::rgb48, camera.noise);
    ++camera.captures;
    return camera.image.header();
}

int move(void *context, int setting)
{
    static_cast<simulated_camera *>(context)->position = setting;
    return 0;
}

// One sweep of `count` captures from first at step, judged as a whole.
focus_outcome one_sweep(simulated_camera &camera, const run_geometry &g, int first, int count)
{
    // Settings outside the travel are skipped, so the three lists stay in step with one another
    // but may be shorter than count.
    std::vector<int> settings, values;
    std::vector<vornelfocus_capture_report> reports;
    for (int i = 0; i < count; ++i) {
        const int setting = first + i * g.step;
        if (!g.reaches(setting))
            continue;
        vornelfocus_capture_report report{};
        report.size = sizeof report;
        // The capture is measured at once, before the next one replaces the camera's image.
        values.push_back(cal_fpal_report(0, capture(&camera, setting), &report));
        settings.push_back(setting);
        reports.push_back(report);
    }
    vornelfocus_sweep_report sweep{};
    sweep.size = sizeof sweep;
    const int answer = cal_f_peak_report(static_cast<int>(settings.size()), settings.data(),
                                         values.data(), reports.data(), &sweep);
    focus_outcome out;
    // A doubtful verdict still counts as a move.
    out.moved = sweep.verdict != VORNELFOCUS_VERDICT_FAILED;
    // Filled in even when the verdict failed; wrong() and within() test moved first, so it does
    // not count there.
    out.error = answer - g.truth;
    out.captures = static_cast<int>(settings.size());
    return out;
}

// The library's run as a host drives it: whole frames at the exposure each
// step asks for, until it moves or fails.
focus_outcome library_run(const optics &lens, light_cache &light, const run_geometry &g,
                          int measure, pixel_form form, random_stream noise)
{
    // A refused begin returns with its code in result and the step still zero. The noise stream is
    // this call's own copy, so the captures spent here do not shift another way's noise.
    focus_outcome out;
    vornelfocus_autofocus_plan plan{};
    plan.size = sizeof plan;
    plan.first = g.first;
    plan.last = g.last();
    plan.lowest = g.lowest;
    plan.highest = g.highest;
    plan.budget = run_budget;
    plan.measure = measure;
    vornelfocus_autofocus *run = nullptr;
    out.result = vornelfocus_autofocus_begin(&plan, &run);
    if (out.result != 0)
        return out;
    vornelfocus_autofocus_step step{};
    step.size = sizeof step;
    // Keeps the first breach with the step that caused it; later ones are ignored, and the run
    // carries on to its end.
    auto breaks = [&](bool broken, const char *what) {
        if (broken && !out.broken) {
            out.broken = what;
            out.broken_step = step;
        }
    };
    for (;;) {
        const int action = vornelfocus_autofocus_next(run, &step);
        // A range comes with extend, widen and refine (both 0 otherwise).
        const bool ranged = step.next_step == VORNELFOCUS_NEXT_EXTEND_LOWER ||
                            step.next_step == VORNELFOCUS_NEXT_EXTEND_HIGHER ||
                            step.next_step == VORNELFOCUS_NEXT_WIDEN ||
                            step.next_step == VORNELFOCUS_NEXT_REFINE;
        breaks(ranged && (!g.reaches(step.next_from) || !g.reaches(step.next_to)),
               "reported a range outside the travel");
        // Checked before this step's capture is added, so both sides count the images fed so far.
        breaks(step.captures != out.captures, "counted other captures than those fed");
        if (action != VORNELFOCUS_AUTOFOCUS_CAPTURE) {
            out.moved = action == VORNELFOCUS_AUTOFOCUS_MOVE;
            out.error = step.setting - g.truth;
            // A negative action is an error and is kept; a failure the run reports itself leaves 0
            // here, with moved false.
            out.result = action < 0 ? action : 0;
            breaks(out.moved && !g.reaches(step.setting), "moved outside the travel");
            out.focused_unclear = step.ending == VORNELFOCUS_ENDING_FOCUSED &&
                                  step.verdict != VORNELFOCUS_VERDICT_CLEAR;
            break;
        }
        breaks(!g.reaches(step.setting), "asked for a capture outside the travel");
        // The lower bound is an integer division, 1000 / 16 = 62, so a request of 62.5 rounded
        // down still passes.
        breaks(step.exposure_permille < exposure_bounds[0] ||
                   step.exposure_permille > exposure_bounds[1],
               "asked for an exposure beyond its bounds");
        // With a budget of 16, the sixteenth capture is asked for when 15 are fed and passes; a
        // seventeenth is a breach.
        breaks(out.captures >= step.budget, "asked for more captures than its budget");
        // Leaves without copying the last step, so out.step keeps action 0, and result -1 is what
        // sane_loops prints as "never ended".
        if (out.captures >= runaway_captures) {
            out.step.action = 0;
            out.result = -1;
            vornelfocus_autofocus_end(run);
            return out;
        }
        out.highest_exposure = std::max(out.highest_exposure, step.exposure_permille);
        out.lowest_exposure = std::min(out.lowest_exposure, step.exposure_permille);
        // The light for a setting may come from the cache, but exposure and noise are applied
        // anew, so a repeated setting gives a new image. 1500 per mille becomes a factor of 1.5.
        const capture_image image = expose(lens, light.at(step.setting), frame_rows,
                                           step.exposure_permille / 1000.0, form, noise);
        ++out.captures;
        const int fed = vornelfocus_autofocus_feed(run, step.setting, image.header());
        // The capture is already counted when feed refuses it, and out.step then holds the step
        // that asked for it.
        if (fed < 0) {
            out.result = fed;
            break;
        }
    }
    out.step = step;
    vornelfocus_autofocus_end(run);
    return out;
}

// The peers' captures of one run: whole frames at the first exposure,
// each measured by every peer once, shared by every peer loop (as one
// camera's captures would be).
struct peer_captures {
    const optics *lens = nullptr;
    light_cache *light = nullptr;
    random_stream noise{0};
    std::map<int, std::vector<double>> measures;

    // The first loop to ask for a setting fixes its noise; later loops read the same numbers, so
    // they differ by measure, fit and path, not by luck.
    const std::vector<double> &at(int setting)
    {
        auto found = measures.find(setting);
        if (found == measures.end()) {
            const capture_image image =
                expose(*lens, light->at(setting), frame_rows, 1.0, pixel_form::grey16, noise);
            std::vector<double> m(measure_count);
            measure_peers(image, m.data());
            found = measures.emplace(setting, std::move(m)).first;
        }
        return found->second;
    }
};

// The plain loop over the peers' measure of the way.
focus_outcome peer_loop(peer_captures &peers, const run_geometry &g, const focus_way &way)
{
    const plain_outcome plain = plain_loop(
        [&](int setting) { return peers.at(setting)[static_cast<std::size_t>(way.measure)]; }, g,
        way.fit, peer_budget);
    focus_outcome out;
    out.moved = true;
    out.error = plain.setting - g.truth;
    // The loop's own count, not the frames exposed here, so a loop that reuses another's captures
    // still pays for them.
    out.captures = plain.captures;
    return out;
}

loop_result run_loop(const loop_plan &plan, const std::vector<view> &views)
{
    const view &v = views[static_cast<std::size_t>(plan.view)];
    const condition &kind = conditions()[static_cast<std::size_t>(plan.condition)];
    // All randomness of the run comes from this stream, in a fixed order: geometry, optics, the
    // peers' noise, then one seed a way. An added or moved draw changes what follows it for the
    // same seed.
    random_stream r(plan.seed);
    const run_geometry g = draw_geometry(kind.beyond_thirds, kind.short_travel, r);
    loop_result result;
    result.plan = plan;
    result.truth = g.truth;
    result.first = g.first;
    result.last = g.last();
    result.lowest = g.lowest;
    result.highest = g.highest;

    const optics lens = draw_optics(kind, v, g.truth, r);
    light_cache light;
    light.lens = &lens;
    peer_captures peers;
    peers.lens = &lens;
    peers.light = &light;
    peers.noise = random_stream(r.next());
    const std::vector<focus_way> &ways = focus_ways();
    for (int w = 0; w < way_count; ++w) {
        const focus_way &way = ways[static_cast<std::size_t>(w)];
        // Drawn for the peer loops too, though they use peers.noise, so a way's seed depends on
        // its place in the list and not on the kinds before it.
        const random_stream noise(r.next());
        focus_outcome &out = result.way[w];
        simulated_camera camera;
        camera.lens = &lens;
        camera.light = &light;
        camera.noise = noise;
        switch (way.kind) {
        case way_kind::library_run:
            out = library_run(lens, light, g, way.measure,
                              plan.grey ? pixel_form::grey16 : pixel_form::rgb48, noise);
            break;
        case way_kind::example_loop: {
            const example_camera interface {
                &camera, capture, move
            };
            const example_plan loop_plan{g.first, g.last(), g.lowest, g.highest, loop_budget, 0};
            example_autofocus(&interface, &loop_plan, &result.example);
            out.moved = result.example.status == example_focused;
            // If the loop never moved, position is still -1 and this figure means nothing; moved
            // is what tells the two apart.
            out.error = camera.position - g.truth;
            out.captures = camera.captures;
            break;
        }
        case way_kind::one_sweep:
            // Starts the longer sweep lower so that both share a middle: with first 1000 and step
            // 100, five run from 1000 to 1400 and nine from 800 to 1600, both around 1200.
            out = one_sweep(camera, g, g.first - (way.captures - 5) / 2 * g.step, way.captures);
            break;
        case way_kind::peer_loop:
            out = peer_loop(peers, g, way);
            break;
        }
    }
    return result;
}

} // namespace

// Colour and grey alternate along the whole list, so an even number of runs splits each view and
// condition in half. Seeds are drawn in list order; main filters by condition afterwards, so a
// kept run has the seed it has in the full list.
std::vector<loop_plan> plan_loops(std::size_t views, int runs, std::uint64_t seed)
{
    std::vector<loop_plan> plans;
    random_stream seeds(seed);
    for (std::size_t v = 0; v < views; ++v)
        for (int c = 0; c < condition_count(); ++c)
            for (int i = 0; i < runs; ++i)
                plans.push_back({static_cast<int>(v), c, (plans.size() & 1) != 0, seeds.next()});
    return plans;
}

// Results must come back in the order of the plans, since sane_loops compares them by index. views
// is shared by reference and has to outlive the call.
std::vector<loop_result> run_loops(const std::vector<loop_plan> &plans,
                                   const std::vector<view> &views, int threads)
{
    return run_in_parallel<loop_result>(plans, threads,
                                        [&](const auto &plan) { return run_loop(plan, views); });
}

} // namespace vfeval
