/*
 * Keeps the best time and the heap count of each benchmark as it runs, then prints ratios, growth
 * and goal verdicts from them. ReportRuns fills g_results under the full benchmark name; the
 * printing functions rebuild those names and look them up, so a name that does not match exactly
 * reads as not run. Registration must have filled g_cases and g_registered, and the runs must be
 * over, before print_summary is called. A case that is absent, failed or untimed yields 0 seconds,
 * which the goals take as unknown.
 */
#include "summary.h"

#include "cases.h"

#include <algorithm>
#include <cstdio>

namespace bench {

std::map<std::string, case_info> g_cases;
std::vector<std::string> g_registered;
std::map<std::string, measured> g_results;

void summary_reporter::ReportRuns(const std::vector<Run> &reports)
{
    for (const Run &run : reports) {
        // Aggregates such as the mean or median arrive as runs too; counting them would mix
        // statistics with single repetitions.
        if (run.run_type != Run::RT_Iteration) {
            continue;
        }
        const std::string name = run.run_name.function_name;
        // The function part of the name leaves out suffixes such as the repetition count, so all
        // repetitions share one entry. Indexing creates it even for a failed run, which is how
        // report_failures gets to see it.
        measured &m = g_results[name];
        if (run.error_occurred) {
            // Nothing clears this flag, so one failed repetition spoils the case even if the
            // others succeed.
            m.failed = true;
            m.error = run.error_message;
            continue;
        }
        const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
        // Zero means no time yet, so the first repetition is taken as it is. After that the least
        // wins: 5, 4 and 6 us leave 4 us.
        m.seconds = m.seconds == 0 ? seconds : std::min(m.seconds, seconds);
        const auto heap = run.counters.find("heap_requests");
        if (heap != run.counters.end()) {
            m.heap = heap->second.value;
        }
    }
    ConsoleReporter::ReportRuns(reports);
}

namespace {

// Null covers not run, failed and no time alike, so callers need a single test before they divide
// by the time.
const measured *result(const std::string &name)
{
    const auto it = g_results.find(name);
    return it == g_results.end() || it->second.failed || it->second.seconds == 0 ? nullptr
                                                                                 : &it->second;
}

double seconds_of(const std::string &name)
{
    const measured *m = result(name);
    return m ? m->seconds : 0;
}

std::string fixed(double v, int digits = 2)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

void print_ratio_table()
{
    std::printf("\n%-44s %12s %10s %10s %11s %10s\n", "case", "ours", "ours/trans", "ours/floor",
                "ours MB/s", "heap/iter");
    for (const std::string &c : g_registered) {
        const std::string name = c + "/ours";
        // A case with no entry was not run and is left out of the table; one with an entry but no
        // usable time gets a line saying so further down.
        if (g_results.find(name) == g_results.end()) {
            continue;
        }
        const measured *ours = result(name);
        const measured *trans = result(c + "/transcription");
        const measured *floor = result(c + "/floor");
        if (ours == nullptr) {
            std::printf("%-44s %12s\n", c.c_str(), "failed");
            continue;
        }
        const case_info &info = g_cases[name];
        // A missing partner prints as ratio 0.000, not as an error. Megabytes are decimal:
        // 6,000,000 bytes in 2,000 us show as 3000 MB/s. The last column is measured over expected
        // heap requests, with -1 where no count was given.
        std::printf("%-44s %9.2f us %10.3f %10.3f %11.0f %5.2f/%-4.0f\n", c.c_str(),
                    ours->seconds * 1e6, trans ? ours->seconds / trans->seconds : 0.0,
                    floor ? ours->seconds / floor->seconds : 0.0,
                    info.bytes_read / ours->seconds / 1e6, ours->heap, info.expected_heap);
    }
}

// How cost grows: per stored row for the scans, per row read for cal_fpal.
void print_growth()
{
    std::printf("\ngrowth:\n");
    for (const scan_form &form : scan_forms) {
        // Width and samples are dummies here: only the text from "lines:" on is shown. The name
        // must contain that text, because substr throws when find comes back with npos.
        const std::string name = raw_scan_name(0, 0, form);
        std::printf("  scan, ns per stored row (%s):\n", name.substr(name.find("lines:")).c_str());
        for (int spp : samples_per_pixel) {
            std::printf("    spp %d:", spp);
            for (int width : widths) {
                // A case that did not run gives 0 and prints as 0.0, so a zero in these tables
                // means no data.
                const double s = seconds_of(raw_scan_name(width, spp, form) + "/ours");
                std::printf("  w %4d %7.1f", width, s * 1e9 / scan_lines);
            }
            std::printf("\n");
        }
    }
    std::printf("  scan, width %d, spp 3, one call, us per scan by lines handed in:", growth_width);
    for (int lines : growth_lines) {
        const double s = seconds_of(raw_scan_name(growth_width, 3, lines, lines, lines) + "/ours");
        std::printf("  %d: %.1f", lines, s * 1e6);
    }
    std::printf("\n  scan, width %d, spp 3, %d lines, us per scan by lines per call:", growth_width,
                scan_lines);
    for (int per_call : growth_per_call) {
        const std::string name = raw_scan_name(growth_width, 3, scan_lines, per_call, per_call);
        const double s = seconds_of(name + "/ours");
        std::printf("  %s: %.1f", name.substr(name.find("per_call:")).c_str(), s * 1e6);
    }
    std::printf("\n  cal_fpal, us per call:\n");
    for (int width : widths) {
        std::printf("    w %4d:", width);
        for (int height : focus_heights) {
            const double s = seconds_of(focus_value_name(width, height) + "/ours");
            std::printf("  h %4d %8.2f", height, s * 1e6);
        }
        std::printf("\n");
    }
}

// A goal on times: the measured benchmark's at most factor times the other's,
// or, as a speed-up, the other's at least factor times the measured one's.
struct goal {
    std::string text;
    // Both this name and the next are full keys of g_results, with the /ours, /transcription or
    // /floor suffix.
    std::string measured;
    std::string against;
    double factor;
    bool speedup;
    const char *shown_as; // after the ratio, where it is not a speed-up
};

std::vector<goal> goals()
{
    std::vector<goal> table;
    const std::string widest_text = std::to_string(widest);
    for (const scan_form &form : scan_forms) {
        const std::string scan = "scan (" + std::string(form.label);
        for (int spp : samples_per_pixel) {
            // Both sides use the same form and so the same number of lines, which makes the ratio
            // of whole-scan times equal the ratio of costs per line.
            table.push_back({scan + ", spp " + std::to_string(spp) + ") cost per line at width " +
                                 widest_text + " within 1.5x of width " + std::to_string(widths[0]),
                             raw_scan_name(widest, spp, form) + "/ours",
                             raw_scan_name(widths[0], spp, form) + "/ours", 1.5, false, "x"});
        }
        const std::string c = raw_scan_name(widest, 4, form);
        table.push_back({scan + ") at width " + widest_text +
                             ", spp 4, at least 10x faster than the transcription",
                         c + "/ours", c + "/transcription", 10, true, ""});
    }
    for (int height : focus_heights) {
        const std::string c = focus_value_name(widest, height);
        table.push_back({"cal_fpal at width " + widest_text + ", height " + std::to_string(height) +
                             ", within 1.3x of its floor",
                         c + "/ours", c + "/floor", 1.3, false, "x the floor"});
    }
    for (int height : focus_heights) {
        table.push_back({"cal_fpal_report at width " + widest_text + ", height " +
                             std::to_string(height) + " within 1.5x of cal_fpal",
                         focus_report_name(widest, height) + "/ours",
                         focus_value_name(widest, height) + "/ours", 1.5, false, "x cal_fpal"});
    }
    for (int height : position_heights) {
        const std::string c = position_cal_name(height);
        table.push_back({"f_set_pos_cal at height " + std::to_string(height) +
                             " no slower than the transcription",
                         c + "/ours", c + "/transcription", 1.0, false, "x the transcription"});
    }
    return table;
}

void report_goal(const std::string &goal, bool known, bool met, const std::string &detail)
{
    std::printf("  %-8s %s (%s)\n", !known ? "unknown" : (met ? "met" : "NOT met"), goal.c_str(),
                detail.c_str());
}

void print_goals()
{
    std::printf("\ngoals (measured in this run):\n");
    for (const goal &g : goals()) {
        const double ours = seconds_of(g.measured);
        const double other = seconds_of(g.against);
        const bool known = ours > 0 && other > 0;
        // The sides swap with the kind of goal. A speed-up of 10 with 2 us against 25 us is met,
        // as 25 >= 20; a limit of 1.5 with 2.8 us against 2 us is met, as 2.8 <= 3.
        const bool met = known && (g.speedup ? other >= g.factor * ours : ours <= g.factor * other);
        // Testing known first avoids a division by 0. The text is rounded but the verdict is not,
        // so 1.302 against a limit of 1.3 prints 1.30 and still counts as not met.
        const std::string detail = !known      ? "not run"
                                   : g.speedup ? fixed(other / ours, 1) + "x faster"
                                               : fixed(ours / other) + g.shown_as;
        report_goal(g.text, known, met, detail);
    }

    int heap_cases = 0;
    int heap_exact = 0;
    std::string heap_misses;
    for (const auto &entry : g_results) {
        const auto info = g_cases.find(entry.first);
        // Cases without a heap counter keep -1 and are not judged, nor are failed ones, whose
        // counts may be incomplete.
        if (info == g_cases.end() || entry.second.heap < 0 || entry.second.failed) {
            continue;
        }
        ++heap_cases;
        // The match is exact on purpose of the goal's wording: an average of 1.01 requests where 1
        // is expected is a miss.
        if (entry.second.heap == info->second.expected_heap) {
            ++heap_exact;
        } else {
            heap_misses += " " + entry.first;
        }
    }
    // With no counted case, 0 == 0 would pass as met, so the goal is known only when at least one
    // case was judged.
    report_goal("heap requests exactly the ones the library must make", heap_cases > 0,
                heap_exact == heap_cases,
                std::to_string(heap_exact) + " of " + std::to_string(heap_cases) + " cases" +
                    heap_misses);
}

} // namespace

void print_summary()
{
    print_ratio_table();
    print_growth();
    print_goals();
}

// Works from g_results, so it must follow the runs; a benchmark that never ran is not counted as a
// failure.
int report_failures()
{
    int failures = 0;
    for (const auto &entry : g_results) {
        if (entry.second.failed) {
            std::printf("FAILED %s: %s\n", entry.first.c_str(), entry.second.error.c_str());
            ++failures;
        }
    }
    return failures;
}

} // namespace bench
