// How each way of focusing does per condition, the goals of the library's
// run against the peers' loops and the example loop, and one line a run.
#ifndef VORNELFOCUS_EVALUATION_LOOP_REPORT_H
#define VORNELFOCUS_EVALUATION_LOOP_REPORT_H

#include "loop_runs.h"

#include <string>
#include <vector>

namespace vfeval {

// Over the runs of one way of focusing.
struct outcome_tally {
    int runs = 0;
    int moved = 0;
    int wrong = 0;         // moved, and more than 50 off
    int reported = 0;      // a failure reported, nothing moved
    double mean_error = 0; // |error| of the moved runs
    int error_95 = 0;      // 95th percentile of |error| of the moved runs
    double mean_captures = 0;
    int captures_95 = 0; // 95th percentile of the captures a run
    int most_captures = 0;
    double within_share() const { return runs ? double(moved - wrong) / runs : 0; }
    double wrong_share() const { return runs ? double(wrong) / runs : 0; }
    double reported_share() const { return runs ? double(reported) / runs : 0; }
};

// condition -1: every run.
outcome_tally tally_outcomes(const std::vector<loop_result> &runs, int condition, int way);

// The peer loop that ends within 50 of focus most often in a condition
// (the first of equals).
int best_peer_way(const std::vector<loop_result> &runs, int condition);

// The goals of the library's run with one measure, checked on these runs.
struct run_goals {
    int conditions = 0;
    int beside_peers = 0;     // conditions where it is within 50 at least as often as the best peer
    int wrong_held = 0;       // conditions where its wrong settings keep to their limit
    int beside_example = 0;   // conditions where it is no worse than the example loop
    double good_within = 0;   // within 50 in good light: at least 99.5 %
    double mean_captures = 0; // at most 8
    int captures_95 = 0;      // at most 15
    bool met() const
    {
        return beside_peers == conditions && wrong_held == conditions && good_within >= 0.995 &&
               mean_captures <= 8 && captures_95 <= 15;
    }
};
run_goals measure_run_goals(const std::vector<loop_result> &runs, int way);

// The limit on wrong settings in a condition: 5 % where the captures are
// very dark on the noisier sensor, else 0.5 %.
double wrong_limit(int condition);

// The short tables the run's tuning reads: per condition, each way's
// within 50 %, wrong settings %, reported failures %, captures (mean, 95th
// percentile); then the goals.
std::string loop_quick_text(const std::vector<loop_result> &runs);

// The same for the documents: every way per condition, then the goals
// with met / not met.
std::string loop_markdown(const std::vector<loop_result> &runs);
std::string goals_markdown(const std::vector<loop_result> &runs);

// One line a run and way, for working them out by hand.
std::string loops_csv(const std::vector<loop_result> &runs, const std::vector<view> &views);

} // namespace vfeval

#endif
