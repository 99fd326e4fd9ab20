/*
 * Turns the results of simulated sweeps into report text: Markdown tables for a reader and a CSV
 * with a line for each sweep. The tables go through the result list and hand the sweeps that
 * belong to a row to a tally, whose counters then give the row's shares, so the rule for what
 * counts as off or flagged sits in sweep_result and tally::add. verdict_markdown joins the tables
 * and takes the goals from the five-capture sweeps, with the nine-capture ones in a table of their
 * own. Nothing is kept between calls. The views passed in must be the list the plans were run on,
 * since a plan holds an index into it.
 */
#include "verdict_report.h"

#include "text.h"

#include <algorithm>
#include <set>

namespace vfeval {

namespace {

// The library's own names of its codes.
const char *next_step_name(int step)
{
    return vornelfocus_code_name(VORNELFOCUS_KIND_NEXT, step);
}

const char *verdict_name(int verdict)
{
    return vornelfocus_code_name(VORNELFOCUS_KIND_VERDICT, verdict);
}

// Each warning bit the library names, lowest first.
std::vector<unsigned int> warning_bits()
{
    std::vector<unsigned int> bits;
    for (int i = 0; i < 32; ++i) {
        const unsigned int bit = 1u << i;
        // The test reads the first character of the name, so it relies on the library answering an
        // unnamed bit with an empty string and not with a null pointer.
        if (*vornelfocus_code_name(VORNELFOCUS_KIND_WARNING, static_cast<int>(bit)))
            bits.push_back(bit);
    }
    return bits;
}

const char *warning_name(unsigned int bit)
{
    return vornelfocus_code_name(VORNELFOCUS_KIND_WARNING, static_cast<int>(bit));
}

// Joins the names with a plus sign, so that several warnings still fill a single CSV field. No
// bits give an empty string, and a bit the library has no name for is left out silently.
std::string warning_codes(unsigned int bits)
{
    std::string out;
    for (const unsigned int bit : warning_bits())
        if (bits & bit) {
            if (!out.empty())
                out += '+';
            out += warning_name(bit);
        }
    return out;
}

// Only five-capture plans set `beyond`. A nine-capture sweep has its focus outside the range of
// the five too, but does not count here.
bool beyond_of_usable(const sweep_result &r)
{
    return r.plan.beyond && conditions()[static_cast<std::size_t>(r.plan.condition)].usable;
}

// Not the opposite of the test above: a usable capture with the focus inside the sweep falls under
// neither.
bool of_unusable(const sweep_result &r)
{
    return !conditions()[static_cast<std::size_t>(r.plan.condition)].usable;
}

// One row a condition.
std::string condition_table(const std::vector<sweep_result> &results, bool five)
{
    // The 50 in the headings is plain text, while the counts come from failed(), which compares
    // with off_limit. Change the two together, here and in the other tables.
    std::string out = "| Condition | Sweeps | Mean error | Median error | More than 50 off | "
                      "Flagged | Failed verdict | Off answers flagged | Clear answers off | "
                      "Told to extend |\n"
                      "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    // The shares have different bases. With 200 sweeps, 40 flagged, 30 off and 22 of those
    // flagged, the off answers flagged are 22 of 30 (73.3 %), and the clear answers off are the
    // other 8 of the 160 not flagged (5.0 %). A base of zero prints a dash.
    auto row = [&](const std::string &label, const tally &t) {
        // An empty tally gets no row, which also keeps the mean below from dividing by zero.
        if (t.sweeps == 0)
            return;
        out += "| " + label + " | " + std::to_string(t.sweeps) + " | " +
               fixed(static_cast<double>(t.error_sum) / t.sweeps) + " | " +
               fixed(t.median_error()) + " | " + percent_of(t.failed, t.sweeps) + " | " +
               percent_of(t.flagged, t.sweeps) + " | " + percent_of(t.verdict_failed, t.sweeps) +
               " | " + percent_of(t.failed_flagged, t.failed) + " | " +
               percent_of(t.clear_failed, t.sweeps - t.flagged) + " | " +
               percent_of(t.extends, t.sweeps) + " |\n";
    };
    tally all;
    for (int c = 0; c < condition_count(); ++c) {
        tally t;
        for (const sweep_result &r : results)
            if (r.plan.condition == c) {
                t.add(r);
                all.add(r);
            }
        row(std::string(conditions()[static_cast<std::size_t>(c)].name) + (five ? "" : ", nine"),
            t);
    }
    row(five ? "all five-capture sweeps" : "all nine-capture sweeps", all);
    return out;
}

// The rows overlap, because a sweep with two warnings counts in both, so the columns need not add
// up to 100 %. For 100 sweeps with 20 off, a warning on 10 of them, 5 of those off, reads 10.0 %,
// 50.0 % and 25.0 %.
std::string warning_table(const std::vector<sweep_result> &results)
{
    tally all;
    for (const sweep_result &r : results)
        all.add(r);
    std::string out = "| Warning | Fires on | Of those, more than 50 off | Failures it marks |\n"
                      "|---|---:|---:|---:|\n";
    for (const unsigned int bit : warning_bits()) {
        tally fired;
        for (const sweep_result &r : results)
            if (r.report.warnings & bit)
                fired.add(r);
        if (fired.sweeps == 0)
            continue;
        out += std::string("| `") + warning_name(bit) + "` | " +
               percent_of(fired.sweeps, all.sweeps) + " | " +
               percent_of(fired.failed, fired.sweeps) + " | " +
               percent_of(fired.failed, all.failed) + " |\n";
    }
    return out;
}

std::string next_step_table(const std::vector<sweep_result> &results)
{
    std::string out = "| Verdict | Next step | Sweeps | More than 50 off | Median error |\n"
                      "|---|---|---:|---:|---:|\n";
    // The bounds cover verdict codes 0 to 2 and step codes 0 to 7. A sweep with a code outside
    // them would drop out of the table without a sign, so they must grow with the library's codes.
    for (int verdict = 0; verdict < 3; ++verdict)
        for (int step = 0; step < 8; ++step) {
            tally t;
            for (const sweep_result &r : results)
                if (r.report.verdict == verdict && r.report.next_step == step)
                    t.add(r);
            if (t.sweeps == 0)
                continue;
            out += std::string("| ") + verdict_name(verdict) + " | " + next_step_name(step) +
                   " | " + std::to_string(t.sweeps) + " | " + percent_of(t.failed, t.sweeps) +
                   " | " + fixed(t.median_error()) + " |\n";
        }
    return out;
}

// The confidence figure of the clear and doubtful sweeps (a failed one is
// not moved to), in fifths of the sweeps ordered by it.
std::string confidence_table(const std::vector<sweep_result> &results)
{
    // Pointers into `results`, which spare copying whole sweeps; they hold as long as that vector
    // is left alone.
    std::vector<const sweep_result *> ordered;
    for (const sweep_result &r : results)
        if (r.report.verdict != VORNELFOCUS_VERDICT_FAILED)
            ordered.push_back(&r);
    // The stable sort keeps sweeps of equal confidence in their given order, so the same results
    // fall into the same fifths on every run.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const sweep_result *a, const sweep_result *b) {
                         return a->report.confidence_permille < b->report.confidence_permille;
                     });
    std::string out = "| Confidence | Sweeps | More than 50 off | Median error | Of the clear "
                      "ones, more than 50 off |\n|---|---:|---:|---:|---:|\n";
    const std::size_t n = ordered.size();
    for (int fifth = 0; fifth < 5 && n > 0; ++fifth) {
        // Integer bounds that share out every sweep once even when the count does not divide by
        // five: 12 sweeps are cut at 0, 2, 4, 7, 9 and 12. Equal confidences can straddle a cut,
        // so neighbouring rows may show the same figure.
        const std::size_t from = n * fifth / 5, to = n * (fifth + 1) / 5;
        // With fewer than five sweeps some fifths are empty: 3 sweeps are cut at 0, 0, 1, 1, 2 and
        // 3. Such a fifth has no first or last element for the row to read.
        if (from == to)
            continue;
        tally t, clear;
        for (std::size_t i = from; i < to; ++i) {
            t.add(*ordered[i]);
            if (!ordered[i]->flagged())
                clear.add(*ordered[i]);
        }
        out += "| " + fixed(ordered[from]->report.confidence_permille / 1000.0, 2) + " to " +
               fixed(ordered[to - 1]->report.confidence_permille / 1000.0, 2) + " | " +
               std::to_string(t.sweeps) + " | " + percent_of(t.failed, t.sweeps) + " | " +
               fixed(t.median_error()) + " | " + percent_of(clear.failed, clear.sweeps) + " |\n";
    }
    return out;
}

// The confidence figure in words: the ranges the tool and the README name,
// set where the fifths above change character.
struct confidence_range {
    int from, to; // permille, inclusive
    const char *words;
};
// The ranges must meet without a gap or an overlap, since each sweep is tested against all of
// them: a gap would lose sweeps and an overlap would count them twice. A figure of 69 is low and
// 70 is fair.
constexpr confidence_range confidence_words[] = {
    {0, 0, "none: the peak at an end of the sweep"},
    {1, 69, "low"},
    {70, 199, "fair"},
    {200, 1000, "high"},
};

std::string confidence_words_table(const std::vector<sweep_result> &results)
{
    std::string out = "| Confidence | In words | Sweeps | More than 50 off | Of the clear ones, "
                      "more than 50 off |\n|---|---|---:|---:|---:|\n";
    for (const confidence_range &range : confidence_words) {
        tally t, clear;
        for (const sweep_result &r : results) {
            const int c = r.report.confidence_permille;
            // Failed verdicts are left out as in the table of fifths, so that both describe the
            // same sweeps.
            if (r.report.verdict == VORNELFOCUS_VERDICT_FAILED || c < range.from || c > range.to)
                continue;
            t.add(r);
            if (!r.flagged())
                clear.add(r);
        }
        // Unlike the other tables, a range without sweeps keeps its row, with dashes for the
        // shares. Three decimals are needed here, because with two the bounds 0.069 and 0.070
        // would both print as 0.07.
        out += "| " +
               (range.from == range.to
                    ? fixed(range.from / 1000.0, 2)
                    : fixed(range.from / 1000.0, 3) + " to " + fixed(range.to / 1000.0, 3)) +
               " | " + range.words + " | " + std::to_string(t.sweeps) + " | " +
               percent_of(t.failed, t.sweeps) + " | " + percent_of(clear.failed, clear.sweeps) +
               " |\n";
    }
    return out;
}

// The figures come from the library's own constants, so the text follows a change of the header.
// Permille over 10 gives per cent, permille over 1000 a ratio and per cent over 100 a factor: a
// permille limit of 25 would print as 2.5 %.
std::string thresholds()
{
    return "Thresholds in force (`include/vornelfocus.h`): `clipped` above " +
           fixed(VORNELFOCUS_LIMIT_CLIPPED_PERMILLE / 10.0, 1) +
           " % of the measured green samples at 65535, `dark` below a mean green of " +
           std::to_string(VORNELFOCUS_LIMIT_DARK_MEAN) + ", `no_detail` for a value at most " +
           fixed(VORNELFOCUS_LIMIT_NOISE_PERCENT / 100.0, 2) +
           " times the capture's own `noise_value`, `flat` below a highest / lowest value of " +
           fixed(VORNELFOCUS_LIMIT_FLAT_PERMILLE / 1000.0, 2) + ", `weak_peak` below " +
           fixed(VORNELFOCUS_LIMIT_WEAK_PERMILLE / 1000.0, 2) +
           ", `not_single_peak` for a fall and a rise again of more than " +
           fixed(VORNELFOCUS_LIMIT_WIGGLE_PERMILLE / 10.0, 1) + " % of the highest value each.\n";
}

// The aims are written out as text, while the closing line follows g.met(), so the two have to be
// kept in agreement.
std::string goal_table(const goals &g)
{
    return "| Goal | Aim | Measured |\n|---|---|---:|\n"
           "| answers more than 50 off that are flagged (verdict not clear) | at least 90 % | " +
           percent(g.off_flagged) +
           " |\n| clear answers that are more than 50 off | at most 3 % | " + percent(g.clear_off) +
           " |\n| answers within 50 that are flagged | at most 20 % | " +
           percent(g.within_flagged) +
           " |\n| sweeps of usable captures with the focus beyond an end told to extend toward "
           "it | at least 95 % | " +
           percent(g.extend_toward) +
           " |\n| sweeps of dark or detail-less captures told to extend | none | " +
           std::to_string(g.extends_unusable) + " |\n\nThe goals are " +
           (g.met() ? "met" : "NOT met") + ".\n";
}

} // namespace

// Sorts a sweep by two independent questions, whether the answer is off and whether the verdict is
// flagged; each bool adds 0 or 1. Clear answers that are not off have no counter, as they follow
// from the others. Errors are stored without their sign, so the mean and the median are of
// distances and errors on opposite sides do not cancel.
void tally::add(const sweep_result &r)
{
    ++sweeps;
    const bool f = r.failed(), w = r.flagged();
    failed += f;
    flagged += w;
    verdict_failed += r.report.verdict == VORNELFOCUS_VERDICT_FAILED;
    failed_flagged += f && w;
    good_flagged += !f && w;
    clear_failed += f && !w;
    extends += r.extends();
    const int e = r.error < 0 ? -r.error : r.error;
    error_sum += e;
    errors.push_back(e);
}

double tally::median_error() const
{
    if (errors.empty())
        return 0;
    // Sorts a copy, which leaves the tally unchanged. An even count takes the middle of the two
    // central values: 3, 8, 12 and 40 give 10.
    std::vector<int> sorted = errors;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
}

goals measure_goals(const std::vector<sweep_result> &five)
{
    tally all;
    int beyond = 0, toward = 0;
    goals g;
    for (const sweep_result &r : five) {
        all.add(r);
        if (beyond_of_usable(r)) {
            ++beyond;
            // extends_toward_focus takes any focus not below the first setting to lie above the
            // sweep, so it is asked only when the focus is beyond an end.
            toward += r.extends_toward_focus();
        }
        g.extends_unusable += of_unusable(r) && r.extends();
    }
    // With 200 sweeps, 40 flagged, 30 off and 22 both, 160 are clear and 170 within the limit.
    // That gives 22 / 30 = 0.73 for off_flagged, 8 / 160 = 0.05 for clear_off and 18 / 170 = 0.11
    // for within_flagged. A share with nothing to measure takes its best value, 1 or 0, so an
    // empty group does not fail its goal.
    const int clear = all.sweeps - all.flagged, within = all.sweeps - all.failed;
    g.off_flagged = all.failed ? static_cast<double>(all.failed_flagged) / all.failed : 1;
    g.clear_off = clear ? static_cast<double>(all.clear_failed) / clear : 0;
    g.within_flagged = within ? static_cast<double>(all.good_flagged) / within : 0;
    g.extend_toward = beyond ? static_cast<double>(toward) / beyond : 1;
    return g;
}

std::string verdict_markdown(const std::vector<sweep_result> &five,
                             const std::vector<sweep_result> &nine, const std::vector<view> &views)
{
    // Several views can be turns of one photograph and share its name; the set counts each name
    // once and lists them in sorted order.
    std::set<std::string> names;
    for (const view &v : views)
        names.insert(v.name);
    std::string out = "Sweeps: " + std::to_string(five.size()) +
                      " of five captures (settings 1000 to 1400 in steps of 100) over " +
                      std::to_string(views.size()) + " views (quarter turns) of " +
                      std::to_string(names.size()) + " photographs:";
    for (const std::string &n : names)
        out += " " + n;
    out += ".\n\n" + condition_table(five, true) +
           "\nErrors are in setting units, against the true focus. *Flagged*: the verdict is "
           "doubtful or failed (not clear). A host never moves on a failed verdict.\n\n" +
           goal_table(measure_goals(five)) + "\n" + thresholds() + "\n" + warning_table(five) +
           "\n" + next_step_table(five) + "\n" + confidence_table(five) +
           "\nThe same figure in words, as the tool prints it beside the number:\n\n" +
           confidence_words_table(five);
    if (!nine.empty())
        out += "\nLonger sweeps, " + std::to_string(nine.size()) +
               " of nine captures (800 to 1600) with the focus up to 150 settings beyond the "
               "ends of the five above: `cal_f_peak_report` takes all nine and uses the highest "
               "value and its neighbours. They are not counted above.\n\n" +
               condition_table(nine, false);
    return out;
}

std::string sweeps_csv(const std::vector<sweep_result> &results, const std::vector<view> &views)
{
    std::string out = "scene,turns,condition,beyond,captures,truth,blur_rate,exposure,values,"
                      "noise_values,mean_green,answer,error,verdict,cause,next_step,next_from,"
                      "next_to,confidence,warnings\n";
    for (const sweep_result &r : results) {
        const view &v = views[static_cast<std::size_t>(r.plan.view)];
        // The condition name stands in quotes so that a comma in it does not split the field. The
        // scene name is written bare and must not contain one.
        out += v.name + "," + std::to_string(v.quarter_turns) + ",\"" +
               conditions()[static_cast<std::size_t>(r.plan.condition)].name + "\"," +
               (r.plan.beyond ? "1" : "0") + "," + std::to_string(r.count) + "," +
               std::to_string(r.truth) + "," + fixed(r.lens.blur_rate, 2) + "," +
               fixed(r.lens.exposure, 4);
        for (int field = 0; field < 3; ++field)
            for (int i = 0; i < r.count; ++i) {
                // A comma opens each of the three lists and semicolons part its items, so 10, 20
                // and 30 become one field, 10;20;30. Sweeps of five and of nine captures therefore
                // have the same number of columns.
                out += i ? ';' : ',';
                out += std::to_string(field == 0   ? r.value[i]
                                      : field == 1 ? r.capture[i].noise_value
                                                   : r.capture[i].mean_green);
            }
        // The order of these fields has to match the heading line above.
        out += ',' + std::to_string(r.answer) + "," + std::to_string(r.error) + "," +
               verdict_name(r.report.verdict) + "," + warning_codes(r.report.cause) + "," +
               next_step_name(r.report.next_step) + "," + std::to_string(r.report.next_from) + "," +
               std::to_string(r.report.next_to) + "," +
               fixed(r.report.confidence_permille / 1000.0, 3) + "," +
               warning_codes(r.report.warnings) + "\n";
    }
    return out;
}

} // namespace vfeval
