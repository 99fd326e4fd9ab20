/*
 * Turns finished sweep results into Markdown text with tables and targets, and into CSV rows. Each
 * result goes through tally::add, which sorts it into counts of failed and warned sweeps; the
 * tables then divide those counts by the group each column is about. Conditions pair a row label
 * with a predicate, and tally_condition applies the predicate to a result and the view its plan
 * points to. The view vector must therefore be the one the plans were made for, since results hold
 * only an index into it. The caller separates five-capture from longer sweeps beforehand, because
 * the targets are measured on whatever list is passed as results.
 */
#include "report.h"

#include "verdicts.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace vfacc {

// Splits each sweep by two yes/no facts, so that failed equals failed_warned plus unwarned_failed,
// and warned equals failed_warned plus good_warned. The ratios elsewhere rely on these sums. The
// result must hold at least one capture, as its last position is read.
void tally::add(const sweep_result &r)
{
    ++sweeps;
    const bool f = r.failed(), w = r.warned();
    failed += f;
    warned += w;
    failed_warned += f && w;
    good_warned += !f && w;
    unwarned_failed += f && !w;
    // Exact equality is meant: an answer one setting short of an end does not count.
    at_end += r.answer == r.position[0] || r.answer == r.position[r.count - 1];
    const int e = r.error < 0 ? -r.error : r.error;
    error_sum += e;
    errors.push_back(e);
}

// Sorts a copy, so errors stays in the order of adding and the method can be const. An even count
// averages the middle two: 10, 20, 40, 90 gives 30. An empty tally gives 0, which looks the same
// as a perfect median, so callers should check sweeps first.
double tally::median_error() const
{
    if (errors.empty())
        return 0;
    std::vector<int> sorted = errors;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
}

// The rows overlap on purpose: the three subject rows divide up the "good light, focus inside"
// row, and the last row takes in everything. Their sweep counts therefore do not add up to the
// total.
std::vector<condition> report_conditions()
{
    std::vector<condition> list;
    for (exposure light : {exposure::good, exposure::dark, exposure::over})
        for (bool inside : {true, false})
            list.push_back({std::string(exposure_name(light)) +
                                (inside ? ", focus inside the sweep" : ", focus outside"),
                            [light, inside](const sweep_result &r, const view &) {
                                return r.plan.light == light && r.plan.inside == inside;
                            }});
    for (subject kind : {subject::ordinary, subject::horizontal, subject::detail_below})
        list.push_back({std::string("good light, inside, ") + subject_name(kind),
                        [kind](const sweep_result &r, const view &v) {
                            return r.plan.light == exposure::good && r.plan.inside &&
                                   v.kind == kind;
                        }});
    list.push_back({"all sweeps", [](const sweep_result &, const view &) { return true; }});
    return list;
}

// No split by inside or outside here: plan_sweeps marks every nine-capture sweep as inside, so an
// "outside" row would stay empty.
std::vector<condition> longer_conditions()
{
    std::vector<condition> list;
    for (exposure light : {exposure::good, exposure::dark, exposure::over})
        list.push_back(
            {std::string(exposure_name(light)) + ", nine captures",
             [light](const sweep_result &r, const view &) { return r.plan.light == light; }});
    list.push_back(
        {"all nine-capture sweeps", [](const sweep_result &, const view &) { return true; }});
    return list;
}

tally tally_condition(const condition &c, const std::vector<sweep_result> &results,
                      const std::vector<view> &views)
{
    tally t;
    for (const sweep_result &r : results)
        if (c.holds(r, views[static_cast<std::size_t>(r.plan.view)]))
            t.add(r);
    return t;
}

// Each share has its own denominator: failures, unwarned sweeps, and sweeps within the limit. With
// 200 sweeps, 20 failed, 40 warned and 18 both, caught is 18/20 = 0.90, unwarned_failed is 2/160 =
// 0.0125 and good_warned is 22/180 = 0.12. An empty denominator yields the value that meets its
// target, so a run without failures passes.
targets measure_targets(const std::vector<sweep_result> &results)
{
    tally all;
    for (const sweep_result &r : results)
        all.add(r);
    targets t;
    const int unwarned = all.sweeps - all.warned;
    const int within = all.sweeps - all.failed;
    t.caught = all.failed ? static_cast<double>(all.failed_warned) / all.failed : 1;
    t.unwarned_failed = unwarned ? static_cast<double>(all.unwarned_failed) / unwarned : 0;
    t.good_warned = within ? static_cast<double>(all.good_warned) / within : 0;
    return t;
}

namespace {

// The pattern may hold up to three conversions, all for doubles; arguments it does not use are
// ignored. Text beyond 255 characters is cut off, so long passages are built from several calls.
std::string format(const char *pattern, double a, double b = 0, double c = 0)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return buffer;
}

std::string percent(double share)
{
    return format("%.1f %%", 100 * share);
}

// A dash for an empty group keeps "nothing to measure" apart from a true 0.0 %. For example, 3 of
// 8 gives 37.5 %.
std::string percent_of(int count, int total)
{
    return total ? percent(static_cast<double>(count) / total) : "–";
}

} // namespace

namespace {

// One row a condition: how far off, how often warned, what the warnings
// catch.
std::string condition_table(const std::vector<condition> &conditions,
                            const std::vector<sweep_result> &results,
                            const std::vector<view> &views)
{
    // The 50 in the heading is plain text, while the counting uses off_limit; change both
    // together.
    std::string out = "| Condition | Sweeps | Mean error | Median error | More than 50 off | "
                      "Warned | Failures caught | Off with no warning |\n";
    out += "|---|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const condition &c : conditions) {
        const tally t = tally_condition(c, results, views);
        // Leaves out conditions no sweep meets, which also keeps the mean below from dividing by
        // zero.
        if (t.sweeps == 0)
            continue;
        out += "| " + c.label + " | " + std::to_string(t.sweeps) + " | " +
               format("%.0f", static_cast<double>(t.error_sum) / t.sweeps) + " | " +
               format("%.0f", t.median_error()) + " | " + percent_of(t.failed, t.sweeps) + " | " +
               percent_of(t.warned, t.sweeps) + " | " + percent_of(t.failed_warned, t.failed) +
               " | " + percent_of(t.unwarned_failed, t.sweeps - t.warned) + " |\n";
    }
    return out;
}

} // namespace

std::string report_markdown(const std::vector<sweep_result> &results,
                            const std::vector<sweep_result> &longer, const std::vector<view> &views,
                            const std::string &picture)
{
    // A set, so that several views of one photograph count as one name, listed in sorted order.
    std::set<std::string> names;
    for (const view &v : views)
        names.insert(v.rows.name);
    std::string out;
    out += "Sweeps: " + std::to_string(results.size()) +
           " of five captures (settings 1000 to 1400 in steps of 100) over " +
           std::to_string(views.size()) + " views (quarter turns) of " +
           std::to_string(names.size()) + " photographs:";
    for (const std::string &n : names)
        out += " " + n;
    out += ".\n\n";
    out += condition_table(report_conditions(), results, views);
    tally outside_all;
    for (const sweep_result &r : results)
        if (!r.plan.inside)
            outside_all.add(r);
    out += "\nErrors are in setting units, against the true focus. With the focus outside "
           "the sweep, the answer is the nearest end " +
           percent_of(outside_all.at_end, outside_all.sweeps) + " of the time.\n\n";

    // Each warning: how often it fires, and how often the sweeps it fires
    // on are failures.
    std::map<std::string, tally> by_code;
    tally all;
    for (const sweep_result &r : results) {
        all.add(r);
        // A sweep with two codes enters both tallies, so the rows can add up to more than the
        // "any" row. Within one code it counts once, since run_sweep collects codes in a set. A
        // code that never fired gets no row.
        for (const std::string &code : r.warnings)
            by_code[code].add(r);
    }
    out += "| Warning | Fires on | Of those, more than 50 off | Failures it flags |\n";
    out += "|---|---:|---:|---:|\n";
    for (const auto &[code, fired] : by_code) {
        out += "| `";
        out += code;
        out += "` | " + percent_of(fired.sweeps, all.sweeps) + " | " +
               percent_of(fired.failed, fired.sweeps) + " | " +
               percent_of(fired.failed, all.failed) + " |\n";
    }
    out += "| any | " + percent_of(all.warned, all.sweeps) + " | " +
           percent_of(all.failed_warned, all.warned) + " | " +
           percent_of(all.failed_warned, all.failed) + " |\n\n";

    // The confidence figure, in fifths of the sweeps ordered by it.
    std::vector<const sweep_result *> ordered;
    for (const sweep_result &r : results)
        ordered.push_back(&r);
    // Stable, so sweeps of equal confidence keep their order in results and the same input always
    // gives the same fifths.
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const sweep_result *a, const sweep_result *b) { return a->confidence < b->confidence; });
    out += "| Confidence | Sweeps | More than 50 off | Median error | Of those with no "
           "warning, more than 50 off |\n";
    out += "|---|---:|---:|---:|---:|\n";
    const std::size_t n = ordered.size();
    for (int fifth = 0; fifth < 5 && n > 0; ++fifth) {
        // Neighbouring fifths share a bound, so no sweep is lost or counted twice even when n is
        // not a multiple of 5: n = 7 gives bounds 0, 1, 2, 4, 5, 7.
        const std::size_t from = n * fifth / 5, to = n * (fifth + 1) / 5;
        // With fewer than five sweeps some fifths are empty; for n = 3 the first runs from 0 to 0,
        // and ordered[to - 1] would then index before the start.
        if (from == to)
            continue;
        // quiet holds the fifth's unwarned sweeps, showing what the confidence figure tells where
        // no warning does.
        tally t, quiet;
        for (std::size_t i = from; i < to; ++i) {
            t.add(*ordered[i]);
            if (!ordered[i]->warned())
                quiet.add(*ordered[i]);
        }
        out += format("| %.2f to %.2f | ", ordered[from]->confidence, ordered[to - 1]->confidence) +
               std::to_string(t.sweeps) + " | " + percent_of(t.failed, t.sweeps) + " | " +
               format("%.0f", t.median_error()) + " | " + percent_of(quiet.failed, quiet.sweeps) +
               " |\n";
    }

    // The numbers come from the constants the verdicts use, so this paragraph follows a change of
    // threshold by itself. Shares are multiplied by 100 to read as percentages.
    out += format("\nThresholds in force (`tools/verdicts.h`): `clipped` above %.0f %% of the "
                  "measured green samples at 65535, `dark` below a mean green of %.0f, ",
                  100 * vftool::clipped_share_limit, vftool::dark_mean_limit) +
           format("`no_detail` below a focus value of %.0f, `flat` below a highest / lowest "
                  "value of %.2f, ",
                  vftool::no_detail_limit, vftool::flat_ratio) +
           format("`weak_peak` below %.2f, `not_single_peak` for a fall and a rise again of "
                  "more than %.0f %% of the highest value each.\n",
                  vftool::weak_ratio, 100 * vftool::wiggle_share);

    const targets goal = measure_targets(results);
    // The goals in these rows are fixed text and must be kept in step with the limits in
    // targets::met().
    out += "\n| Target | Goal | Measured |\n|---|---|---:|\n";
    out += "| failures (more than 50 off) that carry a warning | at least 85 % | " +
           percent(goal.caught) + " |\n";
    out += "| sweeps with no warning that are more than 50 off | at most 5 % | " +
           percent(goal.unwarned_failed) + " |\n";
    out += "| sweeps within 50 that carry a warning | at most 25 % | " + percent(goal.good_warned) +
           " |\n";
    // met() compares the unrounded shares, so a caught share of 0.8496 prints as 85.0 % and still
    // reads "NOT met".
    out += std::string("\nThe targets are ") + (goal.met() ? "met" : "NOT met") + ".\n";
    if (!longer.empty()) {
        out += "\nLonger sweeps, " + std::to_string(longer.size()) +
               " of nine captures (800 to 1600) with the focus up to 150 settings beyond the "
               "ends of the five above (850 to 1000 or 1400 to 1550): the tool hands "
               "`cal_f_peak` the highest value and its neighbours, and judges all nine. They "
               "are not counted in the tables and targets above.\n\n";
        out += condition_table(longer_conditions(), longer, views);
    }
    if (!picture.empty())
        out += "\n![Share of sweeps more than 50 off per condition, and the error against the "
               "confidence figure](" +
               picture + ")\n";
    return out;
}

// Takes five- and nine-capture sweeps alike. The subject is written as its enum number, so
// reordering that enum changes the meaning of the column, whereas the light is written by name.
std::string report_csv(const std::vector<sweep_result> &results, const std::vector<view> &views)
{
    std::string out = "scene,turns,subject,light,inside,captures,truth,blur_rate,exposure,values,"
                      "answer,error,confidence,clipped_max,mean_green_min,warnings\n";
    for (const sweep_result &r : results) {
        const view &v = views[static_cast<std::size_t>(r.plan.view)];
        out += v.rows.name + "," + std::to_string(v.quarter_turns) + "," +
               std::to_string(static_cast<int>(v.kind)) + "," + exposure_name(r.plan.light) + "," +
               (r.plan.inside ? "1" : "0") + "," + std::to_string(r.count) + "," +
               std::to_string(r.truth) + "," + format("%.2f,%.4f", r.blur_rate, r.exposure_level);
        for (int i = 0; i < r.count; ++i) {
            // The first value is preceded by the column's comma, later ones by semicolons, so five
            // or nine values fill a single column and every row matches the header.
            out += i ? ';' : ',';
            out += std::to_string(r.value[i]);
        }
        char numbers[160];
        std::snprintf(numbers, sizeof numbers, ",%d,%d,%.4f,%.6f,%.1f,", r.answer, r.error,
                      r.confidence, r.clipped_max, r.mean_green_min);
        out += numbers;
        // Codes are joined with a plus sign to stay in the last column, which is left empty for a
        // sweep without warnings.
        for (std::size_t i = 0; i < r.warnings.size(); ++i) {
            if (i > 0)
                out += '+';
            out += r.warnings[i];
        }
        out += "\n";
    }
    return out;
}

} // namespace vfacc
