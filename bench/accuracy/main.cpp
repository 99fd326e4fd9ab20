// The accuracy evaluation: simulated sweeps of five (and, apart, nine)
// captures over real photographs, each measured through cal_fpal and
// cal_f_peak and judged by the tool's warnings and confidence figure; then
// the tables and the picture of the README's section "How well it finds
// focus".
//
//   vornelfocus_accuracy [--small] [--scenes DIR] [--threads N] [--seed N]
//                        [--markdown FILE] [--picture FILE] [--picture-link PATH]
//                        [--csv FILE] [--require-targets]
//
// --small runs a handful of sweeps and checks that the figures make sense
// (the test run uses it); the full run is what ./scripts/accuracy gives.
#include "evaluate.h"
#include "chart.h"
#include "report.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::vector<std::string> full_scenes = {
    "astronaut", "brick",  "bw_text", "camera", "cell", "chelsea",         "coffee", "coins",
    "grass",     "gravel", "horse",   "ihc",    "moon", "motorcycle_left", "page",   "text"};
const std::vector<std::string> small_scenes = {"camera", "coins", "text"};

bool write_file(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

int usage(const std::string &why)
{
    std::cerr << "vornelfocus_accuracy: " << why << "\n"
              << "usage: vornelfocus_accuracy [--small] [--scenes DIR] [--threads N] [--seed N]\n"
                 "         [--markdown FILE] [--picture FILE] [--picture-link PATH] [--csv FILE]\n"
                 "         [--require-targets]\n";
    return 2;
}

// What a run of even a few sweeps must show, whatever the thresholds: in
// good light with the focus inside the sweep most answers are close, an
// answer always lies within the sweep, every sweep was judged, and the same
// plan gives the same results on one thread as on many.
bool sane(const std::vector<vfacc::sweep_result> &results,
          const std::vector<vfacc::sweep_plan> &plans, const std::vector<vfacc::view> &views)
{
    bool ok = true;
    int good = 0, good_close = 0;
    for (const vfacc::sweep_result &r : results) {
        if (r.answer < r.position[0] || r.answer > r.position[r.count - 1]) {
            std::cerr << "accuracy: an answer outside the sweep: " << r.answer << "\n";
            ok = false;
        }
        if (r.plan.light == vfacc::exposure::good && r.plan.inside && !r.longer()) {
            ++good;
            good_close += !r.failed();
        }
    }
    if (good == 0 || good_close * 10 < good * 7) {
        std::cerr << "accuracy: in good light with the focus inside, only " << good_close << " of "
                  << good << " sweeps within " << vfacc::off_limit << "\n";
        ok = false;
    }
    const std::size_t again = plans.size() < 8 ? plans.size() : 8;
    const std::vector<vfacc::sweep_plan> some(plans.begin(),
                                              plans.begin() + static_cast<long>(again));
    const std::vector<vfacc::sweep_result> single = vfacc::run_sweeps(some, views, 1);
    for (std::size_t i = 0; i < again; ++i)
        if (single[i].answer != results[i].answer || single[i].warnings != results[i].warnings ||
            single[i].confidence != results[i].confidence) {
            std::cerr << "accuracy: sweep " << i << " differs between one thread and many\n";
            ok = false;
        }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    bool small = false, require_targets = false;
    std::string folder = "/usr/lib/python3/dist-packages/skimage/data";
    std::string markdown, picture, picture_link, csv;
    int threads = static_cast<int>(std::thread::hardware_concurrency());
    unsigned long long seed = 20260101;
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
            small = true;
        else if (a == "--require-targets")
            require_targets = true;
        else if (a == "--scenes" && value(&folder)) {
        } else if (a == "--markdown" && value(&markdown)) {
        } else if (a == "--picture" && value(&picture)) {
        } else if (a == "--picture-link" && value(&picture_link)) {
        } else if (a == "--csv" && value(&csv)) {
        } else if (a == "--threads" && value(&v))
            threads = std::atoi(v.c_str());
        else if (a == "--seed" && value(&v))
            seed = std::strtoull(v.c_str(), nullptr, 10);
        else
            return usage("unknown or incomplete option '" + a + "'");
    }
    if (threads < 1)
        threads = 1;

    std::vector<vfacc::view> views;
    std::string error;
    if (!vfacc::make_views(folder, small ? small_scenes : full_scenes, !small, &views, &error)) {
        std::cerr << "accuracy: " << error
                  << "\naccuracy: the scenes are the sample photographs of Debian's "
                     "python3-skimage (apt-get install python3-skimage), or give --scenes DIR\n";
        return 1;
    }
    const std::vector<vfacc::sweep_plan> plans =
        vfacc::plan_sweeps(views.size(), small ? 2 : 20, small ? 1 : 10, small ? 1 : 6, seed);
    const std::vector<vfacc::sweep_result> all = vfacc::run_sweeps(plans, views, threads);
    std::vector<vfacc::sweep_result> results, longer;
    for (const vfacc::sweep_result &r : all)
        (r.longer() ? longer : results).push_back(r);

    const std::string text = vfacc::report_markdown(results, longer, views,
                                                    picture_link.empty() ? picture : picture_link);
    std::cout << text;
    bool ok = true;
    if (!markdown.empty() && !write_file(markdown, text)) {
        std::cerr << "accuracy: cannot write " << markdown << "\n";
        ok = false;
    }
    if (!csv.empty() && !write_file(csv, vfacc::report_csv(all, views))) {
        std::cerr << "accuracy: cannot write " << csv << "\n";
        ok = false;
    }
    if (!picture.empty() && !vfacc::draw_accuracy_picture(picture, results, views, &error)) {
        std::cerr << "accuracy: " << error << "\n";
        ok = false;
    }
    if (small && !sane(all, plans, views))
        ok = false;
    if (require_targets && !vfacc::measure_targets(results).met()) {
        std::cerr << "accuracy: the warnings miss their targets on these sweeps\n";
        ok = false;
    }
    return ok ? 0 : 1;
}
