// The evaluation: simulated sweeps over real photographs, each capture
// measured by cal_fpal_report and each sweep judged by cal_f_peak_report;
// the peers' measures and fits on the same captures; and, against the same
// optics in more conditions, the library's autofocus run with each of its
// measures beside the example loop of 1.1 and the peers' plain loops.
// Writes docs/accuracy.md's generated part, the README's short one and
// their pictures.
//
//   vornelfocus_evaluation [--small | --quick] [--loops] [--condition TEXT] [--runs N]
//                          [--scenes DIR] [--threads N] [--seed N]
//                          [--markdown FILE] [--summary FILE]
//                          [--picture FILE] [--peers-picture FILE] [--loops-picture FILE]
//                          [--link-folder PATH] [--csv FILE] [--loops-csv FILE]
//                          [--require-targets]
//
// --small runs a handful of sweeps and loop runs and checks that the figures
// make sense (the test run uses it); the full run is what ./scripts/accuracy
// gives. --loops runs the loops only and prints their short tables; with
// --quick, on fewer views and runs (a minute or two): what the run is tuned
// with; --condition keeps the loops of the conditions whose name holds TEXT
// ("dark", "travel"), --runs sets the runs a view and condition. --markdown is the long part (its
// pictures linked by name, beside it), --summary the README's (its pictures under --link-folder).
#include "chart.h"
#include "loop_report.h"
#include "loop_runs.h"
#include "peer_report.h"
#include "sweeps.h"
#include "text.h"
#include "verdict_report.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vfeval;

const std::vector<std::string> full_scenes = {
    "astronaut", "brick",  "bw_text", "camera", "cell", "chelsea",         "coffee", "coins",
    "grass",     "gravel", "horse",   "ihc",    "moon", "motorcycle_left", "page",   "text"};
const std::vector<std::string> small_scenes = {"camera", "coins", "text"};

struct options {
    bool small = false, quick = false, loops_only = false, require_targets = false;
    std::string folder = "/usr/lib/python3/dist-packages/skimage/data";
    std::string markdown, summary, picture, peers_picture, loops_picture, link_folder, csv,
        loops_csv;
    std::string only; // the loops: only the conditions whose name holds this
    int runs = 0;     // the loops: runs a view and condition (0: the mode's)
    int threads = static_cast<int>(std::thread::hardware_concurrency());
    unsigned long long seed = 20260101;
};

bool write_file(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

int usage(const std::string &why)
{
    std::cerr << "vornelfocus_evaluation: " << why << "\n"
              << "usage: vornelfocus_evaluation [--small | --quick] [--loops] [--condition TEXT]\n"
                 "         [--runs N] [--scenes DIR] [--threads N] [--seed N]\n"
                 "         [--markdown FILE] [--summary FILE]\n"
                 "         [--picture FILE] [--peers-picture FILE] [--loops-picture FILE]\n"
                 "         [--link-folder PATH] [--csv FILE] [--loops-csv FILE]\n"
                 "         [--require-targets]\n";
    return 2;
}

bool parse(int argc, char **argv, options *o, std::string *why)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        auto value = [&](std::string *out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--small")
            o->small = true;
        else if (a == "--quick")
            o->quick = true;
        else if (a == "--loops")
            o->loops_only = true;
        else if (a == "--require-targets")
            o->require_targets = true;
        else if (a == "--scenes" && value(&o->folder)) {
        } else if (a == "--markdown" && value(&o->markdown)) {
        } else if (a == "--summary" && value(&o->summary)) {
        } else if (a == "--loops-picture" && value(&o->loops_picture)) {
        } else if (a == "--picture" && value(&o->picture)) {
        } else if (a == "--peers-picture" && value(&o->peers_picture)) {
        } else if (a == "--link-folder" && value(&o->link_folder)) {
        } else if (a == "--csv" && value(&o->csv)) {
        } else if (a == "--loops-csv" && value(&o->loops_csv)) {
        } else if (a == "--condition" && value(&o->only)) {
        } else if (a == "--runs" && value(&v))
            o->runs = std::atoi(v.c_str());
        else if (a == "--threads" && value(&v))
            o->threads = std::atoi(v.c_str());
        else if (a == "--seed" && value(&v))
            o->seed = std::strtoull(v.c_str(), nullptr, 10);
        else {
            *why = "unknown or incomplete option '" + a + "'";
            return false;
        }
    }
    if (o->threads < 1)
        o->threads = 1;
    return true;
}

std::string picture_name(const std::string &picture)
{
    const std::size_t slash = picture.find_last_of('/');
    return slash == std::string::npos ? picture : picture.substr(slash + 1);
}

// Where the README's part says a picture lies.
std::string link_to(const options &o, const std::string &picture)
{
    return o.link_folder.empty() ? picture : o.link_folder + "/" + picture_name(picture);
}

// The paragraph of the verdicts' section: what to expect of one sweep.
std::string verdicts_summary(const std::vector<sweep_result> &five)
{
    const goals g = measure_goals(five);
    return "Of the single sweeps below whose verdict was *clear*, " + percent(g.clear_off) +
           " were more than 50 settings off; of the answers that were that far off, " +
           percent(g.off_flagged) +
           " came with a doubtful or failed verdict, whose next step says what to do (extend "
           "the sweep, widen it, refine it, or change the exposure or the region measured). "
           "A *failed* verdict means: do not move.\n\n";
}

// The README's part: what a host can expect of the run, in a paragraph, and
// the picture; the tables a condition are docs/accuracy.md's.
std::string loops_summary(const std::vector<loop_result> &loops, const options &o)
{
    const outcome_tally good = tally_outcomes(loops, 0, run_gradient_way);
    const outcome_tally all = tally_outcomes(loops, -1, run_gradient_way);
    const run_goals g = measure_run_goals(loops, run_gradient_way);
    const std::string of_conditions = " of the " + std::to_string(g.conditions) + " conditions";
    std::string out =
        "In " + std::to_string(all.runs) + " runs over " + std::to_string(condition_count()) +
        " conditions, the autofocus run with the gradient measure ended within 50 settings of "
        "focus in " +
        percent(good.within_share()) + " of the good-light runs, moved to a wrong setting in " +
        percent(all.wrong_share()) + " of all runs and reported a failure in " +
        percent(all.reported_share()) + ", spending " + fixed(all.mean_captures, 1) +
        " captures on average and " + std::to_string(all.captures_95) +
        " at the 95th percentile. It was within 50 as often as the best of the peers' loops in " +
        std::to_string(g.beside_peers) + of_conditions +
        ", and kept its wrong settings within "
        "their limit in " +
        std::to_string(g.wrong_held) + "; its goals are " + (g.met() ? "met" : "not all met") +
        ". Every table, condition by condition, is in [docs/accuracy.md](" +
        (o.link_folder.empty() ? "" : o.link_folder + "/") + "accuracy.md).\n";
    if (!o.loops_picture.empty())
        out += "\n![Within 50 of focus and wrong settings per condition: the library's run, "
               "the best peer loop and the example loop of 1.1](" +
               link_to(o, o.loops_picture) + ")\n";
    return out;
}

// The long part, docs/accuracy.md's: the loops, then the single sweeps.
std::string loops_markdown(const std::vector<loop_result> &loops, const options &o)
{
    std::string out =
        "### The autofocus run beside the loops\n\n" + std::to_string(loops.size()) +
        " runs, each against one optics (any scene, any condition) and tried by every way "
        "below: a first range of five at a step of 50 to 150 placed around the focus (the focus "
        "inside it, or 100 to 300 beyond an end for the conditions that have such runs); the "
        "motor's travel 0 to 3000, or 30 to 400 settings either side of the focus where it is "
        "limited. The library's run gets whole frames (" +
        std::to_string(frame_rows) +
        " rows; 16-bit grey in every other run, 48-bit in the rest) at the exposure each step "
        "asks for, with the plan's default budget; the example loop of 1.1 "
        "(`evaluation/example_loop_1_1.cpp`, a budget of " +
        std::to_string(loop_budget) +
        ") and the single sweeps of five and nine (moved to unless their verdict failed) are "
        "judged by the report functions; the peers' loops measure whole frames (or the "
        "measured rows) at the first exposure, take five over the first range, one more step "
        "beyond the end while the highest value is at an end (at most " +
        std::to_string(peer_budget) +
        " captures, within the travel), fit the five around the highest and always move. "
        "A wrong setting is a move more than 50 settings off focus.\n\n"
        "#### The goals, met or not\n\n" +
        goals_markdown(loops) +
        "\nWithin 50 at least as often as the best peer loop in every condition, wrong settings "
        "at most 0.5 % (5 % where the captures are very dark on the noisier sensor), and the "
        "fixed measure's run no worse than the example loop: within 50 as often, wrong settings "
        "no more often.\n\n";
    if (!o.loops_picture.empty())
        out += "![Within 50 of focus and wrong settings per condition](" +
               picture_name(o.loops_picture) + ")\n\n";
    out += "#### Every way, per condition\n\n" + loop_markdown(loops);
    return out;
}

// What a run of even a few sweeps must show, whatever the thresholds: an
// answer always lies within its sweep, in good light most answers are
// close, and the same plan gives the same results on one thread as on many.
bool sane_sweeps(const std::vector<sweep_result> &results, const std::vector<sweep_plan> &plans,
                 const std::vector<view> &views)
{
    bool ok = true;
    int good = 0, good_close = 0;
    for (const sweep_result &r : results) {
        if (r.answer < r.position[0] || r.answer > r.position[r.count - 1]) {
            std::cerr << "evaluation: an answer outside the sweep: " << r.answer << "\n";
            ok = false;
        }
        if (r.plan.condition == 0 && !r.longer()) {
            ++good;
            good_close += !r.failed();
        }
    }
    if (good == 0 || good_close * 10 < good * 7) {
        std::cerr << "evaluation: in good light, only " << good_close << " of " << good
                  << " sweeps within " << off_limit << "\n";
        ok = false;
    }
    const std::size_t again = plans.size() < 6 ? plans.size() : 6;
    const std::vector<sweep_plan> some(plans.begin(), plans.begin() + static_cast<long>(again));
    const std::vector<sweep_result> single = run_sweeps(some, views, 1);
    for (std::size_t i = 0; i < again; ++i)
        if (single[i].answer != results[i].answer ||
            single[i].report.warnings != results[i].report.warnings ||
            single[i].peers.answer[2][1] != results[i].peers.answer[2][1]) {
            std::cerr << "evaluation: sweep " << i << " differs between one thread and many\n";
            ok = false;
        }
    return ok;
}

// And of the loops: the library's run keeps what the header promises (the
// travel, the exposure's bounds, the budget, the count of captures), is
// never refused and always ends; in good light the example loop and the
// plain peer loop mostly focus; and the same plan gives the same results
// on one thread as on many.
bool sane_loops(const std::vector<loop_result> &loops, const std::vector<loop_plan> &plans,
                const std::vector<view> &views)
{
    bool ok = true;
    for (const loop_result &r : loops)
        for (int w : {run_fixed_way, run_gradient_way}) {
            const focus_outcome &o = r.way[w];
            if (o.broken || o.result != 0) {
                std::cerr << "evaluation: the " << focus_ways()[static_cast<std::size_t>(w)].name
                          << " in '"
                          << conditions()[static_cast<std::size_t>(r.plan.condition)].name
                          << "' (truth " << r.truth << ", first " << r.first << " to " << r.last
                          << ", travel " << r.lowest << " to " << r.highest << ") "
                          << (o.broken         ? std::string(o.broken)
                              : o.result == -1 ? std::string("never ended")
                                               : "answered " + std::to_string(o.result));
                if (o.broken)
                    std::cerr << " at the step of " << o.broken_step.captures << " captures: "
                              << vornelfocus_code_name(VORNELFOCUS_KIND_ACTION,
                                                       o.broken_step.action)
                              << " at " << o.broken_step.setting << ", exposure "
                              << o.broken_step.exposure_permille << " per mille, next step "
                              << vornelfocus_code_name(VORNELFOCUS_KIND_NEXT,
                                                       o.broken_step.next_step)
                              << " over " << o.broken_step.next_from << " to "
                              << o.broken_step.next_to << ", budget " << o.broken_step.budget;
                std::cerr << "\n";
                ok = false;
            }
        }
    for (int w : {example_way, first_peer_way}) {
        // The example loop reports a failure on a third of the small
        // run's good-light runs: it stops where a verdict asks for more.
        const outcome_tally good = tally_outcomes(loops, 0, w);
        if (good.runs == 0 || good.within_share() < (w == example_way ? 0.5 : 0.7)) {
            std::cerr << "evaluation: in good light, the "
                      << focus_ways()[static_cast<std::size_t>(w)].name << " ended within "
                      << off_limit << " in " << percent(good.within_share()) << " of its runs\n";
            ok = false;
        }
    }
    const std::size_t again = plans.size() < 6 ? plans.size() : 6;
    const std::vector<loop_plan> some(plans.begin(), plans.begin() + static_cast<long>(again));
    const std::vector<loop_result> single = run_loops(some, views, 1);
    for (std::size_t i = 0; i < again; ++i)
        for (int w = 0; w < way_count; ++w)
            if (single[i].way[w].error != loops[i].way[w].error ||
                single[i].way[w].captures != loops[i].way[w].captures) {
                std::cerr << "evaluation: loop run " << i << " differs between one thread and "
                          << "many: " << focus_ways()[static_cast<std::size_t>(w)].name << "\n";
                ok = false;
            }
    return ok;
}

bool write_or_say(const std::string &path, const std::string &text)
{
    if (path.empty() || write_file(path, text))
        return true;
    std::cerr << "evaluation: cannot write " << path << "\n";
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    options o;
    std::string why;
    if (!parse(argc, argv, &o, &why))
        return usage(why);

    std::vector<view> views;
    std::string error;
    if (!make_views(o.folder, o.small ? small_scenes : full_scenes, !o.small && !o.quick, &views,
                    &error)) {
        std::cerr << "evaluation: " << error
                  << "\nevaluation: the scenes are the sample photographs of Debian's "
                     "python3-skimage (apt-get install python3-skimage), or give --scenes DIR\n";
        return 1;
    }
    const int runs = o.runs > 0 ? o.runs : o.small ? 2 : o.quick ? 4 : 6; // a view and condition
    std::vector<loop_plan> loop_plans;
    for (const loop_plan &p : plan_loops(views.size(), runs, o.seed + 1))
        if (std::string(conditions()[static_cast<std::size_t>(p.condition)].name).find(o.only) !=
            std::string::npos)
            loop_plans.push_back(p);
    const std::vector<loop_result> loops = run_loops(loop_plans, views, o.threads);

    bool ok = true;
    std::string text = loops_markdown(loops, o);
    const std::string summary = loops_summary(loops, o);
    if (o.loops_only) {
        std::cout << loop_quick_text(loops);
    } else {
        const std::vector<sweep_plan> plans =
            plan_sweeps(views.size(), o.small ? 1.0 / 8 : 1.0, o.small ? 1 : 6, o.seed);
        const std::vector<sweep_result> all = run_sweeps(plans, views, o.threads);
        std::vector<sweep_result> five, nine;
        for (const sweep_result &r : all)
            (r.longer() ? nine : five).push_back(r);
        const peer_cells cells = tally_peers(five);
        text += "### The library's verdicts on single sweeps\n\n" + verdicts_summary(five) +
                verdict_markdown(five, nine, views);
        if (!o.picture.empty())
            text += "\n![Share of sweeps more than 50 off per condition, flagged or called "
                    "clear, and the error against the confidence figure](" +
                    picture_name(o.picture) + ")\n";
        text += "\n### Beside the peers\n\nThe same five captures of each sweep above, measured "
                "by the peers with OpenCV over the rows the fixed method measures (the first "
                "100, the middle four fifths of the width) and over the whole frame (" +
                std::to_string(frame_rows) +
                " rows), each fitted five ways. Each cell: the mean error · the share more than "
                "50 off. The fixed method's row is in bold.\n\n" +
                peer_markdown(cells);
        if (!o.peers_picture.empty())
            text += "\n![Each measure and fit per condition: share more than 50 off and mean "
                    "error](" +
                    picture_name(o.peers_picture) + ")\n";
        std::cout << text;
        ok = write_or_say(o.csv, o.csv.empty() ? "" : sweeps_csv(all, views)) && ok;
        if (!o.picture.empty() && !draw_accuracy_picture(o.picture, five, &error)) {
            std::cerr << "evaluation: " << error << "\n";
            ok = false;
        }
        if (!o.peers_picture.empty() && !draw_peers_picture(o.peers_picture, cells, &error)) {
            std::cerr << "evaluation: " << error << "\n";
            ok = false;
        }
        if (o.small && !sane_sweeps(all, plans, views))
            ok = false;
        // The loop's goals are reported beside its tables; the verdicts'
        // goals are what the thresholds are held to.
        if (o.require_targets && !measure_goals(five).met()) {
            std::cerr << "evaluation: the verdicts miss their goals on these sweeps\n";
            ok = false;
        }
    }
    ok = write_or_say(o.markdown, text) && ok;
    ok = write_or_say(o.summary, summary) && ok;
    ok = write_or_say(o.loops_csv, o.loops_csv.empty() ? "" : loops_csv(loops, views)) && ok;
    if (!o.loops_picture.empty() && !draw_loops_picture(o.loops_picture, loops, &error)) {
        std::cerr << "evaluation: " << error << "\n";
        ok = false;
    }
    if (o.small && !sane_loops(loops, loop_plans, views))
        ok = false;
    return ok ? 0 : 1;
}
