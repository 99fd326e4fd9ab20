/*
 * Turns the finished autofocus runs into the evaluation's reports: a plain text summary, two sets
 * of Markdown tables and a CSV with a row for each run and way. All but the CSV rest on
 * tally_outcomes, which condenses the runs of one condition and one way into counts, means and
 * percentiles; best_peer_way and measure_run_goals compare such tallies with each other and with
 * the limits. Ways and conditions are passed around as indices into focus_ways() and conditions(),
 * and the way index also selects the outcome inside a run. The functions keep no state between
 * calls: each walks the runs again and leaves them unchanged.
 */
#include "loop_report.h"

#include "text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace vfeval {

namespace {

// Needs a real index. The -1 that tally_outcomes and endings accept for all conditions would
// become a huge std::size_t here.
const char *condition_name(int condition)
{
    return conditions()[static_cast<std::size_t>(condition)].name;
}

// The same index selects r.way[way] in a run, so the order of focus_ways() and that of the
// outcomes must agree.
const char *way_name(int way)
{
    return focus_ways()[static_cast<std::size_t>(way)].name;
}

// Decides by the kind in the table, not by a fixed index, which ways get the bold rows, the list
// of endings and the line of goals.
bool is_library(int way)
{
    return focus_ways()[static_cast<std::size_t>(way)].kind == way_kind::library_run;
}

// Pads with spaces to width columns, on the left when right is true. Text already that wide comes
// back whole, so a long name pushes its row out instead of being cut.
std::string padded(const std::string &text, std::size_t width, bool right = false)
{
    // UTF-8 continuation bytes take no column.
    std::size_t columns = 0;
    // Counts the bytes that start a character: those of the form 10xxxxxx are skipped. The dash
    // "–" has three bytes, two of them continuations, and so counts as one column.
    for (const char c : text)
        columns += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    const std::string fill(columns < width ? width - columns : 0, ' ');
    return right ? fill + text : text + fill;
}

std::string met(bool yes)
{
    return yes ? "met" : "**not met**";
}

// How the library run's runs of a condition ended (or those of them that
// moved to a wrong setting), by the ending's name; and those refused at
// begin or by a feed, by the result's name, and those that never ended.
// Each as a share of all the condition's runs.
std::string endings(const std::vector<loop_result> &runs, int condition, int way,
                    bool only_wrong = false)
{
    // The first character of a key serves only the sorting: a digit for an ending's code, or '~',
    // which sorts after the digits. It is cut off again when the text is built.
    std::map<std::string, int> count;
    int total = 0;
    for (const loop_result &r : runs) {
        if (condition >= 0 && r.plan.condition != condition)
            continue;
        const focus_outcome &o = r.way[way];
        // Counted before the only_wrong test, so the shares stay shares of all the condition's
        // runs: 3 wrong runs among 200 read as 1.5 %, not as 100 % of the wrong ones.
        ++total;
        if (only_wrong && !o.wrong())
            continue;
        std::string key;
        // The result is looked at before the ending: the ending's name is used only where the
        // result is 0. The clamp keeps the sort character a single digit; codes above 9 would
        // share the 9 but stay separate entries, since the name is part of the key.
        if (o.result == -1)
            key = "~never ended";
        else if (o.result != 0)
            key = std::string("~answered ") +
                  vornelfocus_code_name(VORNELFOCUS_KIND_RESULT, o.result) + " (" +
                  std::to_string(o.result) + ")";
        else
            key = std::string(1, static_cast<char>('0' + std::clamp(o.step.ending, 0, 9))) +
                  vornelfocus_code_name(VORNELFOCUS_KIND_ENDING, o.step.ending);
        ++count[key];
    }
    // The endings in the order of their codes, then the rest.
    std::string out;
    for (const auto &[key, n] : count)
        out += (out.empty() ? "" : ", ") + key.substr(1) + " " + percent_of(n, total);
    return out;
}

} // namespace

// Gathers one way's outcomes over the runs of a condition, or over all runs when condition is
// negative. Captures count for every run selected, errors only for those that moved the motor, so
// a way that often reports failure can show a small mean error. The error figures are therefore to
// be read beside the reported share.
outcome_tally tally_outcomes(const std::vector<loop_result> &runs, int condition, int way)
{
    outcome_tally t;
    std::vector<int> errors, captures;
    long long capture_sum = 0, error_sum = 0;
    for (const loop_result &r : runs) {
        if (condition >= 0 && r.plan.condition != condition)
            continue;
        const focus_outcome &o = r.way[way];
        ++t.runs;
        capture_sum += o.captures;
        captures.push_back(o.captures);
        t.most_captures = std::max(t.most_captures, o.captures);
        // Each run falls into exactly one of moved and reported, so the two add up to runs; wrong
        // is a part of moved.
        if (o.moved) {
            ++t.moved;
            t.wrong += o.wrong();
            errors.push_back(std::abs(o.error));
            // The magnitude is taken, so that errors to either side of the focus do not cancel:
            // -30 and +30 give a mean of 30, not 0.
            error_sum += std::abs(o.error);
        } else {
            ++t.reported;
        }
    }
    // With no run moved there is nothing to divide by, and the mean keeps its initial value.
    if (!errors.empty())
        t.mean_error = static_cast<double>(error_sum) / static_cast<double>(errors.size());
    t.error_95 = percentile_95(&errors);
    t.captures_95 = percentile_95(&captures);
    t.mean_captures = t.runs ? static_cast<double>(capture_sum) / t.runs : 0;
    return t;
}

// The peer with the highest share within reach of the focus, looked for afresh in each condition,
// so the yardstick may be a different loop from one condition to the next. Wrong settings play no
// part in the choice.
int best_peer_way(const std::vector<loop_result> &runs, int condition)
{
    int best = first_peer_way;
    // Starts below any real share, so that the first peer is taken even at 0. The strict
    // comparison below leaves a tie with the peer of the lower index.
    double share = -1;
    for (int w = first_peer_way; w < way_count; ++w) {
        const double s = tally_outcomes(runs, condition, w).within_share();
        if (s > share) {
            share = s;
            best = w;
        }
    }
    return best;
}

// The largest share of wrong settings a condition allows: 0.05, one run in 20, only where the
// light is one of the two darkest and the sensor is the noisier one as well; 0.005, one in 200,
// wherever either is lacking.
double wrong_limit(int index)
{
    const condition &c = conditions()[static_cast<std::size_t>(index)];
    const bool very_dark = c.exposure == light::very_dark || c.exposure == light::four_hundredth;
    return very_dark && c.noisier_sensor ? 0.05 : 0.005;
}

// Counts in how many conditions the way reaches each goal. Equality is enough in each comparison,
// and beside_example asks for both at once: at least the example's share within and at most its
// share wrong.
run_goals measure_run_goals(const std::vector<loop_result> &runs, int way)
{
    run_goals g;
    for (int c = 0; c < condition_count(); ++c) {
        const outcome_tally t = tally_outcomes(runs, c, way);
        if (t.runs == 0)
            continue;
        // Only conditions that have runs are counted, so this is the number the other counts are
        // out of, also when just some conditions were run.
        ++g.conditions;
        const outcome_tally peer = tally_outcomes(runs, c, best_peer_way(runs, c));
        const outcome_tally example = tally_outcomes(runs, c, example_way);
        g.beside_peers += t.within_share() >= peer.within_share();
        g.wrong_held += t.wrong_share() <= wrong_limit(c);
        g.beside_example +=
            t.within_share() >= example.within_share() && t.wrong_share() <= example.wrong_share();
    }
    // Condition 0 stands for good light here and in the reports below; reordering conditions()
    // would move this goal to another light.
    g.good_within = tally_outcomes(runs, 0, way).within_share();
    // Pools the runs instead of averaging the conditions' means, so a condition with more runs
    // weighs more: 100 runs at 6 captures and 300 at 10 give 9, not 8.
    const outcome_tally all = tally_outcomes(runs, -1, way);
    g.mean_captures = all.mean_captures;
    g.captures_95 = all.captures_95;
    return g;
}

std::string loop_quick_text(const std::vector<loop_result> &runs)
{
    std::string out;
    for (int c = 0; c < condition_count(); ++c) {
        // Way 0 serves for the count because each run holds an outcome for every way, so the
        // number of runs is the same for all of them.
        const int n = tally_outcomes(runs, c, 0).runs;
        if (n == 0)
            continue;
        out += std::string(condition_name(c)) + " (" + std::to_string(n) + " runs)\n  " +
               padded("", 46) + "  within   wrong  failed  captures  p95\n";
        for (int w = 0; w < way_count; ++w) {
            const outcome_tally t = tally_outcomes(runs, c, w);
            out += "  " + padded(way_name(w), 46) + padded(percent(t.within_share()), 9, true) +
                   padded(percent(t.wrong_share()), 8, true) +
                   padded(percent(t.reported_share()), 8, true) +
                   padded(fixed(t.mean_captures, 1), 10, true) +
                   padded(std::to_string(t.captures_95), 5, true) + "\n";
        }
        // Below the table, one line for each library way: its endings, then what went wrong, what
        // broke and how the two capture forms compare. The parts on wrong, broken and unclear runs
        // appear only when there are such runs.
        for (int w = 0; w < way_count; ++w)
            if (is_library(w)) {
                const outcome_tally t = tally_outcomes(runs, c, w);
                out += "  " + std::string(way_name(w)) + ": " + endings(runs, c, w);
                if (t.wrong)
                    out += "; wrong after " + endings(runs, c, w, true);
                // Keyed by the text itself, so equal messages are counted together wherever their
                // characters are stored. A null broken means that there is nothing to report.
                std::map<std::string, int> broken;
                for (const loop_result &r : runs)
                    if (r.plan.condition == c && r.way[w].broken)
                        ++broken[r.way[w].broken];
                for (const auto &[what, times] : broken)
                    out += "; " + std::to_string(times) + " runs " + what;
                int unclear = 0;
                for (const loop_result &r : runs)
                    unclear += r.plan.condition == c && r.way[w].focused_unclear;
                if (unclear)
                    out += "; " + std::to_string(unclear) +
                           " runs ended focused on a verdict not clear";
                // The same optics in 48-bit and in 16-bit grey captures.
                for (const bool grey : {false, true}) {
                    // Copies the runs of one form into a list of their own, since tally_outcomes
                    // can select by condition but not by form.
                    std::vector<loop_result> form;
                    for (const loop_result &r : runs)
                        if (r.plan.condition == c && r.plan.grey == grey)
                            form.push_back(r);
                    const outcome_tally f = tally_outcomes(form, c, w);
                    out += std::string(grey ? ", grey " : "; 48-bit ") + percent(f.within_share()) +
                           " within, " + percent(f.wrong_share()) + " wrong";
                }
                out += "\n";
            }
        out += "\n";
    }
    // The closing lines judge each library way over all conditions. The figures in brackets are
    // the goals, printed beside what was measured.
    for (int w = 0; w < way_count; ++w)
        if (is_library(w)) {
            const run_goals g = measure_run_goals(runs, w);
            // Without runs in condition 0 a dash is printed in place of a share that was never
            // measured.
            const bool good = tally_outcomes(runs, 0, w).runs > 0;
            out += std::string(way_name(w)) + ": within 50 in good light " +
                   (good ? percent(g.good_within) : std::string("–")) +
                   " (99.5 %), beside the best peer in " + std::to_string(g.beside_peers) + " of " +
                   std::to_string(g.conditions) + " conditions, wrong settings held in " +
                   std::to_string(g.wrong_held) + " of " + std::to_string(g.conditions) +
                   ", no worse than the example loop in " + std::to_string(g.beside_example) +
                   ", captures " + fixed(g.mean_captures, 1) + " (8) and " +
                   std::to_string(g.captures_95) +
                   " (15) at the 95th percentile: " + (g.met() ? "met" : "NOT met") + "\n";
        }
    return out;
}

std::string loop_markdown(const std::vector<loop_result> &runs)
{
    std::string out;
    for (int c = 0; c < condition_count(); ++c) {
        const int n = tally_outcomes(runs, c, 0).runs;
        if (n == 0)
            continue;
        out += "##### " + std::string(condition_name(c)) + " (" + std::to_string(n) +
               " runs)\n\n"
               "| Way | Within 50 of focus | Wrong setting | Failure reported | Mean error | "
               "95th percentile | Captures, mean | 95th percentile | Most |\n"
               "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
        for (int w = 0; w < way_count; ++w) {
            const outcome_tally t = tally_outcomes(runs, c, w);
            const std::string name = way_name(w);
            out += "| " + (is_library(w) ? "**" + name + "**" : name) + " | " +
                   percent(t.within_share()) + " | " + percent(t.wrong_share()) + " | " +
                   percent(t.reported_share()) + " | " +
                   (t.moved ? fixed(t.mean_error) + " | " + std::to_string(t.error_95) : "– | –") +
                   " | " + fixed(t.mean_captures, 1) + " | " + std::to_string(t.captures_95) +
                   " | " + std::to_string(t.most_captures) + " |\n";
        }
        out += "\n";
        for (int w = 0; w < way_count; ++w)
            if (is_library(w))
                out += "How the " + std::string(way_name(w)) + " ended: " + endings(runs, c, w) +
                       ".\n";
        out += "\n";
    }
    return out;
}

// Sets the gradient run and the fixed run side by side, first condition by condition, then against
// the goals for good light and captures. Only the fixed run is also compared with the example
// loop.
std::string goals_markdown(const std::vector<loop_result> &runs)
{
    const outcome_tally good_fixed = tally_outcomes(runs, 0, run_fixed_way);
    const outcome_tally good_gradient = tally_outcomes(runs, 0, run_gradient_way);
    std::string out =
        "| Condition | Best peer loop: within 50 | Gradient run: within 50 | Wrong settings "
        "(limit) | Its goals | Fixed run: within 50 | Wrong settings | Its goals | Example loop "
        "of 1.1: within 50 | Wrong settings | Fixed run no worse |\n"
        "|---|---:|---:|---:|---|---:|---:|---|---:|---:|---|\n";
    for (int c = 0; c < condition_count(); ++c) {
        const outcome_tally gradient = tally_outcomes(runs, c, run_gradient_way);
        if (gradient.runs == 0)
            continue;
        const outcome_tally fixed_run = tally_outcomes(runs, c, run_fixed_way);
        const outcome_tally example = tally_outcomes(runs, c, example_way);
        const int best = best_peer_way(runs, c);
        const outcome_tally peer = tally_outcomes(runs, c, best);
        const double limit = wrong_limit(c);
        // Both runs are held to the same two tests: a share within at least that of this
        // condition's best peer, and wrong settings at most at the limit. With a limit of 0.005, a
        // run at 0.006 is not met however far it is ahead of the peer.
        auto verdict = [&](const outcome_tally &t) {
            return met(t.within_share() >= peer.within_share() && t.wrong_share() <= limit);
        };
        out += "| " + std::string(condition_name(c)) + " | " + percent(peer.within_share()) + " (" +
               way_name(best) + ") | " + percent(gradient.within_share()) + " | " +
               percent(gradient.wrong_share()) + " (" + percent(limit) + ") | " +
               verdict(gradient) + " | " + percent(fixed_run.within_share()) + " | " +
               percent(fixed_run.wrong_share()) + " | " + verdict(fixed_run) + " | " +
               percent(example.within_share()) + " | " + percent(example.wrong_share()) + " | " +
               met(fixed_run.within_share() >= example.within_share() &&
                   fixed_run.wrong_share() <= example.wrong_share()) +
               " |\n";
    }
    // Capture goals are judged over all runs pooled, while the share within 50 above comes from
    // condition 0 alone.
    const outcome_tally all_fixed = tally_outcomes(runs, -1, run_fixed_way);
    const outcome_tally all_gradient = tally_outcomes(runs, -1, run_gradient_way);
    out += "\n| Goal | Gradient run | Met | Fixed run | Met |\n|---|---:|---|---:|---|\n"
           "| within 50 of focus in good light, at least 99.5 % | " +
           percent(good_gradient.within_share()) + " | " +
           met(good_gradient.within_share() >= 0.995) + " | " + percent(good_fixed.within_share()) +
           " | " + met(good_fixed.within_share() >= 0.995) +
           " |\n"
           "| captures, at most 8 on average | " +
           fixed(all_gradient.mean_captures, 1) + " | " + met(all_gradient.mean_captures <= 8) +
           " | " + fixed(all_fixed.mean_captures, 1) + " | " + met(all_fixed.mean_captures <= 8) +
           " |\n"
           "| captures, at most 15 at the 95th percentile | " +
           std::to_string(all_gradient.captures_95) + " | " + met(all_gradient.captures_95 <= 15) +
           " | " + std::to_string(all_fixed.captures_95) + " | " +
           met(all_fixed.captures_95 <= 15) + " |\n";
    return out;
}

// One row for each run and way, unsummarised. The error keeps its sign and is written for runs
// that did not move as well, so the moved column has to be read with it. The views must be the
// list the plans were made from, as r.plan.view indexes it.
std::string loops_csv(const std::vector<loop_result> &runs, const std::vector<view> &views)
{
    std::string out = "scene,turns,condition,grey,truth,first,last,lowest,highest,way,moved,error,"
                      "captures,broken,result,ending,verdict,cause,next_step,phase,"
                      "lowest_exposure,highest_exposure\n";
    for (const loop_result &r : runs) {
        const view &v = views[static_cast<std::size_t>(r.plan.view)];
        for (int w = 0; w < way_count; ++w) {
            const focus_outcome &o = r.way[w];
            char line[512];
            // The header, the format and the arguments list the same 22 columns in the same order,
            // and a new column has to go into all three. The condition, way and broken texts are
            // quoted so that a comma in them does not split the cell, and a null broken becomes an
            // empty text, because %s must not be given a null pointer.
            std::snprintf(
                line, sizeof line,
                "%s,%d,\"%s\",%d,%d,%d,%d,%d,%d,\"%s\",%d,%d,%d,\"%s\",%d,%s,%s,%s,%s,%s,%d,%d\n",
                v.name.c_str(), v.quarter_turns, condition_name(r.plan.condition),
                r.plan.grey ? 1 : 0, r.truth, r.first, r.last, r.lowest, r.highest, way_name(w),
                o.moved ? 1 : 0, o.error, o.captures, o.broken ? o.broken : "", o.result,
                vornelfocus_code_name(VORNELFOCUS_KIND_ENDING, o.step.ending),
                vornelfocus_code_name(VORNELFOCUS_KIND_VERDICT, o.step.verdict),
                vornelfocus_code_name(VORNELFOCUS_KIND_WARNING, static_cast<int>(o.step.cause)),
                vornelfocus_code_name(VORNELFOCUS_KIND_NEXT, o.step.next_step),
                vornelfocus_code_name(VORNELFOCUS_KIND_PHASE, o.step.phase), o.lowest_exposure,
                o.highest_exposure);
            out += line;
        }
    }
    return out;
}

} // namespace vfeval
