// vornelfocus autofocus: the library's autofocus run over captures taken
// beforehand at many settings, or live through a command that takes them.
#include "commands/commands.h"
#include "decode/decode_capture.h"
#include "inputs/capture_command.h"
#include "inputs/capture_list.h"
#include "inputs/files.h"
#include "inputs/numbers.h"
#include "inputs/watch.h"
#include "measure/autofocus_run.h"
#include "output/exit_codes.h"
#include "output/messages.h"
#include "parser/capture_options.h"
#include "parser/report_option.h"
#include "presenters/autofocus.h"
#include "presenters/watch.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>

namespace vftool {

namespace {

// Runs an autofocus over one of three capture sources: recorded captures, a command run for each
// capture, or files appearing in a watched folder. The command first splits off the words after
// --capture, then parses and checks the rest, turning the option texts into a plan. Each source is
// reduced to a capture_taker, so one call to run_autofocus serves all three and the code after it
// needs no knowledge of the source. The helpers that check options return a usage message, where
// an empty string means no problem. The end of the run is turned into an optional picture,
// messages on standard error, a text or JSON answer and the exit status.
const char *const autofocus_help =
    "usage: vornelfocus autofocus [OPTIONS] DIR... | --list FILE... | --at P FILE...\n"
    "       vornelfocus autofocus --lowest P --highest P [OPTIONS] --capture COMMAND [ARG...]\n"
    "       vornelfocus autofocus --lowest P --highest P [OPTIONS] --watch DIR\n"
    "\n"
    "The library's autofocus run (vornelfocus_autofocus_begin, _next, _feed): the\n"
    "run decides where to capture next, the tool takes that capture and hands it\n"
    "back, until the run answers where to move the focus, or that it failed and\n"
    "why. Each step is printed as it is taken: the setting asked for, the capture\n"
    "that answered it and its value, the phase of the run and its judgement so\n"
    "far; then the end.\n"
    "\n"
    "A replay takes captures made beforehand at many settings, as sweep takes\n"
    "them: each setting the run asks for is answered by the nearest capture (the\n"
    "step says so when it lies elsewhere), and an exposure other than the first\n"
    "capture's is stood in for by scaling the capture's samples.\n"
    "  DIR           the captures in a folder: its files ending in .tif, .tiff,\n"
    "                .png, .jpg or .jpeg, the setting the last number in each\n"
    "                name; --pattern RE and --scale N as for vornelfocus sweep;\n"
    "                or the files themselves (autofocus captures/*.tif)\n"
    "  --list FILE   a list of captures, a line each: setting,file (as for\n"
    "                vornelfocus sweep)\n"
    "  --at P FILE   a capture taken at setting P\n"
    "                (five captures or more; one capture a setting)\n"
    "\n"
    "Live, a command of yours takes each capture:\n"
    "  --capture COMMAND [ARG...]\n"
    "                for each capture the run asks for, runs COMMAND with its\n"
    "                ARGs and three more: the setting, the exposure in per mille\n"
    "                of the first capture's, and the path of the file to write\n"
    "                (TIFF, PNG or JPEG, told apart by its bytes); the tool\n"
    "                waits for it and reads the file. COMMAND is run directly,\n"
    "                never by a shell, with no standard input, and its standard\n"
    "                output goes to standard error: a script in the current\n"
    "                folder is ./NAME, as in a shell. Everything after\n"
    "                --capture is the command's; --lowest and --highest are\n"
    "                needed. A command that fails or writes nothing ends the\n"
    "                run (exit status 1); the tool waits as long as it runs,\n"
    "                and Ctrl-C stops it and ends the run (exit status 1).\n"
    "\n"
    "By hand, the camera's own program saving into a folder:\n"
    "  --watch DIR   for each capture the run asks for, prints \"set the focus to\n"
    "                N and save a capture into DIR\" and waits for a new file\n"
    "                there (a new or changed .tif, .tiff, .png, .jpg or .jpeg\n"
    "                file, or one --pattern matches, once its size has stopped\n"
    "                changing and it can be read); it is taken at the setting\n"
    "                its name gives (the last number in it, or --pattern's group\n"
    "                and --scale), at N when the name gives none within the\n"
    "                travel (a camera's counter, IMG_0001.tif, a decimal,\n"
    "                z_1.5um.tif). A capture at another setting than N is one\n"
    "                more to the run, which may ask for N again. Files there\n"
    "                before are not taken. --lowest and --highest are needed.\n"
    "                Ctrl-C, or DIR gone, ends the run (exit status 1).\n"
    "  --interval MS how often DIR is looked at, in milliseconds (default 200)\n"
    "\n"
    "Options:\n"
    "  --first P, --last P\n"
    "                the first sweep (default: the middle fifth of the captures'\n"
    "                settings, or of the travel when live)\n"
    "  --lowest P, --highest P\n"
    "                the motor's travel: nothing is asked outside it (default:\n"
    "                the captures' range)\n"
    "  --budget N    captures at most, 5 to 1000 (default 30)\n"
    "  --measure M   gradient (the default: detail in both directions, squared,\n"
    "                the capture's noise taken off) or fixed (cal_fpal's value)\n"
    "  --span N      the span level, as for cal_fpal (default 0)\n"
    "  --resolution N\n"
    "                the finest step worth taking (default: in a replay the\n"
    "                smallest step between two captures, live 1)\n"
    "  --exposure-fixed\n"
    "                the exposure cannot be changed: the run does not ask to\n"
    "  --report OUT  a picture of the run (.png, .svg or .pdf): every capture's\n"
    "                value against its setting, numbered in the order taken, the\n"
    "                final setting and the verdict\n"
    "  --json        one JSON document: the plan, every step (as the run asked\n"
    "                it, what answered it, its value) and the end\n"
    "  --strict      exit status 3 when the end carries warnings\n"
    "\n"
    "Exit status: 0 when the run answers a setting to move to (clear, or\n"
    "doubtful: the end says why); 1 when it failed, a capture could not be had\n"
    "(the command failed or wrote nothing, a file unreadable) or the picture\n"
    "cannot be written; 2 for wrong arguments or a plan the library refuses; 3\n"
    "for warnings under --strict.\n";

// The option texts as typed, kept as strings so that an empty one can mean "not given" and
// make_plan can tell a default from a value. A plain int could not show the difference between
// --first 0 and no --first.
struct setting_values {
    std::string first, last, lowest, highest, budget, measure, span, resolution;
};

// args split at --capture: the tool's, and the command's words.
void split_capture(const arguments &args, arguments *own, std::vector<std::string> *command,
                   bool *live)
{
    // The search for --capture stops at a "--", so a --capture standing after it is not taken as
    // the option. With none before it, both iterators are equal and live is false.
    const auto end_of_options = std::find(args.begin(), args.end(), std::string("--"));
    const auto at = std::find(args.begin(), end_of_options, std::string("--capture"));
    *live = at != end_of_options;
    own->assign(args.begin(), at);
    if (*live) {
        // Everything after the first --capture goes over untouched, dashes included, so a later
        // --lowest or even a second --capture is a word for the command. It may be empty, which
        // autofocus_command refuses.
        command->assign(at + 1, args.end());
    }
}

// A whole-number option into *value when given; a usage message when wrong.
std::string take_number(const char *option, const std::string &text, int *value, bool *given)
{
    *given = !text.empty();
    // An empty text returns before parsing and leaves *value alone, so a default already in the
    // plan survives.
    if (!*given || parse_int(text, value)) {
        return std::string();
    }
    // One leading sign is stepped over: "-5" gives 1, "5" gives 0. "--5" has its first other
    // character at 2, so it also gives 0, and its dash then fails the digit test below.
    const std::size_t digits = text.find_first_not_of("+-") == 1 ? 1 : 0;
    // parse_int has refused the text by now, so a text made of digits alone is a number out of
    // range: 3000000000 is above 2147483647 and gets the "does not fit" message, while 12x gets
    // the one below.
    if (text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos) {
        return std::string(option) + " " + text + " does not fit (32-bit settings)";
    }
    return std::string(option) + " needs a whole number, not '" + text + "'";
}

// The file's setting by its name: --pattern's group (scaled) or the last
// number in it; false when the name gives none.
bool named_setting(const std::string &file, const capture_sources &sources, int *setting)
{
    if (sources.pattern.empty()) {
        // z_1.5um.tif gives no whole setting: its last number is a fraction.
        return !name_holds_decimal(file) && setting_from_name(file, setting);
    }
    int scale = 1;
    // An unreadable scale falls back to 1 here without a message. For a watch, naming_problem has
    // already refused such a scale before the first capture is asked for.
    if (!sources.scale.empty() && !parse_int(sources.scale, &scale)) {
        scale = 1;
    }
#ifdef _WIN32
    const std::size_t folder_end = file.find_last_of("/\\");
#else
    const std::size_t folder_end = file.find_last_of('/');
#endif
    // The pattern sees only the name after the last separator, so digits in a folder's name cannot
    // match. With no separator the whole text is the name.
    const std::string name = file.substr(folder_end == std::string::npos ? 0 : folder_end + 1);
    std::string problem;
    return setting_from_pattern(name, sources.pattern, scale, setting, &problem);
}

// --pattern and --scale as a watch takes them: a usage message when wrong.
std::string naming_problem(const capture_sources &sources)
{
    if (!sources.scale.empty()) {
        int scale = 0;
        // Zero and negative scales are refused along with texts that are not whole numbers. This
        // check comes before the one for a missing --pattern, so a wrong scale is reported first.
        if (!parse_int(sources.scale, &scale) || scale < 1) {
            return "--scale needs a whole number 1 or more, not '" + sources.scale + "'";
        }
        if (sources.pattern.empty()) {
            return "--scale scales the settings --pattern takes: give --pattern too";
        }
    }
    if (!sources.pattern.empty()) {
        try {
            // The expression is compiled here just to check it, before any capture is asked for. A
            // malformed one throws std::regex_error, which becomes a usage message instead of
            // leaving the command.
            const std::regex expression(sources.pattern, std::regex::ECMAScript);
            // mark_count counts capturing groups only, so z(?:_|-)([0-9]+) passes with one, while
            // (z|f)([0-9]+) has two and is refused, since it would be unclear which one holds the
            // setting.
            if (expression.mark_count() != 1) {
                return "--pattern needs one group, (...), around the setting: '" + sources.pattern +
                       "' has " + std::to_string(expression.mark_count());
            }
        } catch (const std::regex_error &) {
            return "--pattern: '" + sources.pattern + "' is no regular expression";
        }
    }
    return std::string();
}

// --watch DIR: each capture the run asks for, asked of the person, and
// the next new file in DIR that can be read taken for it.
capture_taker watch_taker(const watch_settings &settings, const capture_sources &sources,
                          const vornelfocus_autofocus_plan &plan, bool json)
{
    const int lowest = plan.lowest, highest = plan.highest;
    // The flag and the watch state live behind shared pointers because they must last from one
    // capture to the next: the lambda is not mutable, and copies of it have to share one record of
    // the files taken and one "already said".
    auto said = std::make_shared<bool>(false);
    auto watch = std::make_shared<folder_watch>();
    watch->folder = settings.folder;
    watch->interval_ms = settings.interval_ms;
    watch->pattern = sources.pattern;
    // This must run before the taker is first called: it is what sets the files already in the
    // folder apart from those saved in answer to a request.
    take_present_files(watch.get());
    return [watch, sources, json, lowest, highest, said](
               const vornelfocus_autofocus_step &step, autofocus_capture *capture, image48 *image) {
        const std::string request = watch_request(step, watch->folder);
        // Under --json the request goes to standard error, so that standard output holds nothing
        // but the one document.
        if (json) {
            print_error("autofocus", request);
        } else {
            write_watch_line(request);
        }
        const std::string at = " at setting " + std::to_string(step.setting);
        // The asked setting is the starting assumption; it is replaced further down only when the
        // file's name gives a setting within the travel.
        capture->file_setting = step.setting;
        for (;;) {
            // Each round looks for a stop request before it looks at the folder, so a stop during
            // the pause ends the wait on the next round. Either way out sets capture->error and
            // returns false.
            if (stop_requested()) {
                capture->error = "stopped while waiting for the capture" + at;
                return false;
            }
            std::vector<std::string> settled;
            if (!look_at_folder(watch.get(), &settled)) {
                capture->error = watch->folder + " is gone: no capture" + at;
                return false;
            }
            for (const std::string &file : settled) {
                // The file is marked before it is decoded, so one that cannot be read is warned of
                // once and then left until it changes, rather than tried again on every round.
                mark_taken(watch.get(), file);
                std::string why;
                if (!decode_capture_file(file, image, &why)) {
                    print_warning("autofocus", file,
                                  why + "; not taken: waiting for it to change, or for another");
                    continue;
                }
                capture->file = file;
                capture->at_file_setting = true;
                // A camera's program names its files with a counter or the
                // time (IMG_0001.tif): a number outside the travel is no
                // setting, and the run would ask for the same one forever.
                int named = 0;
                // Both ends of the travel count as inside. With a travel of 0 to 100 and setting
                // 40 asked, z_45.tif is taken at 45, while IMG_0250.tif gives 250 and is taken at
                // 40, with a warning the first time this happens. A name that gives no number at
                // all is taken at 40 without one.
                if (named_setting(file, sources, &named) && named >= lowest && named <= highest) {
                    capture->file_setting = named;
                } else if (named_setting(file, sources, &named) && !*said) {
                    *said = true;
                    print_warning(
                        "autofocus", file,
                        "its number, " + std::to_string(named) + ", lies outside the travel " +
                            std::to_string(lowest) + " to " + std::to_string(highest) +
                            ": taken at the setting asked, " + std::to_string(step.setting) +
                            ", as is every capture whose name gives none within it");
                }
                // One request takes one capture: the first readable file ends the wait, and files
                // after it in the settled list are not marked as taken.
                return true;
            }
            pause_watch(*watch);
        }
    };
}

// The middle fifth of lo to hi, or all of it when that holds too few
// settings to sweep.
void middle_fifth(int lo, int hi, int *first, int *last)
{
    // Widened before subtracting, because the distance between two 32-bit settings can exceed an
    // int, as from -2000000000 to 2000000000.
    const long long span = static_cast<long long>(hi) - lo;
    // From 0 to 100 the fifth is 40 to 60. At a span of 20 it is 8 to 12, which still holds five
    // settings; anything shorter keeps the whole range. A reversed range has a negative span and
    // also comes back unchanged.
    if (span < 20) {
        *first = lo;
        *last = hi;
        return;
    }
    *first = static_cast<int>(lo + span * 2 / 5);
    *last = static_cast<int>(lo + span * 3 / 5);
}

// The smallest step between two captures (in setting order): the finest a
// replay can answer, since a finer one would be answered by a capture
// already fed.
int smallest_spacing(const std::vector<listed_capture> &captures)
{
    long long smallest = 0;
    for (std::size_t k = 1; k < captures.size(); ++k) {
        // Relies on the captures being in ascending order. Settings 0, 10, 25 and 32 have gaps of
        // 10, 15 and 7, so the result is 7. The first gap seeds the minimum, as the starting 0
        // would otherwise always win.
        const long long gap = static_cast<long long>(captures[k].setting) - captures[k - 1].setting;
        smallest = k == 1 ? gap : std::min(smallest, gap);
    }
    // The lower bound turns a gap of 0, or a list with fewer than two captures, into a step of 1,
    // the least that --resolution accepts. The upper bound keeps the result within an int.
    return static_cast<int>(std::clamp<long long>(smallest, 1, 1 << 30));
}

// The plan from the options; a usage message when one is wrong.
std::string make_plan(const setting_values &v, autofocus_setup *setup,
                      vornelfocus_autofocus_plan *plan)
{
    // The caller passes a zeroed plan; only the fields whose default is not zero are set here, and
    // they must be set before the options are read so that a given option overrides them. The span
    // level keeps its 0 this way.
    plan->size = sizeof *plan;
    plan->measure = VORNELFOCUS_MEASURE_GRADIENT;
    plan->budget = VORNELFOCUS_AUTOFOCUS_DEFAULT_BUDGET;
    bool first = false, last = false, lowest = false, highest = false, given = false;
    // All seven options are read while the list is built, before the loop body first runs, and the
    // first problem in list order is the one reported. The budget and the span share a throwaway
    // flag, since their defaults are already in the plan.
    for (const std::string &problem :
         {take_number("--first", v.first, &plan->first, &first),
          take_number("--last", v.last, &plan->last, &last),
          take_number("--lowest", v.lowest, &plan->lowest, &lowest),
          take_number("--highest", v.highest, &plan->highest, &highest),
          take_number("--budget", v.budget, &plan->budget, &given),
          take_number("--span", v.span, &plan->span_level, &given),
          take_number("--resolution", v.resolution, &plan->resolution, &setup->resolution_given)}) {
        if (!problem.empty()) {
            return problem;
        }
    }
    if (setup->resolution_given && plan->resolution < 1) {
        return "--resolution needs a step of 1 or more, not '" + v.resolution + "'";
    }
    if (!setup->resolution_given) {
        plan->resolution = setup->live ? 1 : smallest_spacing(setup->captures);
    }
    if (v.measure == "fixed") {
        plan->measure = VORNELFOCUS_MEASURE_FIXED;
    } else if (!v.measure.empty() && v.measure != "gradient") {
        return "--measure is fixed or gradient, not '" + v.measure + "'";
    }
    // A live run has no captures from which to take a range, so both ends of the travel must be
    // given. A replay falls back on its first and last capture, each end on its own.
    if (setup->live && (!lowest || !highest)) {
        return std::string(setup->watch_folder.empty() ? "--capture" : "--watch") +
               " needs the motor's travel: --lowest P and --highest P";
    }
    setup->lowest_given = lowest;
    setup->highest_given = highest;
    if (!setup->live) {
        // front and back are the lowest and highest setting because the list is in setting order.
        // It cannot be empty: a replay with fewer than five captures is refused before the plan is
        // made.
        plan->lowest = lowest ? plan->lowest : setup->captures.front().setting;
        plan->highest = highest ? plan->highest : setup->captures.back().setting;
    }
    setup->first_given = first;
    setup->last_given = last;
    int middle_first = 0, middle_last = 0;
    if (setup->live) {
        middle_fifth(plan->lowest, plan->highest, &middle_first, &middle_last);
    } else {
        // On captures, so that the first sweep asks for settings there are.
        middle_fifth(setup->captures.front().setting, setup->captures.back().setting, &middle_first,
                     &middle_last);
        // Captures every 7 from 0 to 98 have a middle fifth of 39 to 58, which moves to the
        // captures at 42 and 56. With captures at 0, 25, 50, 75 and 100, both 40 and 60 are
        // nearest to 50; a sweep from 50 to 50 would have no width, so 40 to 60 stays.
        const int on_first = nearest_capture(setup->captures, middle_first).setting;
        const int on_last = nearest_capture(setup->captures, middle_last).setting;
        if (on_first < on_last) { // captures too far apart to sweep between: as it is
            middle_first = on_first;
            middle_last = on_last;
        }
    }
    // Each end is chosen separately: with only --first given, the last setting still comes from
    // the middle fifth.
    plan->first = first ? plan->first : middle_first;
    plan->last = last ? plan->last : middle_last;
    return std::string();
}

// Settings the travel reaches that no capture lies near: said once.
void warn_beyond_captures(const autofocus_setup &setup, const vornelfocus_autofocus_plan &plan)
{
    if (setup.live) {
        return;
    }
    const int lo = setup.captures.front().setting, hi = setup.captures.back().setting;
    // The two ends are tested independently, so a travel wider than the captures on both sides
    // gives two warnings. A setting equal to the outermost capture gives none.
    if (plan.lowest < lo) {
        print_warning("autofocus", "",
                      "the travel reaches " + std::to_string(plan.lowest) +
                          ", below the captures (from " + std::to_string(lo) +
                          "): settings there are answered by the capture at " + std::to_string(lo));
    }
    if (plan.highest > hi) {
        print_warning("autofocus", "",
                      "the travel reaches " + std::to_string(plan.highest) +
                          ", above the captures (up to " + std::to_string(hi) +
                          "): settings there are answered by the capture at " + std::to_string(hi));
    }
}

} // namespace

// Checks go from cheap to costly: the option texts, then the sources, then the plan, and only then
// is anything set up to take captures. Wrong arguments return exit_usage, while a folder or list
// that cannot be had goes through command_failure, which is told whether --json is on.
int autofocus_command(const arguments &all)
{
    arguments args;
    autofocus_setup setup;
    split_capture(all, &args, &setup.command, &setup.live);
    command_parser parser("autofocus", autofocus_help);
    output_options output;
    capture_sources sources;
    setting_values values;
    std::string report;
    bool exposure_fixed = false;
    parser.app.add_option("--first", values.first);
    parser.app.add_option("--last", values.last);
    parser.app.add_option("--lowest", values.lowest);
    parser.app.add_option("--highest", values.highest);
    parser.app.add_option("--budget", values.budget);
    parser.app.add_option("--measure", values.measure);
    parser.app.add_option("--span", values.span);
    parser.app.add_option("--resolution", values.resolution);
    parser.app.add_flag("--exposure-fixed", exposure_fixed);
    add_report_option(parser, &report);
    add_output_options(parser, &output, false);
    add_capture_source_options(parser, &sources);
    watch_option_values watch_values;
    watch_settings watch;
    add_watch_options(parser, &watch_values, false);
    // A value here means that the command is over, and it holds the exit status to return.
    if (const auto ended = parse_command(parser, args)) {
        return *ended;
    }
    if (const auto wrong = take_watch_options(parser, watch_values, &watch)) {
        return *wrong;
    }
    if (const std::string problem = report_option_problem(report); !problem.empty()) {
        return usage_error("autofocus", problem);
    }
    const bool listed = !sources.at.empty() || !sources.folders.empty() || !sources.lists.empty();
    if (setup.live && setup.command.empty()) {
        return usage_error("autofocus", "--capture needs a command to run");
    }
    if (setup.live && listed) {
        return usage_error("autofocus", "--capture takes the captures itself: give no DIR, "
                                        "--list or --at with it");
    }
    if (watch.on) {
        if (setup.live || listed) {
            return usage_error("autofocus", "--watch DIR takes the captures itself: give no "
                                            "--capture, DIR, --list or --at with it");
        }
        if (const std::string problem = naming_problem(sources); !problem.empty()) {
            return usage_error("autofocus", problem);
        }
        if (!folder_is_there(watch.folder)) {
            return command_failure("autofocus", watch.folder + ": no such folder", output.json);
        }
        // Set only after the checks above, which use live to mean that --capture was given. From
        // here on it covers a watch too: no captures are listed, the travel becomes required and
        // the default resolution is 1. The folder's name lets make_plan name the right option in
        // its message.
        setup.live = true;
        setup.watch_folder = watch.folder;
    }
    if (!setup.live) {
        list_failure failure;
        std::vector<skipped_entry> skipped;
        if (!list_captures(sources, &setup.captures, &skipped, &failure)) {
            return failure.usage ? usage_error("autofocus", failure.message)
                                 : command_failure("autofocus", failure.message, output.json);
        }
        for (const skipped_entry &entry : skipped) {
            print_warning("autofocus", entry.file, entry.reason);
        }
        // Standard input can be read through only once, but the run may ask for settings that the
        // same capture answers again.
        const bool from_stdin = std::any_of(setup.captures.begin(), setup.captures.end(),
                                            [](const listed_capture &c) { return c.file == "-"; });
        if (from_stdin) {
            return usage_error("autofocus", "a replay reads a capture as often as the run asks "
                                            "for it: the standard input (-) cannot be one");
        }
        if (setup.captures.size() < static_cast<std::size_t>(VORNELFOCUS_PEAK_SAMPLES)) {
            return usage_error("autofocus", "a replay needs five captures or more (DIR, --list "
                                            "FILE or --at P FILE), got " +
                                                std::to_string(setup.captures.size()));
        }
    }
    // The braces zero every field, which make_plan counts on for those it does not set.
    vornelfocus_autofocus_plan plan{};
    if (const std::string problem = make_plan(values, &setup, &plan); !problem.empty()) {
        return usage_error("autofocus", problem);
    }
    plan.exposure_fixed = exposure_fixed ? 1 : 0;

    std::string folder;
    capture_taker take;
    // The watch is tested first because live is true for it as well; in the other order it would
    // end up in the --capture branch with an empty command.
    if (watch.on) {
        catch_stop_requests();
        take = watch_taker(watch, sources, plan, output.json);
    } else if (setup.live) {
        std::string failure;
        // Stop requests are caught before the folder is made, so that Ctrl-C ends the run by way
        // of the failed capture and the folder is still removed below.
        catch_stop_requests();
        folder = make_capture_folder(&failure);
        if (folder.empty()) {
            return command_failure("autofocus", failure, output.json);
        }
        take = command_taker(setup.command, folder);
    } else {
        take = replay_taker(setup.captures);
    }
    autofocus_progress progress;
    // Under --json the progress stays empty, so no step is printed as text ahead of the document.
    if (!output.json) {
        progress = autofocus_text_progress(setup);
    }
    warn_beyond_captures(setup, plan);
    const autofocus_record record = run_autofocus(plan, take, progress);
    // Only the --capture branch names a folder, so a replay or a watch removes nothing, and the
    // watched folder is left alone. The error_code overload does not throw, so a failed removal
    // does not cost the run its answer.
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // A plan that the library refuses counts as wrong arguments and returns before a picture or an
    // end is written.
    if (record.refusal != 0) {
        return usage_error("autofocus", plan_refusal_message(record.refusal, record.plan));
    }

    const picture_outcome picture = draw_autofocus_picture(report, setup, record);
    std::string error;
    std::size_t warnings = 0;
    if (!autofocus_moved(record)) {
        // A failed verdict is said once, on standard output with the
        // answer; a capture that could not be had is an error.
        error = autofocus_headline(record);
        // record.error is set when a capture could not be had. A run that merely reached a failed
        // verdict prints nothing here, yet its headline still sits in error and so makes the exit
        // status 1.
        if (!record.error.empty()) {
            print_error("autofocus", error);
        }
    } else {
        for (const worded_warning &w : end_warnings(record)) {
            print_warning("autofocus", "", w.message);
            // Only the warnings of the end are counted for --strict. Those printed earlier, for
            // skipped entries or a travel beyond the captures, do not enter this count.
            ++warnings;
        }
    }
    if (!picture.error.empty()) {
        print_error("autofocus", picture.error);
        // The run's own failure keeps its place in the document when the picture fails too; both
        // still lead to exit_failure.
        error = error.empty() ? picture.error : error;
    }
    const int status = strict_status(error.empty() ? exit_ok : exit_failure, output, warnings);
    if (output.json) {
        write_autofocus_document(setup, record, picture, status, error);
    } else {
        write_autofocus_end(record, picture);
    }
    return status;
}

} // namespace vftool
