// The conditions the evaluation tries, each a way a sweep meets the
// library: the light, the sensor, where the subject's detail lies and where
// the focus lies against the sweep.
#ifndef VORNELFOCUS_EVALUATION_CONDITIONS_H
#define VORNELFOCUS_EVALUATION_CONDITIONS_H

#include "scenes.h"

#include <string>
#include <vector>

namespace vfeval {

constexpr int off_limit = 50;      // an answer more than this far from the truth is a failure
constexpr int measured_rows = 100; // the rows cal_fpal averages
constexpr int frame_rows = 256;    // the rows of a whole frame, for the peers
constexpr int flat_rows = 150;     // flat grey above the subject, "detail below the measured rows"

// The five-capture sweep: 1000 ... 1400.
constexpr int sweep_captures = 5;
constexpr int sweep_first = 1000;
constexpr int sweep_step = 100;
constexpr int sweep_last = sweep_first + (sweep_captures - 1) * sweep_step;
// The nine-capture sweep: 800 ... 1600.
constexpr int long_captures = 9;
constexpr int long_first = 800;

enum class light {
    good,           // the brightest sample of the file at 50 to 100 % of full scale
    dark,           // at 0.4 to 3 %
    very_dark,      // the mean at 0.1 to 0.5 % of full scale
    over,           // 3 to 10 times full scale, clipped
    four_hundredth, // good light at 1/400 of the exposure
    bright_subject  // good light on the photograph, its bright subject 8 to 16 times full scale
};

enum class detail {
    as_is,            // the photograph
    below_flat,       // flat_rows of flat grey above it
    horizontal_edges, // its rows made constant
    black_and_bright, // bands of black rows through it, more rows black than not
    bright_subject,   // dimmed 16 times, white spots just below the measured rows
    below_black,      // flat_rows of black above it
    fine_texture,     // a texture of single samples over it, as a satellite picture has
};
constexpr int detail_forms = 7;
// The photograph's share of the light in detail::bright_subject: the spots
// are white, the rest this much of the photograph.
constexpr double bright_subject_dimming = 1.0 / 16;

struct condition {
    const char *name;
    light exposure;
    bool noisier_sensor;
    detail subject;
    int beyond_thirds; // of the sweeps, thirds with the focus 100 to 300 beyond an end
    int sweeps;        // five-capture sweeps a view in the full run (0: loop runs only)
    bool usable;       // the captures hold detail to find the focus by
    bool short_travel; // loop runs: the motor reaches 30 to 400 settings either side of focus
};

// Every condition, in the order of the tables; those the single sweeps try
// come first.
const std::vector<condition> &conditions();
int condition_count();
int sweep_condition_count();

// One orientation of one photograph, cut to the rows a frame and its blur
// can reach, in each form of `detail`.
struct view {
    std::string name;
    int quarter_turns = 0;
    scene forms[detail_forms]; // by detail
    const scene &as(detail d) const { return forms[static_cast<int>(d)]; }
};

// Reads the photographs in `folder` named in `names` and makes their views:
// every quarter turn (or the first and the last) whose width is at least
// 256 (what cal_fpal needs) and whose height holds the measured rows.
bool make_views(const std::string &folder, const std::vector<std::string> &names, bool every_turn,
                std::vector<view> *views, std::string *error);

} // namespace vfeval

#endif
