/*
 * Words the progress of a watched folder: one function composes the sweep's verdict line and
 * another the request for the next capture, while the two writers send a line or a JSON document
 * to standard output and flush it.
 */
#include "presenters/watch.h"

#include "output/messages.h"
#include "output/standard_output.h"

#include <cstdio>

namespace vftool {

namespace {

// 1500 per mille as "1.5", 750 as "0.75".
std::string times_text(int permille)
{
    std::string text = std::to_string(permille / 1000);
    int rest = permille % 1000;
    if (rest != 0) {
        text += ".";
        // Stops once nothing is left, so no trailing zeros appear, yet keeps inner ones: 1050
        // leaves 50, which gives "0", then "5", hence "1.05".
        for (int digit = 100; rest != 0 && digit > 0; digit /= 10) {
            text += static_cast<char>('0' + rest / digit);
            rest %= digit;
        }
    }
    return text;
}

std::string landed_text(const sweep_run &run, const std::vector<std::size_t> &fresh)
{
    std::string text;
    for (const std::size_t k : fresh) {
        const capture_measurement &m = run.captures[k];
        // Each index in fresh must be valid in both run.captures and run.listed; a capture without
        // a value shows its kind instead.
        text += (text.empty() ? ", new at " : ", at ") + std::to_string(run.listed[k].setting) +
                (m.ok ? " (value " + std::to_string(m.value) + ")" : " (" + m.kind + ")");
    }
    return text;
}

} // namespace

std::string sweep_watch_line(const sweep_run &run, const std::vector<std::size_t> &fresh)
{
    const std::size_t n = run.listed.size();
    std::string line =
        std::to_string(n) + (n == 1 ? " capture" : " captures") + landed_text(run, fresh) + ": ";
    const std::size_t five = VORNELFOCUS_PEAK_SAMPLES;
    // Counts listed captures, measured or not; returning here also keeps the unsigned five - n
    // from wrapping.
    if (n < five) {
        return line + "a sweep needs five, " + std::to_string(five - n) + " more to save";
    }
    line += sweep_run_headline(run);
    if (run.shortage.empty() && run.sweep.report.has_peak != 0 && !sweep_failed(run.sweep)) {
        line += "; confidence " + confidence_figure(run.sweep.report.confidence_permille);
    }
    return line;
}

void write_watch_line(const std::string &line)
{
    write_out(escaped(line) + "\n");
    std::fflush(stdout);
}

void write_sweep_watch_document(json document, const std::string &folder,
                                const std::vector<std::string> &fresh)
{
    document["watch"] = {{"folder", folder}, {"new", fresh}};
    // Indent -1 keeps the document on one line, and replace substitutes invalid UTF-8, as a file
    // name may hold, where dump would otherwise throw.
    write_out(document.dump(-1, ' ', false, json::error_handler_t::replace) + "\n");
    std::fflush(stdout);
}

std::string watch_request(const vornelfocus_autofocus_step &step, const std::string &folder)
{
    const std::string focus = "set the focus to " + std::to_string(step.setting);
    const std::string save = "save a capture into " + folder;
    // 1000 per mille is the first capture's own exposure, so it goes unmentioned, as does zero or
    // less.
    if (step.exposure_permille > 0 && step.exposure_permille != 1000) {
        return focus + " and the exposure to " + times_text(step.exposure_permille) +
               " times the first capture's, then " + save;
    }
    return focus + " and " + save;
}

} // namespace vftool
