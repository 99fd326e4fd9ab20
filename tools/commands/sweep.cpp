// vornelfocus sweep: captures at known settings, their values and the best
// setting.
#include "commands/commands.h"
#include "inputs/watch.h"
#include "measure/sweep.h"
#include "output/exit_codes.h"
#include "output/messages.h"
#include "parser/capture_options.h"
#include "parser/report_option.h"
#include "pictures/peak_picture.h"
#include "presenters/capture.h"
#include "presenters/sweep.h"
#include "presenters/watch.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace vftool {

namespace {

// Measures captures taken at known focus settings, has their values judged and reports the best
// setting. sweep_command does this once for a list of captures, or hands over to sweep_watch,
// which does it again whenever a folder's captures change. In the watch, measure_landed keeps
// measurements by file name in a map, watched_run builds a sweep_run from that map and
// watch_verdict judges and writes it. In a sweep_run the listed, captures and thumbnails vectors
// run in parallel, so an entry added to one needs its partner in the others. Captures must be
// measured before the sweep is judged, and judged before its picture is drawn.
static_assert(VORNELFOCUS_PEAK_SAMPLES == 5, "the help text quotes cal_f_peak's five samples");

const char *const sweep_usage =
    "usage: vornelfocus sweep [--span N] [--decode | --library-reader] [--roi X,Y,W,H]\n"
    "                         [--report OUT] [--json | --csv] [--strict]\n"
    "                         [DIR... [--pattern RE [--scale N]]] [--list FILE...]\n"
    "                         [--at P FILE...]\n"
    "       vornelfocus sweep [OPTIONS] --watch DIR [--pattern RE [--scale N]]\n"
    "                         [--interval MS] [--stop-after N]\n"
    "\n"
    "Captures at known focus settings, five or more: prints each one's focus\n"
    "value (cal_fpal), in setting order, hands them to cal_f_peak_report, which\n"
    "takes the highest value and its four neighbours in setting order to\n"
    "cal_f_peak (marked * in the table), and prints the best setting and the\n"
    "confidence figure in words. When the library's verdict is not clear, the\n"
    "output begins with it, its main cause and the next step. A capture that\n"
    "is missing or refused is marked in the table and left out, while five\n"
    "usable ones remain.\n"
    "\n"
    "  DIR           the captures in a folder: its files ending in .tif, .tiff,\n"
    "                .png, .jpg or .jpeg, the setting the last number in each\n"
    "                name (capture-1000.tif is at 1000; capture--50.tif at -50;\n"
    "                a decimal, z_1.5um.tif, needs --pattern and --scale); or the\n"
    "                files themselves (sweep captures/*.tif), each at its name's\n"
    "                setting\n"
    "  --pattern RE  a folder's files are those whose name the regular\n"
    "                expression RE matches, the setting the text of its one\n"
    "                group: 'z(\\d+)_c1' takes scan2_z0100_c1.tif at 100\n"
    "  --scale N     the group's text a decimal number, times N: with\n"
    "                'z_([\\d.]+)um' and --scale 10, z_12.5um.tif is at 125\n"
    "  --list FILE   a list of captures, a line each: setting,file (a file\n"
    "                named relative to the list's folder); empty lines, lines\n"
    "                starting with # and a heading 'setting,file' are skipped;\n"
    "                as a spreadsheet saves it too (a semicolon or a tab for\n"
    "                the comma, fields in quotes)\n"
    "  --at P FILE   a capture taken at setting P\n"
    "                (the three may be mixed; one capture a setting: a setting\n"
    "                given twice is a usage error)\n"
    "\n"
    "Sweeping by hand, the camera's own program saving into a folder:\n"
    "  --watch DIR   the captures in DIR now (as for DIR; --pattern and --scale\n"
    "                apply), the verdict in a line (--json: one JSON object a\n"
    "                line), then the verdict again each time a capture lands\n"
    "                there: a new or changed file, once its size has stopped\n"
    "                changing. A file that cannot be read is left out, said\n"
    "                once, and read again when it changes; a file removed\n"
    "                leaves the sweep. The watch ends on Ctrl-C, when DIR goes\n"
    "                away, or after --stop-after N new captures, with the last\n"
    "                verdict's exit status; --report OUT is drawn again with\n"
    "                each verdict\n"
    "  --interval MS how often DIR is looked at, in milliseconds (default 200)\n"
    "  --stop-after N\n"
    "                end with the verdict that takes the N-th new capture\n"
    "\n";

// The text starts in the middle of an option's description: its first line continues the end of
// capture_options_help, so sweep_help has to join the two with nothing between them.
const char *const sweep_options_tail =
    "                 (the same region of every capture)\n"
    "  --report OUT   the peak picture of the sweep, as for vornelfocus peak,\n"
    "                 with every capture's value, file and warnings, drawn also\n"
    "                 when the sweep fails\n"
    "  --json         one JSON document: every capture, the five, the setting,\n"
    "                 the verdict, its cause and next step, the confidence and\n"
    "                 every warning\n"
    "  --csv          the table as CSV: setting,value,used,file,error,warnings,\n"
    "                 best_setting,confidence,verdict,sweep_warnings (the last\n"
    "                 four the sweep's, on every row)\n"
    "  --strict       exit status 3 when there is any warning\n"
    "\n";

const char *const sweep_exit_help =
    "\n"
    "Exit status: 0 with a setting; 1 when fewer than five captures are usable,\n"
    "the verdict is failed (the setting means nothing) or the picture cannot be\n"
    "written; 2 for wrong arguments (a setting given twice included); 3 for\n"
    "warnings under --strict.\n";

std::string sweep_help()
{
    // The explicit std::string makes the first addition possible, as sweep_usage is a plain
    // pointer; the additions after it then all work on strings.
    return sweep_usage + std::string(capture_options_help) + sweep_options_tail +
           capture_warnings_help() + sweep_warnings_help() + sweep_exit_help;
}

// A capture of the watched folder as it was last measured.
struct watched_capture {
    capture_measurement measurement;
    // Filled only when --report is given; otherwise it stays a default image_preview, which still
    // travels with the measurement to keep the vectors of the sweep_run equally long.
    image_preview thumbnail;
};

// What the watch says once, until it changes: a listing's problem (a
// setting given twice while a person saves), a skipped entry.
struct watch_notes {
    // The last listing failure that was printed. A successful listing empties it, so the same
    // problem is said again if it comes back later.
    std::string problem;
    // One string for each file and reason already printed. Nothing is removed during the watch, so
    // an entry is repeated only when its reason differs.
    std::vector<std::string> skipped;
};

// The folder's captures now: true with *listed; false when they cannot be
// listed (said once: the watch goes on with the verdict before).
bool list_watched(const capture_sources &sources, std::vector<listed_capture> *listed,
                  watch_notes *notes)
{
    std::vector<skipped_entry> skipped;
    list_failure failure;
    // A folder without captures is not a failure here: control falls through to the successful
    // end, and the caller goes on with what was listed.
    if (!list_captures(sources, listed, &skipped, &failure) && !failure.no_captures) {
        if (failure.message != notes->problem) {
            print_warning("sweep", "", failure.message + "; the watch goes on");
            notes->problem = failure.message;
        }
        // On false the caller skips the whole round: no verdict is written and the settled files
        // are not marked as taken.
        return false;
    }
    notes->problem.clear();
    for (const skipped_entry &entry : skipped) {
        // File and reason together form the key, so a file skipped first for one reason and later
        // for another is reported both times.
        const std::string said = entry.file + "\n" + entry.reason;
        if (std::find(notes->skipped.begin(), notes->skipped.end(), said) == notes->skipped.end()) {
            print_warning("sweep", entry.file, entry.reason);
            notes->skipped.push_back(said);
        }
    }
    return true;
}

// The verdict on the captures of the watched folder, measured: its line
// (or JSON object) written, its picture drawn; its exit status.
int watch_verdict(sweep_run &run, const std::vector<std::size_t> &fresh,
                  const capture_options &options, const output_options &output,
                  const std::string &report, const std::string &folder)
{
    // Settings are collected in the order of run.listed, so that settings[k] and run.captures[k]
    // describe the same capture when judge_sweep gets them.
    std::vector<int> settings;
    std::size_t warnings = 0;
    for (std::size_t k = 0; k < run.listed.size(); ++k) {
        settings.push_back(run.listed[k].setting);
        // Counted over all captures in the sweep, not just the fresh ones, so under --strict an
        // old capture's warning still affects the status of each later verdict it is part of.
        warnings += measurement_warnings(run.captures[k]).size();
    }
    run.sweep = judge_sweep(settings, run.captures);
    const std::size_t usable = usable_count(run.captures);
    run.shortage.clear();
    // With seven captures of which four are usable, the message reads "only 4 of the 7 captures
    // are usable; a sweep needs five". The comparison is on usable captures, so refused ones do
    // not help to reach five.
    if (usable < static_cast<std::size_t>(VORNELFOCUS_PEAK_SAMPLES)) {
        run.shortage = "only " + std::to_string(usable) + " of the " +
                       std::to_string(run.captures.size()) +
                       " captures are usable; a sweep needs five";
    }
    // A shortage takes precedence: the sweep's own warnings are then not counted and its headline
    // is not asked for. Only with enough usable captures does the judgement decide whether there
    // is an error.
    std::string error = run.shortage;
    if (error.empty()) {
        warnings += own_warnings(run.sweep).size();
        error = sweep_failed(run.sweep) ? sweep_run_headline(run) : "";
    }
    const picture_outcome picture = draw_sweep_picture(report, run, options);
    if (!picture.error.empty()) {
        print_error("sweep", picture.error);
        // The shortage or failed verdict stays the reported error if there is one; the picture's
        // error, printed above in either case, is used only when nothing else went wrong.
        error = error.empty() ? picture.error : error;
    }
    const int status = strict_status(error.empty() ? exit_ok : exit_failure, output, warnings);
    if (output.json) {
        std::vector<std::string> files;
        // fresh holds indexes into run.listed, which are turned into file names for the JSON
        // object.
        for (const std::size_t k : fresh) {
            files.push_back(run.listed[k].file);
        }
        write_sweep_watch_document(sweep_document(run, options, picture, status, error), folder,
                                   files);
    } else {
        write_watch_line(sweep_watch_line(run, fresh));
    }
    return status;
}

// Whether file is the picture --report draws.
bool is_report(const std::string &file, const std::string &report)
{
    std::error_code error;
    // equivalent asks whether both paths lead to the same file, so a different spelling of the
    // report's path is still recognised. The overload with an error code returns false instead of
    // throwing, which matters before the first drawing, when the report may not exist yet.
    return !report.empty() && std::filesystem::equivalent(file, report, error);
}

// The listed captures that have settled, measured into *measured: the
// files taken (those that cannot be read, perhaps still being written, are
// left out until they change); what is no longer listed forgotten.
std::vector<std::string> measure_landed(const std::vector<listed_capture> &listed,
                                        const std::vector<std::string> &settled,
                                        const capture_options &options, const std::string &report,
                                        std::map<std::string, watched_capture> *measured)
{
    std::vector<std::string> taken;
    for (const listed_capture &c : listed) {
        // A listed file that has not settled is passed over, but a measurement made of it earlier
        // stays in the map and goes on counting until the new content is measured.
        if (std::find(settled.begin(), settled.end(), c.file) == settled.end()) {
            continue;
        }
        watched_capture w;
        std::function<void(const image48 &)> look;
        // The callback is set only when a picture is wanted. It writes into w through a reference,
        // so it must not outlive this pass of the loop.
        if (!report.empty()) {
            look = [&](const image48 &image) {
                w.thumbnail = capture_thumbnail(image.header(), image.bytes.size());
            };
        }
        w.measurement = measure_capture(c.file, options, look);
        const capture_measurement &m = w.measurement;
        // Only these two kinds are left out of the sweep. A capture refused for another reason is
        // stored like a good one, so it appears among the captures and counts in the total of a
        // shortage message.
        if (!m.ok && (m.kind == kind_unreadable || m.kind == kind_missing)) {
            print_warning("sweep", c.file, m.error + "; left out until the file changes");
            // Drops a measurement of the file's earlier content, which would otherwise remain in
            // the verdict although the file can no longer be read. As the file is not added to
            // taken either, it does not count as a new capture.
            measured->erase(c.file);
            continue;
        }
        // Printed when the file is measured, not with each verdict, so a capture's warnings appear
        // once for each time it lands.
        for (const worded_warning &warning : measurement_warnings(m)) {
            print_warning("sweep", c.file, warning.message);
        }
        (*measured)[c.file] = w;
        taken.push_back(c.file);
    }
    // The loop header has no increment because erase already returns the next element; advancing
    // again after an erase would skip one or step past the end.
    for (auto it = measured->begin(); it != measured->end();) {
        const bool there = std::any_of(listed.begin(), listed.end(), [&](const listed_capture &c) {
            return c.file == it->first;
        });
        it = there ? std::next(it) : measured->erase(it);
    }
    return taken;
}

// The sweep of the listed captures measured so far, in setting order;
// *fresh: the indexes of those among landed.
sweep_run watched_run(const std::vector<listed_capture> &listed,
                      const std::map<std::string, watched_capture> &measured,
                      const std::vector<std::string> &landed, std::vector<std::size_t> *fresh)
{
    // Built anew for each round from the current listing, so the order is that of listed and not
    // the map's order by file name.
    sweep_run run;
    fresh->clear();
    for (const listed_capture &c : listed) {
        const auto it = measured.find(c.file);
        if (it == measured.end()) {
            continue; // not settled yet, or not readable
        }
        if (std::find(landed.begin(), landed.end(), c.file) != landed.end()) {
            // Taken before the capture is added, so the size is the index it is about to get. With
            // A, B and C listed, B not yet measured and C just landed, fresh receives 1, C's place
            // in the run, and not 2, its place in the listing.
            fresh->push_back(run.listed.size());
        }
        run.listed.push_back(c);
        run.captures.push_back(it->second.measurement);
        run.thumbnails.push_back(it->second.thumbnail);
    }
    return run;
}

// sweep --watch DIR: the verdict on what DIR holds now, then again each
// time a capture lands, until Ctrl-C, DIR gone, or --stop-after.
int sweep_watch(const watch_settings &settings, capture_sources sources,
                const capture_options &options, const output_options &output,
                const std::string &report)
{
    // sources is a copy, so setting the folder here leaves the caller's untouched; the pattern
    // given with it still applies to every listing.
    sources.folders = {settings.folder};
    std::vector<listed_capture> listed;
    {
        // At the start, as sweep DIR: what cannot be listed ends the
        // command (but a folder that holds no captures yet).
        std::vector<skipped_entry> skipped;
        list_failure failure;
        // This listing serves only to find errors that should end the command at once; the loop
        // lists again. The same failures met later in the watch are only warned about, through
        // list_watched.
        if (!list_captures(sources, &listed, &skipped, &failure) && !failure.no_captures) {
            return failure.usage ? usage_error("sweep", failure.message)
                                 : command_failure("sweep", failure.message, output.json);
        }
    }
    folder_watch watch;
    watch.folder = settings.folder;
    watch.interval_ms = settings.interval_ms;
    watch.pattern = sources.pattern;
    catch_stop_requests();
    // The map, the notes and the last judged list live across rounds: they spare files that have
    // not changed a second measurement, and messages and verdicts a repetition.
    std::map<std::string, watched_capture> measured;
    watch_notes notes;
    std::vector<listed_capture> judged_before;
    // The answer if the watch ends before any verdict was reached, for example when the folder is
    // gone at the first look.
    int status = exit_failure;
    int landed = 0;
    for (bool first = true;; first = false) {
        std::vector<std::string> settled;
        // Leaving the loop here returns the status of the last verdict; the folder's disappearance
        // does not change it.
        if (!look_at_folder(&watch, &settled)) {
            print_warning("sweep", settings.folder, "the folder is gone: the watch ends");
            break;
        }
        // In the first round everything seen replaces the settled list, so the opening verdict
        // does not wait for file sizes to hold still.
        if (first) { // what is there now is read at once
            settled.clear();
            for (const auto &[file, mark] : watch.seen) {
                settled.push_back(file);
            }
        }
        if (list_watched(sources, &listed, &notes)) {
            // The picture drawn into the folder is none of its captures.
            std::erase_if(listed,
                          [&](const listed_capture &c) { return is_report(c.file, report); });
            // The report has to be out of listed before this call. Otherwise each drawing would
            // change a file in the folder, land as a new capture and bring on another verdict and
            // another drawing.
            const std::vector<std::string> fresh_files =
                measure_landed(listed, settled, options, report, &measured);
            std::vector<std::size_t> fresh;
            // The first round passes an empty list of landed files, so captures already in the
            // folder take part in the verdict but are neither named as fresh nor counted towards
            // --stop-after.
            sweep_run run = watched_run(listed, measured,
                                        first ? std::vector<std::string>() : fresh_files, &fresh);
            // Compares settings and file names with the sweep judged last. This notices a removed
            // file, which leaves fresh empty; a file rewritten under the same name looks the same
            // here and is noticed through fresh instead.
            const bool same =
                run.listed.size() == judged_before.size() &&
                std::equal(run.listed.begin(), run.listed.end(), judged_before.begin(),
                           [](const listed_capture &a, const listed_capture &b) {
                               return a.setting == b.setting && a.file == b.file;
                           });
            if (first || !same || !fresh.empty()) {
                status = watch_verdict(run, fresh, options, output, report, settings.folder);
                judged_before = run.listed;
                landed += static_cast<int>(fresh.size());
                // Tested only after a verdict, so the capture that reaches the limit is included
                // in it. With a limit of 3 and two captures landing in each round, the watch ends
                // at 4. A value of 0 sets no limit.
                if (settings.stop_after > 0 && landed >= settings.stop_after) {
                    break;
                }
            }
            // Marks every settled file, not just those measured, so the report picture and
            // unreadable files are covered too. It comes after the measuring, and is not reached
            // when the listing failed.
            for (const std::string &file : settled) {
                mark_taken(&watch, file);
            }
        }
        pause_watch(watch);
        // Looked at once a round, after the pause, so a round that has begun finishes its verdict
        // and the function returns normally with that status.
        if (stop_requested()) {
            break;
        }
    }
    return status;
}

} // namespace

// Registers the options, settles all argument errors, then either starts the watch or makes one
// pass: list, measure, judge, draw, write. Messages are printed along the way, while the answer
// itself is written last, when the exit status is known.
int sweep_command(const arguments &args)
{
    command_parser parser("sweep", sweep_help());
    capture_options options;
    output_options output;
    capture_sources sources;
    capture_option_values values;
    std::string report;
    // The option helpers are given the addresses of these locals, which parse_command fills; none
    // of them holds what the user typed until it has run.
    add_capture_options(parser, &options, &values);
    add_report_option(parser, &report);
    add_output_options(parser, &output, true);
    add_capture_source_options(parser, &sources);
    watch_option_values watch_values;
    watch_settings watch;
    add_watch_options(parser, &watch_values, true);
    if (const auto ended = parse_command(parser, args)) {
        return *ended;
    }
    if (const auto wrong = take_capture_options(parser, values, &options)) {
        return *wrong;
    }
    if (const auto wrong = take_watch_options(parser, watch_values, &watch)) {
        return *wrong;
    }
    if (output.json && output.csv) {
        return usage_error("sweep", "--json and --csv: give one of them");
    }
    if (const std::string problem = report_option_problem(report); !problem.empty()) {
        return usage_error("sweep", problem);
    }
    if (watch.on) {
        // sweep_watch replaces sources.folders with its own folder, so another DIR would be
        // dropped silently if it were not refused here.
        if (!sources.folders.empty() || !sources.lists.empty() || !sources.at.empty()) {
            return usage_error("sweep", "--watch DIR takes the captures of its folder alone: "
                                        "give no other DIR, --list or --at with it");
        }
        if (output.csv) {
            return usage_error("sweep", "--watch writes a line a verdict, or --json: not --csv");
        }
        return sweep_watch(watch, sources, options, output, report);
    }
    sweep_run run;
    list_failure failure;
    std::vector<skipped_entry> skipped;
    if (!list_captures(sources, &run.listed, &skipped, &failure)) {
        // failure.usage separates a mistake in the arguments from a failure to list: the first
        // goes to usage_error, the second to command_failure, which is also told whether JSON was
        // asked for.
        return failure.usage ? usage_error("sweep", failure.message)
                             : command_failure("sweep", failure.message, output.json);
    }
    std::size_t warnings = 0;
    // Skipped entries count as warnings, so under --strict they can change the exit status even if
    // the sweep itself is clear.
    for (const skipped_entry &entry : skipped) {
        print_warning("sweep", entry.file, entry.reason);
        ++warnings;
    }
    // This counts what was listed, before anything is measured, and is an error of usage. Five
    // listed captures of which one is refused pass here and end below as a shortage, with the
    // failure status.
    if (run.listed.size() < static_cast<std::size_t>(VORNELFOCUS_PEAK_SAMPLES)) {
        return usage_error("sweep", "needs five captures or more (DIR, --list FILE or --at P "
                                    "FILE), got " +
                                        std::to_string(run.listed.size()));
    }
    std::vector<int> settings;
    std::size_t from_stdin = 0;
    for (const listed_capture &c : run.listed) {
        settings.push_back(c.setting);
        // Counted over the finished listing, so "-" is found whichever way it got there.
        from_stdin += c.file == "-" ? 1 : 0;
    }
    if (from_stdin > 1) {
        return usage_error("sweep", "the standard input (-) can be read once only");
    }

    // A long sweep keeps no thumbnail while it measures (but the standard
    // input's, which cannot be read twice): those its picture draws are
    // taken once the five used are known, a file at a time.
    const bool thumbnails_now = run.listed.size() <= sweep_picture_most_captures;
    for (const listed_capture &c : run.listed) {
        // A new, empty thumbnail for each capture: if the callback is not set, the empty one is
        // still stored, which keeps run.thumbnails in step with run.captures.
        image_preview thumbnail;
        std::function<void(const image48 &)> look;
        if (!report.empty() && (thumbnails_now || c.file == "-")) {
            look = [&](const image48 &image) {
                thumbnail = capture_thumbnail(image.header(), image.bytes.size());
            };
        }
        run.captures.push_back(measure_capture(c.file, options, look));
        run.thumbnails.push_back(thumbnail);
        warnings += measurement_warnings(run.captures.back()).size();
    }
    print_sweep_captures(run);
    // Refused captures are passed along too, at their own index, so that settings[k] still belongs
    // to run.captures[k].
    run.sweep = judge_sweep(settings, run.captures);
    if (!report.empty() && !thumbnails_now) {
        // Can only be asked once the sweep is judged, as the choice depends on which captures were
        // used.
        const std::vector<bool> pictured = pictured_captures(run);
        for (std::size_t k = 0; k < run.listed.size(); ++k) {
            if (!pictured[k]) {
                // Frees a thumbnail the picture will not show; in a long sweep that can only be
                // the one from standard input, the others being still empty.
                run.thumbnails[k] = image_preview();
            } else if (run.listed[k].file != "-" && run.captures[k].ok) {
                // Reads the file a second time only to get its thumbnail. The returned measurement
                // is dropped, so the values already judged stay as they are.
                measure_capture(run.listed[k].file, options, [&](const image48 &image) {
                    run.thumbnails[k] = capture_thumbnail(image.header(), image.bytes.size());
                });
            }
        }
    }
    const std::size_t usable = usable_count(run.captures);
    // Stored in the run before the picture is drawn and the output written, since both receive the
    // run and not the local count.
    if (usable < static_cast<std::size_t>(VORNELFOCUS_PEAK_SAMPLES)) {
        run.shortage = "only " + std::to_string(usable) + " of the " +
                       std::to_string(run.captures.size()) +
                       " captures are usable; a sweep needs five";
    }
    const picture_outcome picture = draw_sweep_picture(report, run, options);

    std::string error;
    if (!run.shortage.empty()) {
        // With too few usable captures the shortage is the whole explanation, so the judgement's
        // own warnings are neither printed nor counted.
        error = run.shortage;
    } else {
        const std::vector<worded_warning> own = own_warnings(run.sweep);
        for (const worded_warning &w : own) {
            print_warning("sweep", "", w.message);
        }
        warnings += own.size();
        error = sweep_failed(run.sweep) ? sweep_run_headline(run) : "";
    }
    // The verdict is said once: on standard output, but beside the CSV,
    // which names it only.
    if (!error.empty() && output.csv) {
        print_error("sweep", error);
    }
    if (!picture.error.empty()) {
        print_error("sweep", picture.error);
        // A shortage or failed verdict stays the error recorded in the JSON document; the
        // picture's error takes its place only when the sweep itself succeeded.
        error = error.empty() ? picture.error : error;
    }
    // Comes after the last warning is counted and the last error is known. Warnings here include
    // skipped entries, those of each capture and those of the sweep.
    const int status = strict_status(error.empty() ? exit_ok : exit_failure, output, warnings);
    if (output.json) {
        write_sweep_document(run, options, picture, status, error);
    } else if (output.csv) {
        // The CSV writer gets neither the picture nor the error, unlike the JSON writer, so with
        // --csv those reach the user through the messages printed above.
        write_sweep_csv(run);
    } else {
        write_sweep_text(run, picture);
    }
    return status;
}

} // namespace vftool
