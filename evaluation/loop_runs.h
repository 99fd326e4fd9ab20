// The ways a host can focus, run against the simulated optics on the same
// runs: the library's autofocus run with each of its measures, the example
// loop the project shipped with 1.1, one sweep of five and one of nine
// judged by the report functions, and the peers' plain loops (a measure
// over the frame, extended toward the higher end, a fit through the top).
#ifndef VORNELFOCUS_EVALUATION_LOOP_RUNS_H
#define VORNELFOCUS_EVALUATION_LOOP_RUNS_H

#include "conditions.h"
#include "example_loop_1_1.h"
#include "plain_loop.h"

#include <cstdint>
#include <vector>

namespace vfeval {

constexpr int loop_budget = 16; // captures the example loop may spend
constexpr int run_budget = 0;   // the library run's plan: its default budget
constexpr int peer_budget = 30; // captures a peer loop may spend

enum class way_kind {
    library_run,  // vornelfocus_autofocus_* with `measure`
    example_loop, // example_loop_1_1
    one_sweep,    // `captures` at the first sweep's step, moved to unless failed
    peer_loop,    // the peers' measure `measure` (peers.h), fit `fit`
};

struct focus_way {
    const char *name;
    way_kind kind;
    int measure = 0;
    int fit = 0;
    int captures = 0;
};

// Every way, in the order of the tables.
const std::vector<focus_way> &focus_ways();
constexpr int way_count = 11;
constexpr int run_fixed_way = 0; // the library run, VORNELFOCUS_MEASURE_FIXED
constexpr int run_gradient_way = 1;
constexpr int example_way = 2;
constexpr int first_peer_way = 5; // and every one after it

struct loop_plan {
    int view = 0;
    int condition = 0;
    bool grey = false; // the library run gets 16-bit grey captures, else 48-bit
    std::uint64_t seed = 0;
};

// What one way of focusing did: moved (and where), or reported a failure.
struct focus_outcome {
    bool moved = false;
    int error = 0; // setting - truth, when moved
    int captures = 0;
    // The library run's last step (action 0: it never ended, or refused).
    int result = 0; // begin's refusal or feed's error, else 0
    vornelfocus_autofocus_step step = {};
    int highest_exposure = 1000, lowest_exposure = 1000; // per mille, as asked
    // The first thing the run did against what the header promises (null:
    // nothing): a capture or a move outside the travel, an exposure beyond
    // its bounds, a range outside the travel, more captures than its
    // budget, a count of captures other than those fed.
    const char *broken = nullptr;
    vornelfocus_autofocus_step broken_step = {}; // the step that did it
    // Moved with the ending "focused" (a clear answer) on a verdict that is
    // not clear: told, not counted as broken.
    bool focused_unclear = false;

    bool wrong() const { return moved && (error > off_limit || error < -off_limit); }
    bool within() const { return moved && !wrong(); }
};

struct loop_result {
    loop_plan plan;
    int truth = 0;
    int first = 0, last = 0;     // the first sweep's range
    int lowest = 0, highest = 0; // the motor's travel
    example_result example = {};
    focus_outcome way[way_count];
};

// `runs` a view and condition, each with its own seed.
std::vector<loop_plan> plan_loops(std::size_t views, int runs, std::uint64_t seed);

std::vector<loop_result> run_loops(const std::vector<loop_plan> &plans,
                                   const std::vector<view> &views, int threads);

} // namespace vfeval

#endif
