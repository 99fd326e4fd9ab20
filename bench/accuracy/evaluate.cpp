#include "evaluate.h"

#include "simulate.h"
#include "verdicts.h"
#include "vornelfocus.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <thread>

namespace vfacc {

const char *exposure_name(exposure e)
{
    switch (e) {
    case exposure::dark:
        return "dark";
    case exposure::over:
        return "over-exposed";
    default:
        return "good light";
    }
}

const char *subject_name(subject s)
{
    switch (s) {
    case subject::horizontal:
        return "mostly horizontal edges";
    case subject::detail_below:
        return "detail mostly below row 100";
    default:
        return "other subjects";
    }
}

namespace {

// The capture never needs more rows than the measured ones and the reach
// of the widest disk: 700 settings from the focus at 20 settings a pixel.
constexpr int view_rows = measured_rows + 40;
constexpr double widest_gap = 700;
constexpr double blur_rate_low = 20; // settings per pixel of radius
constexpr double blur_rate_high = 50;
constexpr double sharpest_radius = 0.6; // what the lens gives in focus

// Judged on the sharp scene: differences between columns are what the
// focus value sees; when they are small beside those between rows, the
// subject's edges are horizontal; when they are small beside those of the
// whole height, the detail lies below the measured rows.
constexpr double faint_share = 0.5;

subject classify(const scene &s)
{
    const detail_figures d = measure_detail(s, measured_rows);
    if (d.across_first < faint_share * d.down_first)
        return subject::horizontal;
    if (d.across_first < faint_share * d.across_all)
        return subject::detail_below;
    return subject::ordinary;
}

double log_uniform(random_stream &r, double low, double high)
{
    return std::exp(r.uniform(std::log(low), std::log(high)));
}

} // namespace

bool make_views(const std::string &folder, const std::vector<std::string> &names, bool every_turn,
                std::vector<view> *views, std::string *error)
{
    for (const std::string &name : names) {
        scene s;
        if (!load_scene(folder + "/" + name + ".png", &s, error))
            return false;
        for (int turns = 0; turns < 4; turns += every_turn ? 1 : 3) {
            const scene turned = turn_scene(s, turns);
            if (turned.width < 256 || turned.height < view_rows)
                continue;
            view v;
            v.quarter_turns = turns;
            v.kind = classify(turned);
            v.rows = top_rows(turned, view_rows);
            views->push_back(std::move(v));
        }
    }
    return true;
}

std::vector<sweep_plan> plan_sweeps(std::size_t views, int inside, int outside, int longer,
                                    std::uint64_t seed)
{
    std::vector<sweep_plan> plans;
    random_stream seeds(seed);
    for (std::size_t v = 0; v < views; ++v)
        for (exposure light : {exposure::good, exposure::dark, exposure::over})
            for (int i = 0; i < inside + outside + longer; ++i) {
                sweep_plan p;
                p.view = static_cast<int>(v);
                p.light = light;
                p.inside = i < inside || i >= inside + outside;
                p.captures = i < inside + outside ? sweep_captures : long_captures;
                p.seed = seeds.next();
                plans.push_back(p);
            }
    return plans;
}

sweep_result run_sweep(const sweep_plan &plan, const std::vector<view> &views)
{
    const view &v = views[static_cast<std::size_t>(plan.view)];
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
        const int five_last = sweep_first + (sweep_captures - 1) * sweep_step;
        const int beyond = static_cast<int>(r.uniform() * 151);
        result.truth = r.uniform() < 0.5 ? sweep_first - beyond : five_last + beyond;
    } else if (plan.inside) {
        // Between the second and the fourth setting, give or take half a
        // step: the host centred its sweep on where it expected the focus.
        const int low = first + sweep_step / 2, high = last - sweep_step / 2;
        result.truth = low + static_cast<int>(r.uniform() * (high - low + 1));
    } else {
        // Beyond either end by more than the failure limit, so that the
        // nearest end is itself a failure.
        const int beyond = off_limit + 10 + static_cast<int>(r.uniform() * 241);
        result.truth = r.uniform() < 0.5 ? first - beyond : last + beyond;
    }
    result.blur_rate = r.uniform(blur_rate_low, blur_rate_high);
    switch (plan.light) {
    case exposure::dark:
        result.exposure_level = log_uniform(r, 0.004, 0.03);
        break;
    case exposure::over:
        result.exposure_level = log_uniform(r, 3, 10);
        break;
    default:
        result.exposure_level = r.uniform(0.5, 1.0);
        break;
    }
    const sensor chip;
    std::set<std::string> codes;
    result.clipped_max = 0;
    result.mean_green_min = 65535;
    for (int i = 0; i < plan.captures; ++i) {
        const int setting = first + i * sweep_step;
        const double gap =
            std::min(widest_gap, std::fabs(static_cast<double>(setting - result.truth)));
        const double defocus = gap / result.blur_rate;
        const double radius = std::sqrt(sharpest_radius * sharpest_radius + defocus * defocus);
        const vftool::image48 capture =
            simulate_capture(v.rows, radius, result.exposure_level, chip, measured_rows, r);
        const int value = cal_fpal(0, capture.header());
        result.position[i] = setting;
        result.value[i] = value;
        const vftool::capture_figures figures = vftool::measure_capture(capture, 0);
        result.clipped_max = std::max(result.clipped_max, figures.clipped_share);
        result.mean_green_min = std::min(result.mean_green_min, figures.mean_green);
        for (const vftool::warning &w : vftool::capture_warnings(figures, value))
            codes.insert(w.code);
    }
    const std::vector<int> positions(result.position, result.position + plan.captures);
    const std::vector<int> values(result.value, result.value + plan.captures);
    // The five that the tool's sweep hands to cal_f_peak: all of them for
    // a five-capture sweep, the highest and its neighbours for a longer one.
    const std::vector<std::size_t> five = vftool::choose_five(positions, values);
    int at[sweep_captures], of[sweep_captures];
    for (int i = 0; i < sweep_captures; ++i) {
        at[i] = positions[five[static_cast<std::size_t>(i)]];
        of[i] = values[five[static_cast<std::size_t>(i)]];
    }
    result.answer =
        cal_f_peak(at[0], of[0], at[1], of[1], at[2], of[2], at[3], of[3], at[4], of[4]);
    result.error = result.answer - result.truth;
    const vftool::sweep_verdict verdict = vftool::judge_sweep(positions, values);
    result.confidence = verdict.confidence;
    for (const vftool::warning &w : verdict.warnings)
        codes.insert(w.code);
    result.warnings.assign(codes.begin(), codes.end());
    return result;
}

std::vector<sweep_result> run_sweeps(const std::vector<sweep_plan> &plans,
                                     const std::vector<view> &views, int threads)
{
    std::vector<sweep_result> results(plans.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < plans.size(); i = next++)
            results[i] = run_sweep(plans[i], views);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread &t : pool)
        t.join();
    return results;
}

} // namespace vfacc
