// The closed-loop autofocus of examples/autofocus run against the simulated
// optics: any scene, any start, in every condition; beside it, on the same
// optics, one sweep of five over the loop's first range and one of nine
// around it, moved to when their verdict is not failed.
#ifndef VORNELFOCUS_EVALUATION_LOOP_RUNS_H
#define VORNELFOCUS_EVALUATION_LOOP_RUNS_H

#include "autofocus_loop.h"
#include "conditions.h"

#include <cstdint>
#include <vector>

namespace vfeval {

constexpr int loop_budget = 16; // captures a run may spend
constexpr int motor_lowest = 0; // the settings the motor reaches
constexpr int motor_highest = 3000;

struct loop_plan {
    int view = 0;
    int condition = 0;
    std::uint64_t seed = 0;
};

// What one way of focusing did: moved (and where), or reported a failure.
struct focus_outcome {
    bool moved = false;
    int error = 0; // setting - truth, when moved
    int captures = 0;

    bool wrong() const { return moved && (error > off_limit || error < -off_limit); }
};

struct loop_result {
    loop_plan plan;
    int truth = 0;
    int first = 0, last = 0; // the first sweep's range
    autofocus_result loop = {};
    focus_outcome closed, five, nine;
};

// `runs` a view and condition, each with its own seed.
std::vector<loop_plan> plan_loops(std::size_t views, int runs, std::uint64_t seed);

std::vector<loop_result> run_loops(const std::vector<loop_plan> &plans,
                                   const std::vector<view> &views, int threads);

} // namespace vfeval

#endif
