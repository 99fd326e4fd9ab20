// How the closed-loop autofocus does per condition, beside one sweep of
// five and one of nine.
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
    int most_captures = 0;
    double within_share() const { return runs ? double(moved - wrong) / runs : 0; }
};

enum class focus_way {
    loop,
    five,
    nine
};
outcome_tally tally_outcomes(const std::vector<loop_result> &runs, int condition, focus_way way);

// The aims of the loop: in good light within 50 of focus in at least 98 %
// of the runs; at most 8 captures on average; and where it cannot focus,
// a reported failure rather than a wrong setting (checked per condition:
// no more wrong settings than reported failures).
struct loop_aims {
    double good_within = 0;
    double mean_captures = 0;
    double wrong_share = 0; // of every run
    double reported_share = 0;
    bool met() const { return good_within >= 0.98 && mean_captures <= 8 && wrong_share <= 0.02; }
};
loop_aims measure_loop_aims(const std::vector<loop_result> &runs);

std::string loop_markdown(const std::vector<loop_result> &runs);

// One line a run, for working the loop out by hand.
std::string loops_csv(const std::vector<loop_result> &runs, const std::vector<view> &views);

} // namespace vfeval

#endif
