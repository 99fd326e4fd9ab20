/*
 * Turns the results of focusing runs into a Markdown table with a statement of the aims, and into
 * a CSV with one row per run. The table and the aims both rest on one tally, which filters the
 * runs by condition, picks the outcome of one way of focusing and summarises it. The three ways
 * are tallied from the same list of runs, so the figures side by side in a table row describe the
 * same cases. Nothing is kept between calls.
 */
#include "loop_report.h"

#include "text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vfeval {

namespace {

const focus_outcome &outcome_of(const loop_result &r, focus_way way)
{
    return way == focus_way::loop ? r.closed : way == focus_way::five ? r.five : r.nine;
}

// The caller has already written the bar that opens the first cell, so this starts with a space
// and ends with a bar, and calls can be chained along a row. It yields four cells, or six with
// `captures`, which must match the header in loop_markdown.
std::string cells(const outcome_tally &t, bool captures)
{
    std::string out(1, ' ');
    out += fixed(t.mean_error) + " | " + std::to_string(t.error_95) + " | " +
           percent_of(t.wrong, t.runs) + " | " + percent_of(t.runs - t.moved, t.runs) + " |";
    if (captures)
        out += ' ' + fixed(t.mean_captures, 1) + " | " + std::to_string(t.most_captures) + " |";
    return out;
}

} // namespace

// A negative `condition` takes in every run. The error figures cover only the runs that moved,
// while the captures are averaged over all selected runs, reported failures included.
outcome_tally tally_outcomes(const std::vector<loop_result> &runs, int condition, focus_way way)
{
    outcome_tally t;
    std::vector<int> errors;
    long long captures = 0;
    for (const loop_result &r : runs) {
        if (condition >= 0 && r.plan.condition != condition)
            continue;
        const focus_outcome &o = outcome_of(r, way);
        ++t.runs;
        captures += o.captures;
        t.most_captures = std::max(t.most_captures, o.captures);
        if (o.moved) {
            ++t.moved;
            t.wrong += o.wrong();
            errors.push_back(std::abs(o.error));
        } else {
            ++t.reported;
        }
    }
    // With no moved run the error figures stay 0, so a mean error of 0 can also mean that nothing
    // moved; the failure share tells the two apart.
    if (!errors.empty()) {
        long long sum = 0;
        for (int e : errors)
            sum += e;
        t.mean_error = static_cast<double>(sum) / static_cast<double>(errors.size());
        std::sort(errors.begin(), errors.end());
        // The rank is 95 % of the count rounded up, less one for the index: 20 errors give 1999 /
        // 100 = 19, so index 18; a single error gives index 0.
        t.error_95 = errors[(errors.size() * 95 + 99) / 100 - 1];
    }
    t.mean_captures = t.runs ? static_cast<double>(captures) / t.runs : 0;
    return t;
}

loop_aims measure_loop_aims(const std::vector<loop_result> &runs)
{
    loop_aims a;
    // Condition 0 is "good light", the first entry of conditions(); reordering that list would
    // change what this aim measures.
    const outcome_tally good = tally_outcomes(runs, 0, focus_way::loop);
    const outcome_tally all = tally_outcomes(runs, -1, focus_way::loop);
    // The share is of all good-light runs, so a reported failure counts against it just as a wrong
    // setting does.
    a.good_within = good.within_share();
    a.mean_captures = all.mean_captures;
    a.wrong_share = all.runs ? static_cast<double>(all.wrong) / all.runs : 0;
    a.reported_share = all.runs ? static_cast<double>(all.reported) / all.runs : 0;
    return a;
}

std::string loop_markdown(const std::vector<loop_result> &runs)
{
    std::string out =
        "| Condition | Runs | Loop: mean error | 95th percentile | Wrong setting (more than 50 "
        "off) | Failure reported | Captures, mean | Captures, most | Five: mean error | 95th "
        "percentile | Wrong setting | Failure reported | Nine: mean error | 95th percentile | "
        "Wrong setting | Failure reported |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    // Each condition, then every run (condition -1).
    for (int c = 0; c <= condition_count(); ++c) {
        const int condition = c < condition_count() ? c : -1;
        const outcome_tally loop = tally_outcomes(runs, condition, focus_way::loop);
        if (loop.runs == 0)
            continue;
        out += std::string("| ") +
               (condition >= 0 ? conditions()[static_cast<std::size_t>(condition)].name
                               : "every run") +
               " | " + std::to_string(loop.runs) + " |" + cells(loop, true) +
               cells(tally_outcomes(runs, condition, focus_way::five), false) +
               cells(tally_outcomes(runs, condition, focus_way::nine), false) + "\n";
    }
    const loop_aims a = measure_loop_aims(runs);
    out += "\nErrors are over the runs that moved the motor. Aims: within 50 of focus in at "
           "least 98 % of the good-light runs (measured: " +
           percent(a.good_within) + "), at most 8 captures on average (" +
           fixed(a.mean_captures, 1) +
           "), and a reported failure rather than a wrong setting where it cannot focus (wrong "
           "settings in " +
           percent(a.wrong_share) + " of all runs, failures reported in " +
           percent(a.reported_share) + "). The aims are " + (a.met() ? "met" : "NOT met") + ".\n";
    return out;
}

std::string loops_csv(const std::vector<loop_result> &runs, const std::vector<view> &views)
{
    std::string out = "scene,turns,condition,truth,first,last,status,setting,error,captures,sweeps,"
                      "verdict,cause,next_step,confidence,five_moved,five_error,nine_moved,"
                      "nine_error\n";
    for (const loop_result &r : runs) {
        const view &v = views[static_cast<std::size_t>(r.plan.view)];
        char line[400];
        // The condition's name is quoted because some names contain a comma, which would otherwise
        // split the column. The plan's view is an index, so `views` must be in the order the runs
        // were planned with.
        std::snprintf(
            line, sizeof line, "%s,%d,\"%s\",%d,%d,%d,%d,%d,%d,%d,%d,%d,0x%x,%d,%d,%d,%d,%d,%d\n",
            v.name.c_str(), v.quarter_turns,
            conditions()[static_cast<std::size_t>(r.plan.condition)].name, r.truth, r.first, r.last,
            r.loop.status, r.loop.setting, r.loop.setting - r.truth, r.loop.captures, r.loop.sweeps,
            r.loop.verdict, r.loop.cause, r.loop.next_step, r.loop.confidence_permille,
            r.five.moved ? 1 : 0, r.five.error, r.nine.moved ? 1 : 0, r.nine.error);
        out += line;
    }
    return out;
}

} // namespace vfeval
