// The sweeps of the accuracy evaluation: which scenes, orientations,
// exposures and focus placements are tried, and what the library and the
// tool's verdicts make of each sweep.
#ifndef VORNELFOCUS_ACCURACY_EVALUATE_H
#define VORNELFOCUS_ACCURACY_EVALUATE_H

#include "scenes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vfacc {

constexpr int sweep_captures = 5;
constexpr int sweep_first = 1000; // the settings of a five-capture sweep: 1000 ... 1400
constexpr int sweep_step = 100;
// The longer sweeps: nine captures, 800 ... 1600, of which the tool hands
// cal_f_peak the highest and its neighbours.
constexpr int long_captures = 9;
constexpr int long_first = 800;
constexpr int off_limit = 50;      // an answer more than this far from the truth is a failure
constexpr int measured_rows = 100; // the rows cal_fpal averages

enum class exposure {
    good,
    dark,
    over
};
const char *exposure_name(exposure e);

// Where a scene's detail lies, judged on its sharp first rows.
enum class subject {
    ordinary,
    horizontal,
    detail_below
};
const char *subject_name(subject s);

// One orientation of one photograph, cut to the rows a capture can reach.
struct view {
    scene rows; // the first rows (those that the disk can reach)
    int quarter_turns = 0;
    subject kind = subject::ordinary;
};

// Reads the photographs in `folder` named in `names` and makes their views:
// every quarter turn whose width is at least 256 (what cal_fpal needs).
bool make_views(const std::string &folder, const std::vector<std::string> &names, bool every_turn,
                std::vector<view> *views, std::string *error);

struct sweep_plan {
    int view = 0;
    exposure light = exposure::good;
    bool inside = true;            // the true focus lies within the sweep, 50 or more from its ends
    int captures = sweep_captures; // or long_captures
    std::uint64_t seed = 0;
};

// Every view, every exposure: `inside` five-capture sweeps with the focus
// inside the settings, `outside` with it beyond either end, and `longer`
// nine-capture sweeps with the focus where the five would mostly miss it;
// each with its own seed.
std::vector<sweep_plan> plan_sweeps(std::size_t views, int inside, int outside, int longer,
                                    std::uint64_t seed);

struct sweep_result {
    sweep_plan plan;
    int truth = 0;        // the true focus setting
    double blur_rate = 0; // settings per pixel of defocus radius
    double exposure_level = 0;
    int count = 0; // captures
    int position[long_captures];
    int value[long_captures];
    int answer = 0;                    // cal_f_peak, over the tool's choice of five
    int error = 0;                     // answer - truth
    double confidence = 0;             // the tool's figure
    double clipped_max = 0;            // largest clipped share of the captures
    double mean_green_min = 0;         // smallest mean green of the captures
    std::vector<std::string> warnings; // codes, each once, sorted

    bool longer() const { return count > sweep_captures; }
    bool failed() const { return error > off_limit || error < -off_limit; }
    bool warned() const { return !warnings.empty(); }
};

// Simulates and measures one sweep.
sweep_result run_sweep(const sweep_plan &plan, const std::vector<view> &views);

// All of them, over `threads` threads; the results in plan order.
std::vector<sweep_result> run_sweeps(const std::vector<sweep_plan> &plans,
                                     const std::vector<view> &views, int threads);

} // namespace vfacc

#endif
