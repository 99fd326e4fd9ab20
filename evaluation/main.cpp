// The evaluation: simulated sweeps over real photographs in eight
// conditions, each capture measured by cal_fpal_report and each sweep
// judged by cal_f_peak_report; the peers' measures and fits on the same
// captures; and the closed-loop autofocus of examples/autofocus run against
// the same optics. Writes the generated part of the README's section "How
// well it finds focus" and its pictures.
//
//   vornelfocus_evaluation [--small] [--scenes DIR] [--threads N] [--seed N]
//                          [--markdown FILE] [--picture FILE] [--peers-picture FILE]
//                          [--link-folder PATH] [--csv FILE] [--loops-csv FILE]
//                          [--require-targets]
//
// --small runs a handful of sweeps and loop runs and checks that the figures
// make sense (the test run uses it); the full run is what ./scripts/accuracy
// gives. --link-folder is where the markdown says the pictures lie.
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

// An empty output path means that output was not asked for; main checks each before writing.
// hardware_concurrency may give 0 when the count is unknown, which parse raises to 1.
struct options {
    bool small = false, require_targets = false;
    std::string folder = "/usr/lib/python3/dist-packages/skimage/data";
    std::string markdown, picture, peers_picture, link_folder, csv, loops_csv;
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
              << "usage: vornelfocus_evaluation [--small] [--scenes DIR] [--threads N] [--seed N]\n"
                 "         [--markdown FILE] [--picture FILE] [--peers-picture FILE]\n"
                 "         [--link-folder PATH] [--csv FILE] [--loops-csv FILE]\n"
                 "         [--require-targets]\n";
    return 2;
}

// Fills o in the order of the arguments, so a repeated option keeps its last value. On failure
// *why names the option, and o may already hold the ones before it.
bool parse(int argc, char **argv, options *o, std::string *why)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Takes the following argument as the value and moves i past it. At the end of the list it
        // returns false and leaves i alone, so the option falls through the chain to the final
        // else: a trailing --csv is reported as incomplete. A value is not inspected, so --csv
        // --small names a file called --small.
        auto value = [&](std::string *out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        std::string v;
        // Values are fetched inside the conditions, which is why several branches are empty: by
        // then the option is stored. The && keeps a value from being consumed unless the name
        // matched.
        if (a == "--small")
            o->small = true;
        else if (a == "--require-targets")
            o->require_targets = true;
        else if (a == "--scenes" && value(&o->folder)) {
        } else if (a == "--markdown" && value(&o->markdown)) {
        } else if (a == "--picture" && value(&o->picture)) {
        } else if (a == "--peers-picture" && value(&o->peers_picture)) {
        } else if (a == "--link-folder" && value(&o->link_folder)) {
        } else if (a == "--csv" && value(&o->csv)) {
        } else if (a == "--loops-csv" && value(&o->loops_csv)) {
        } else if (a == "--threads" && value(&v))
            o->threads = std::atoi(v.c_str());
        else if (a == "--seed" && value(&v))
            o->seed = std::strtoull(v.c_str(), nullptr, 10);
        else {
            *why = "unknown or incomplete option '" + a + "'";
            return false;
        }
    }
    // atoi gives 0 for text that is not a number, so such a --threads, like zero or a negative
    // count, runs on one thread.
    if (o->threads < 1)
        o->threads = 1;
    return true;
}

// Keeps the file name and puts link_folder before it, since the markdown may be read from another
// place than the pictures were written to: out/a.png with the folder docs becomes docs/a.png.
// Without a folder the path is used as given.
std::string link_to(const options &o, const std::string &picture)
{
    if (picture.empty())
        return "";
    const std::size_t slash = picture.find_last_of('/');
    const std::string name = slash == std::string::npos ? picture : picture.substr(slash + 1);
    return o.link_folder.empty() ? picture : o.link_folder + "/" + name;
}

// The paragraph a host developer reads first: what to expect, in words.
std::string summary(const std::vector<sweep_result> &five, const std::vector<loop_result> &loops)
{
    const goals g = measure_goals(five);
    // Condition 0 is the one the text calls good light, and -1 stands for every condition
    // together. The shares within 50 and the shares reported or wrong therefore rest on different
    // sets of runs.
    const outcome_tally good = tally_outcomes(loops, 0, focus_way::loop);
    const outcome_tally all = tally_outcomes(loops, -1, focus_way::loop);
    const outcome_tally good_five = tally_outcomes(loops, 0, focus_way::five);
    return "In short, for a host: act on the verdict, not on the integer alone. A *clear* "
           "verdict was more than 50 settings off in " +
           percent(g.clear_off) + " of the sweeps below; of the answers that were that far off, " +
           percent(g.off_flagged) +
           " came with a doubtful or failed verdict, whose next step says what to do (extend "
           "the sweep, widen it, refine it, or change the exposure or the region measured). "
           "A *failed* verdict means: do not move. The closed-loop autofocus of "
           "`examples/autofocus` does exactly that; in good light it ended within 50 of focus "
           "in " +
           percent(good.within_share()) +
           " of its runs (one sweep of five: " + percent(good_five.within_share()) +
           "), spending " + fixed(all.mean_captures, 1) +
           " captures on average over every condition, and where it could not focus it said so "
           "in " +
           percent_of(all.reported, all.runs) +
           " of all runs instead of moving: a wrong setting "
           "came out of " +
           percent_of(all.wrong, all.runs) + ".\n\n";
}

// What a run of even a few sweeps must show, whatever the thresholds: an
// answer always lies within its sweep, in good light most answers are
// close, and the same plan gives the same results on one thread as on many.
bool sane(const std::vector<sweep_result> &results, const std::vector<sweep_plan> &plans,
          const std::vector<loop_result> &loops, const std::vector<view> &views)
{
    bool ok = true;
    int good = 0, good_close = 0;
    for (const sweep_result &r : results) {
        // The first and last positions serve as the bounds, which relies on the positions rising
        // through the sweep.
        if (r.answer < r.position[0] || r.answer > r.position[r.count - 1]) {
            std::cerr << "evaluation: an answer outside the sweep: " << r.answer << "\n";
            ok = false;
        }
        if (r.plan.condition == 0 && !r.longer()) {
            ++good;
            good_close += !r.failed();
        }
    }
    // At least seven in ten must pass, in whole numbers: 7 of 10 gives 70 against 70 and passes, 6
    // of 10 gives 60 and does not. Zero sweeps need their own test, because 0 < 0 is false and an
    // empty run would pass.
    if (good == 0 || good_close * 10 < good * 7) {
        std::cerr << "evaluation: in good light, only " << good_close << " of " << good
                  << " sweeps within " << off_limit << "\n";
        ok = false;
    }
    const outcome_tally good_loops = tally_outcomes(loops, 0, focus_way::loop);
    if (good_loops.runs == 0 || good_loops.within_share() < 0.7) {
        std::cerr << "evaluation: in good light, the loop ended within " << off_limit << " in "
                  << percent(good_loops.within_share()) << " of its runs\n";
        ok = false;
    }
    // Up to six plans are run again on one thread. They are the first ones, so index i means the
    // same sweep in both result lists.
    const std::size_t again = plans.size() < 6 ? plans.size() : 6;
    const std::vector<sweep_plan> some(plans.begin(), plans.begin() + static_cast<long>(again));
    const std::vector<sweep_result> single = run_sweeps(some, views, 1);
    // Three figures stand for the whole result: the library's answer, its warnings and one peer's
    // answer, that of the whole-frame Laplacian variance with fit 1.
    for (std::size_t i = 0; i < again; ++i)
        if (single[i].answer != results[i].answer ||
            single[i].report.warnings != results[i].report.warnings ||
            single[i].peers.answer[2][1] != results[i].peers.answer[2][1]) {
            std::cerr << "evaluation: sweep " << i << " differs between one thread and many\n";
            ok = false;
        }
    return ok;
}

} // namespace

// Exits with 0 when everything asked for was done, 2 for a bad command line, and 1 for scenes that
// did not load, an output that could not be written or a failed check.
int main(int argc, char **argv)
{
    options o;
    std::string why;
    if (!parse(argc, argv, &o, &why))
        return usage(why);

    std::vector<view> views;
    std::string error;
    // Views come first because the plans are made from their count and the loop plans refer to
    // them by index; the same list in the same order has to go to the later steps.
    if (!make_views(o.folder, o.small ? small_scenes : full_scenes, !o.small, &views, &error)) {
        std::cerr << "evaluation: " << error
                  << "\nevaluation: the scenes are the sample photographs of Debian's "
                     "python3-skimage (apt-get install python3-skimage), or give --scenes DIR\n";
        return 1;
    }
    const std::vector<sweep_plan> plans =
        plan_sweeps(views.size(), o.small ? 1.0 / 8 : 1.0, o.small ? 1 : 6, o.seed);
    const std::vector<sweep_result> all = run_sweeps(plans, views, o.threads);
    std::vector<sweep_result> five, nine;
    // Splits by length while keeping the order. The verdict tables need both kinds, the peers and
    // the goals use five only, and the sweep CSV takes the unsplit list.
    for (const sweep_result &r : all)
        (r.longer() ? nine : five).push_back(r);
    // The seed one above the sweeps' gives the loops a seed of their own. Runs number views x
    // conditions x 5, so ten views in eight conditions make 400, and 80 when small.
    const std::vector<loop_result> loops =
        run_loops(plan_loops(views.size(), o.small ? 1 : 5, o.seed + 1), views, o.threads);
    const peer_cells cells = tally_peers(five);

    std::string text = summary(five, loops);
    text += "#### The library's verdicts\n\n" + verdict_markdown(five, nine, views);
    // The link appears only if the picture is also to be drawn below, so the text does not point
    // at a file this run was never asked to make.
    if (!o.picture.empty())
        text += "\n![Share of sweeps more than 50 off per condition, flagged or called clear, "
                "and the error against the confidence figure](" +
                link_to(o, o.picture) + ")\n";
    text += "\n#### Beside the peers\n\nThe same five captures of each sweep above, measured "
            "by the peers with OpenCV over the rows the fixed method measures (the first 100, "
            "the middle four fifths of the width) and over the whole frame (" +
            std::to_string(frame_rows) +
            " rows), each fitted five ways. Each cell: the mean error · the share more than 50 "
            "off. The fixed method's row is in bold.\n\n" +
            peer_markdown(cells);
    if (!o.peers_picture.empty())
        text += "\n![Each measure and fit per condition: share more than 50 off and mean "
                "error](" +
                link_to(o, o.peers_picture) + ")\n";
    text += "\n#### A host's autofocus loop\n\n" + std::to_string(loops.size()) +
            " runs of `autofocus()` (`examples/autofocus/autofocus_loop.c`) against the same "
            "optics, any scene, a first sweep of five at a step of 50 to 150 placed around the "
            "focus as above (the focus inside it, or 100 to 300 beyond an end for the conditions "
            "that have such sweeps), a budget of " +
            std::to_string(loop_budget) +
            " captures, the motor's range 0 to 3000; beside it on the same optics one sweep of "
            "five (the loop's first) and one of nine (two more steps each side), moved to "
            "unless their verdict failed.\n\n" +
            loop_markdown(loops);
    std::cout << text;

    // From here a failure is noted and the rest still runs: an unwritable CSV does not cost the
    // pictures, but the exit status ends up 1.
    bool ok = true;
    if (!o.markdown.empty() && !write_file(o.markdown, text)) {
        std::cerr << "evaluation: cannot write " << o.markdown << "\n";
        ok = false;
    }
    if (!o.csv.empty() && !write_file(o.csv, sweeps_csv(all, views))) {
        std::cerr << "evaluation: cannot write " << o.csv << "\n";
        ok = false;
    }
    if (!o.loops_csv.empty() && !write_file(o.loops_csv, loops_csv(loops, views))) {
        std::cerr << "evaluation: cannot write " << o.loops_csv << "\n";
        ok = false;
    }
    if (!o.picture.empty() && !draw_accuracy_picture(o.picture, five, &error)) {
        std::cerr << "evaluation: " << error << "\n";
        ok = false;
    }
    if (!o.peers_picture.empty() && !draw_peers_picture(o.peers_picture, cells, &error)) {
        std::cerr << "evaluation: " << error << "\n";
        ok = false;
    }
    // Checked after the outputs, so the figures behind a failed check are there to look at.
    if (o.small && !sane(all, plans, loops, views))
        ok = false;
    // The loop's aims are reported beside its table; the verdicts' goals
    // are what the thresholds are held to.
    if (o.require_targets && !measure_goals(five).met()) {
        std::cerr << "evaluation: the verdicts miss their goals on these sweeps\n";
        ok = false;
    }
    return ok ? 0 : 1;
}
