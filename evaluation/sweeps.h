// The sweeps of the evaluation: where the focus lies, how the optics blur
// and expose each capture, and what the library's report functions make of
// them (cal_fpal_report on each capture, cal_f_peak_report on the sweep);
// beside them, for the five-capture sweeps, the peers' measures of the
// same captures.
#ifndef VORNELFOCUS_EVALUATION_SWEEPS_H
#define VORNELFOCUS_EVALUATION_SWEEPS_H

#include "conditions.h"
#include "peers.h"
#include "simulate.h"
#include "vornelfocus.h"

#include <cstdint>
#include <vector>

namespace vfeval {

struct sweep_plan {
    int view = 0;
    int condition = 0;
    bool beyond = false;           // the focus 100 to 300 settings beyond an end
    int captures = sweep_captures; // or long_captures
    bool peers = false;            // measure the peers too (whole frames)
    std::uint64_t seed = 0;
};

// Every view, every condition: its five-capture sweeps (`sweeps_scale`
// times the condition's own count, at least one), and `longer` nine-capture
// sweeps a view in good light, dark and over-exposed with the focus where
// the five would mostly miss it; each with its own seed.
std::vector<sweep_plan> plan_sweeps(std::size_t views, double sweeps_scale, int longer,
                                    std::uint64_t seed);

// The lens of a sweep or a loop run: a blur rate and an exposure drawn for
// the condition (the subject's form set from it).
optics draw_optics(const condition &c, const view &v, int truth, random_stream &r);

struct sweep_result {
    sweep_plan plan;
    int truth = 0; // the true focus setting
    optics lens;
    int count = 0; // captures
    int position[long_captures] = {};
    int value[long_captures] = {};
    vornelfocus_capture_report capture[long_captures] = {};
    vornelfocus_sweep_report report = {};
    int answer = 0;   // cal_f_peak_report's
    int error = 0;    // answer - truth
    peer_sweep peers; // five-capture sweeps with plan.peers only

    bool longer() const { return count > sweep_captures; }
    bool failed() const { return error > off_limit || error < -off_limit; }
    bool flagged() const { return report.verdict != VORNELFOCUS_VERDICT_CLEAR; }
    bool extends() const
    {
        return report.next_step == VORNELFOCUS_NEXT_EXTEND_LOWER ||
               report.next_step == VORNELFOCUS_NEXT_EXTEND_HIGHER;
    }
    bool extends_toward_focus() const
    {
        return report.next_step == (truth < position[0] ? VORNELFOCUS_NEXT_EXTEND_LOWER
                                                        : VORNELFOCUS_NEXT_EXTEND_HIGHER);
    }
};

// Simulates and measures one sweep.
sweep_result run_sweep(const sweep_plan &plan, const std::vector<view> &views);

// All of them, over `threads` threads; the results in plan order.
std::vector<sweep_result> run_sweeps(const std::vector<sweep_plan> &plans,
                                     const std::vector<view> &views, int threads);

} // namespace vfeval

#endif
