/*
 * Words the judgement of a sweep and gives it out as text, CSV, JSON or a picture, for five given
 * samples (peak) and for a list of captures (sweep). The phrase functions take the library's
 * record and the caller's settings; headline_of and own_warnings bundle them for a
 * sweep_judgement, and the outputs build on those. A sweep_run adds the listed files, their
 * measurements and a shortage text which, when set, overrides the record: the answer then counts
 * as failed. The record's sample numbers are indexes and have to be turned into settings before
 * they are shown.
 */
#include "presenters/sweep.h"

#include "output/messages.h"
#include "output/standard_output.h"
#include "pictures/peak_picture.h"
#include "presenters/capture.h"
#include "presenters/verdicts.h"

#include <algorithm>
#include <cstdio>

namespace vftool {

namespace {

// The setting of the record's index k into the caller's settings, or
// nothing for a fill.
bool setting_at(const std::vector<int> &settings, int k, int *setting)
{
    // The sign is tested first, since a negative index cast to size_t would become a huge number.
    // On false, *setting is left as it was, so callers must look at the result before using it.
    if (k < 0 || static_cast<std::size_t>(k) >= settings.size()) {
        return false;
    }
    *setting = settings[static_cast<std::size_t>(k)];
    return true;
}

// Whether the highest value of the sweep stands at its first used setting
// (else at its last): the first used index holds it.
bool peak_at_first(const vornelfocus_sweep_report &sweep)
{
    // The sign test keeps a record without a peak, whose index is negative, from matching a first
    // used slot that is a negative fill.
    return sweep.peak_index >= 0 && sweep.peak_index == sweep.used[0];
}

// The setting at the end of the sweep where its highest value stands.
std::string end_setting(const vornelfocus_sweep_report &sweep, const std::vector<int> &settings)
{
    int setting = 0;
    if (peak_at_first(sweep)) {
        return setting_at(settings, sweep.used[0], &setting) ? num(setting) : "?";
    }
    // Walks back from the last slot because the tail of used may hold fills. With used 0, 1, 2 and
    // then two fills of -1, slots 4 and 3 are passed over and the setting of index 2 is returned.
    // "?" is left for a record in which no slot leads to a setting.
    for (int k = VORNELFOCUS_PEAK_SAMPLES - 1; k >= 0; --k) {
        if (setting_at(settings, sweep.used[k], &setting)) {
            return num(setting);
        }
    }
    return "?";
}

// The capture that speaks for the sweep's capture causes: the one of the
// highest value, else the first used.
const vornelfocus_capture_report *speaking_capture(const vornelfocus_sweep_report &sweep,
                                                   const vornelfocus_capture_report *captures)
{
    if (captures == nullptr) {
        return nullptr;
    }
    // The captures array runs parallel to the record's samples, so the same index serves both. It
    // is checked against sweep.count as well as 0; a null result makes the cause phrase leave out
    // its figures.
    const int k = sweep.peak_index >= 0 ? sweep.peak_index : sweep.used[0];
    return k >= 0 && k < sweep.count ? &captures[k] : nullptr;
}

// "settings 100, 200 and 300", or "settings from 0 to 800" for many.
std::string settings_phrase(const sweep_run &run, const std::vector<std::size_t> &captures)
{
    // Up to six settings are listed one by one; from seven on only the first and last are named,
    // which reads as a range because the captures come in the order of the run's list.
    constexpr std::size_t most_listed = 6;
    std::vector<int> s;
    for (const std::size_t k : captures) {
        s.push_back(run.listed[k].setting);
    }
    if (s.size() > most_listed) {
        return "settings from " + num(s.front()) + " to " + num(s.back());
    }
    std::string text = "settings ";
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The separator goes before each setting: nothing before the first, " and " before the
        // last, ", " before the others. For three settings that makes "settings 100, 200 and 300",
        // and for two "settings 100 and 200".
        text += (i == 0 ? "" : i + 1 == s.size() ? " and " : ", ") + num(s[i]);
    }
    return text;
}

// True only when there is a setting to show: a shortage cancels the answer even if the record has
// a peak. The text and the CSV both ask here, so they withhold the setting and its confidence in
// the same cases.
bool answered(const sweep_run &run)
{
    return run.shortage.empty() && run.sweep.report.has_peak != 0;
}

} // namespace

std::string sweep_warning_message(unsigned int bit, const vornelfocus_sweep_report &s,
                                  const std::vector<int> &settings)
{
    // The settings are needed for the at_end message alone; the other messages draw their figures
    // from the record and the library's limits, so a changed limit shows up here without touching
    // the words.
    switch (bit) {
    case VORNELFOCUS_WARN_FLAT:
        return "no clear peak: the highest value is only " + ratio_of_permille(s.ratio_permille) +
               " times the lowest (below " + ratio_of_permille(VORNELFOCUS_LIMIT_FLAT_PERMILLE) +
               "), which noise alone gives";
    case VORNELFOCUS_WARN_WEAK_PEAK:
        return "a weak peak: the highest value is " + ratio_of_permille(s.ratio_permille) +
               " times the lowest (below " + ratio_of_permille(VORNELFOCUS_LIMIT_WEAK_PERMILLE) +
               ")";
    case VORNELFOCUS_WARN_AT_END: {
        // Which way to extend only when that is the next step: a sweep of
        // dark captures is not to be extended.
        const std::string p = end_setting(s, settings);
        // Taken from the same test end_setting uses, so the word "first" or "last" and the setting
        // in brackets name the same end.
        const bool first = peak_at_first(s);
        std::string text = std::string("the highest value is at the ") +
                           (first ? "first" : "last") + " setting (" + p +
                           "): the focus may lie beyond it";
        if (s.next_step == VORNELFOCUS_NEXT_EXTEND_LOWER ||
            s.next_step == VORNELFOCUS_NEXT_EXTEND_HIGHER) {
            text += first ? "; extend the sweep below " : "; extend the sweep above ";
            text += p;
        }
        return text;
    }
    case VORNELFOCUS_WARN_TIE:
        return "two or more captures share the highest value (" + num(s.highest_value) +
               "): the peak is not clear";
    case VORNELFOCUS_WARN_NOT_SINGLE_PEAK:
        return "the values do not rise and fall once in setting order (a fall and a rise again, "
               "each of more than " +
               percent_of_permille(VORNELFOCUS_LIMIT_WIGGLE_PERMILLE) +
               " % of the highest value): more than one peak, or noise";
    case VORNELFOCUS_WARN_FEW_SAMPLES:
        return "fewer than three of the samples used have a usable value (above " +
               num(VORNELFOCUS_NO_PEAK) +
               "): the setting is not interpolated from a peak and means nothing";
    case VORNELFOCUS_WARN_ALL_ZERO:
        return "every value is 0: the captures are saturated or hold no detail between columns, "
               "and the setting means nothing";
    case VORNELFOCUS_WARN_CLIPPED:
        return "captures used are clipped (see their own warnings)";
    case VORNELFOCUS_WARN_DARK:
        return "captures used are too dark (see their own warnings)";
    case VORNELFOCUS_WARN_NO_DETAIL:
        return "captures used hold no detail beyond their own noise (see their own warnings)";
    // The bits that belong to single captures have messages here too, although sweep_warnings
    // masks them out, because the record passed in may carry them.
    case VORNELFOCUS_WARN_FEW_ROWS:
        return "captures used have fewer than the " + num(VORNELFOCUS_MEASURED_ROWS) +
               " rows the focus value measures";
    default:
        return std::string("warning ") + warning_code(bit);
    }
}

std::string next_step_message(const vornelfocus_sweep_report &s)
{
    // The range to cover runs from next_from to next_to, so the edge it shares with the present
    // sweep is its upper end when extending lower and its lower end when extending higher. With a
    // range of 0 to 100, the advice is to extend below 100.
    switch (s.next_step) {
    case VORNELFOCUS_NEXT_EXTEND_LOWER:
        return "extend the sweep below " + num(s.next_to) + " " + range(s.next_from, s.next_to);
    case VORNELFOCUS_NEXT_EXTEND_HIGHER:
        return "extend the sweep above " + num(s.next_from) + " " + range(s.next_from, s.next_to);
    case VORNELFOCUS_NEXT_WIDEN:
        return "sweep a wider range " + range(s.next_from, s.next_to);
    case VORNELFOCUS_NEXT_REFINE:
        return "sweep around " + num(s.best_setting) + " at half the step " +
               range(s.next_from, s.next_to);
    // Steps that concern the captures themselves, such as the exposure, are worded as they are for
    // a single capture, so both commands give the same advice.
    default:
        return capture_next_step_message(s.next_step);
    }
}

std::string sweep_cause_phrase(const vornelfocus_sweep_report &s,
                               const vornelfocus_capture_report *captures,
                               const std::vector<int> &settings)
{
    // Null when the caller has no capture records or the index falls outside them; the causes
    // below then drop their bracketed figures but keep the sentence.
    const vornelfocus_capture_report *c = speaking_capture(s, captures);
    // Comes before the cause: without a usable value there is nothing for the other phrases to
    // describe, whichever bit the record names.
    if (s.has_peak == 0) {
        return "no sample has a usable value (all are " + num(VORNELFOCUS_NO_PEAK) + " or less)";
    }
    switch (s.cause) {
    case VORNELFOCUS_WARN_DARK:
        return "the captures are too dark" +
               (c != nullptr ? " (mean green " + num(c->mean_green) + " of 65535)" : "");
    case VORNELFOCUS_WARN_NO_DETAIL:
        return "the captures hold no detail beyond their own noise" +
               (c != nullptr
                    ? " (value " + num(c->value) + ", noise alone " + num(c->noise_value) + ")"
                    : "");
    case VORNELFOCUS_WARN_CLIPPED:
        // Permille to percent: 25 is shown as "2.5 % at 65535".
        return "the captures are clipped" +
               (c != nullptr ? " (" + fixed(c->clipped_permille / 10.0, 1) + " % at 65535)" : "");
    case VORNELFOCUS_WARN_FEW_ROWS:
        return "the captures have fewer than the " + num(VORNELFOCUS_MEASURED_ROWS) +
               " rows the focus value measures";
    case VORNELFOCUS_WARN_FLAT:
        return "no clear peak (the highest value is only " + ratio_of_permille(s.ratio_permille) +
               " times the lowest)";
    case VORNELFOCUS_WARN_WEAK_PEAK:
        return "a weak peak (the highest value is " + ratio_of_permille(s.ratio_permille) +
               " times the lowest)";
    case VORNELFOCUS_WARN_AT_END:
        return std::string("the highest value is at the ") + (peak_at_first(s) ? "first" : "last") +
               " setting (" + end_setting(s, settings) + ")";
    case VORNELFOCUS_WARN_TIE:
        return "two or more captures share the highest value (" + num(s.highest_value) + ")";
    case VORNELFOCUS_WARN_NOT_SINGLE_PEAK:
        return "the values rise and fall more than once";
    case VORNELFOCUS_WARN_FEW_SAMPLES:
        return "fewer than three usable values";
    case VORNELFOCUS_WARN_ALL_ZERO:
        return "every value is 0";
    case 0:
        return "no cause given";
    default:
        // A cause without a short phrase gets its full warning message. The call goes one way
        // only, as sweep_warning_message never calls back here.
        return sweep_warning_message(s.cause, s, settings);
    }
}

std::string sweep_headline(const vornelfocus_sweep_report &s,
                           const vornelfocus_capture_report *captures,
                           const std::vector<int> &settings)
{
    // Only added to the text where the record has a peak or is clear; the has_peak test further
    // down keeps a meaningless number out of the headline.
    const std::string best = num(s.best_setting);
    if (s.verdict == VORNELFOCUS_VERDICT_CLEAR) {
        return "clear: best setting " + best;
    }
    const std::string lead = std::string(verdict_name(s.verdict)) + ": " +
                             sweep_cause_phrase(s, captures, settings) + then(next_step_message(s));
    // Has to precede the failed verdict, which would otherwise print best_setting for a sweep that
    // has none.
    if (s.has_peak == 0) {
        return lead + "; there is no setting";
    }
    if (s.verdict == VORNELFOCUS_VERDICT_FAILED) {
        return lead + "; setting " + best + " means nothing";
    }
    return lead + "; best setting " + best;
}

std::vector<worded_warning> sweep_warnings(const vornelfocus_sweep_report &sweep,
                                           const std::vector<int> &settings)
{
    // The captures' own warnings are shown with each capture, not again.
    const unsigned int captures_own = VORNELFOCUS_WARN_CLIPPED | VORNELFOCUS_WARN_DARK |
                                      VORNELFOCUS_WARN_NO_DETAIL | VORNELFOCUS_WARN_FEW_ROWS |
                                      VORNELFOCUS_WARN_TOO_NARROW | VORNELFOCUS_WARN_NO_MEMORY |
                                      VORNELFOCUS_WARN_SAMPLES | VORNELFOCUS_WARN_BITS;
    std::vector<worded_warning> out;
    // The mask is applied to the bits before they are listed, so the record is not altered and the
    // captures' causes can still appear in the headline.
    for (const unsigned int bit : warning_bits(sweep.warnings & ~captures_own)) {
        out.push_back({warning_code(bit), sweep_warning_message(bit, sweep, settings)});
    }
    return out;
}

std::string confidence_words(int permille)
{
    // The ranges of the accuracy evaluation's table: how often an answer
    // in each lay more than 50 settings off (docs/accuracy.md, "The
    // figures").
    if (permille <= 0) {
        // The tests run upwards, so each range starts where the one before ends: 69 is low, 70 and
        // 199 are fair, 200 is high. Zero and anything below it count as no confidence.
        return "none: the peak is at an end of the sweep, and the answer is nearly always off";
    }
    if (permille < 70) {
        return "low: an end is nearly as high as the peak; such answers are often far off";
    }
    if (permille < 200) {
        return "fair: the ends lie below the peak; such answers are seldom far off";
    }
    return "high: both ends lie far below the peak";
}

std::string confidence_figure(int permille)
{
    // Divided by 1000.0 and not 1000, which would cut the fraction off in integers: 650 gives
    // "0.65", where integer division would give 0.
    return fixed(permille / 1000.0, 2);
}

std::string headline_of(const sweep_judgement &sweep)
{
    // An empty list is passed as a null pointer, the sign to sweep_cause_phrase that there are no
    // capture figures to quote.
    return sweep_headline(sweep.report, sweep.captures.empty() ? nullptr : sweep.captures.data(),
                          sweep.settings);
}

bool sweep_failed(const sweep_judgement &sweep)
{
    return sweep.report.verdict == VORNELFOCUS_VERDICT_FAILED;
}

std::vector<worded_warning> own_warnings(const sweep_judgement &sweep)
{
    return sweep_warnings(sweep.report, sweep.settings);
}

std::string confidence_line(const vornelfocus_sweep_report &report)
{
    return "confidence: " + confidence_figure(report.confidence_permille) + " (" +
           confidence_words(report.confidence_permille) + ")";
}

void add_sweep_fields(const sweep_judgement &sweep, json *document)
{
    const vornelfocus_sweep_report &r = sweep.report;
    json &out = *document;
    // The answer and the confidence fields are null without a peak, so a reader cannot take a
    // number left in the record for a setting. The keys themselves are always present.
    out["best_setting"] = r.has_peak != 0 ? json(sweep.result) : json(nullptr);
    out["has_peak"] = r.has_peak != 0;
    out["verdict"] = verdict_name(r.verdict);
    out["cause"] = cause_json(
        r.cause, sweep_cause_phrase(r, sweep.captures.empty() ? nullptr : sweep.captures.data(),
                                    sweep.settings));
    out["next_step"] = next_step_json(r.next_step, next_step_message(r), r.next_from, r.next_to);
    out["headline"] = headline_of(sweep);
    out["confidence"] = r.has_peak != 0 ? json(r.confidence_permille / 1000.0) : json(nullptr);
    out["confidence_permille"] = r.has_peak != 0 ? json(r.confidence_permille) : json(nullptr);
    out["confidence_words"] =
        r.has_peak != 0 ? json(confidence_words(r.confidence_permille)) : json(nullptr);
    // Goes by its own value and not by has_peak: a ratio of 0 or less is given as null. A permille
    // of 1500 becomes 1.5.
    out["ratio"] = r.ratio_permille > 0 ? json(r.ratio_permille / 1000.0) : json(nullptr);
    out["warnings"] = warnings_json(own_warnings(sweep));
}

std::string sweep_warnings_help()
{
    // The limits are put in from the library's constants, so the help quotes the thresholds the
    // warnings are worded with. The formula at the end, traced: end values 200 and 300 under a
    // highest value of 1000 give 1 - 300 / 1000 = 0.7, which confidence_words calls high.
    return "Warnings of the sweep (values in setting order):\n"
           "  flat             highest / lowest value below " +
           ratio_of_permille(VORNELFOCUS_LIMIT_FLAT_PERMILLE) +
           "\n"
           "  weak_peak        highest / lowest value below " +
           ratio_of_permille(VORNELFOCUS_LIMIT_WEAK_PERMILLE) +
           "\n"
           "  at_end           the highest value at the first or last setting\n"
           "  tie              two or more captures share the highest value\n"
           "  not_single_peak  the values do not rise and fall once: they fall by more\n"
           "                   than " +
           percent_of_permille(VORNELFOCUS_LIMIT_WIGGLE_PERMILLE) +
           " % of the highest value, then rise again by more\n"
           "                   than that\n"
           "  few_samples      fewer than three usable values (above -9999): nothing to\n"
           "                   interpolate between\n"
           "  all_zero         every value is 0 (saturated or no detail)\n"
           "The library judges the sweep (verdict): clear, doubtful (act with care, or\n"
           "take the next step first) or failed (the setting means nothing: do not\n"
           "move there); when not clear, the output leads with the verdict, its main\n"
           "cause and the next step (extend the sweep below or above, raise or lower\n"
           "the exposure, measure another region, sweep wider, or refine around the\n"
           "best setting at half the step, with the range to cover).\n"
           "Confidence: 1 - (the higher of the two end values) / (the highest value)\n"
           "over the five used: 0 when the peak is at an end, near 1 when both ends\n"
           "lie far below it; its words say what the range means.\n";
}

// The peak command's five samples.

picture_outcome draw_samples_picture(const std::string &path, const sweep_judgement &sweep)
{
    picture_outcome outcome;
    // An empty path means no picture is wanted, and the untouched outcome says so: no name and no
    // error.
    if (path.empty()) {
        return outcome;
    }
    peak_picture_input input;
    input.title = "Peak of five samples";
    input.headline = headline_of(sweep);
    input.report = sweep.report;
    // Settings and values are parallel lists in the same order; values must be at least as long,
    // since only the settings' length bounds the loop.
    for (std::size_t k = 0; k < sweep.settings.size(); ++k) {
        peak_picture_capture c;
        c.setting = sweep.settings[k];
        c.value = sweep.values[k];
        input.captures.push_back(c);
    }
    for (const worded_warning &w : own_warnings(sweep)) {
        input.warnings.push_back(w.message);
    }
    input.confidence_words = confidence_words(sweep.report.confidence_permille);
    // The name is recorded only after the writer succeeds; otherwise the outcome carries the error
    // the writer filled in.
    if (write_peak_picture(path, input, &outcome.error)) {
        outcome.written = path;
    }
    return outcome;
}

void write_peak_text(const sweep_judgement &sweep, const picture_outcome &picture)
{
    // The setting alone on the first line, for scripts; the verdict under it.
    if (sweep.report.has_peak != 0) {
        // Without a peak the number and the confidence line are both left out, and the headline,
        // which says there is no setting, becomes the first line.
        write_out(std::to_string(sweep.result) + "\n");
    }
    write_out(headline_of(sweep) + "\n");
    if (sweep.report.has_peak != 0) {
        write_out(confidence_line(sweep.report) + "\n");
    }
    if (!picture.written.empty()) {
        write_out("picture: " + escaped(picture.written) + "\n");
    }
}

void write_peak_document(const sweep_judgement &sweep, const picture_outcome &picture, int status,
                         const std::string &error)
{
    json out;
    out["command"] = "peak";
    out["samples"] = json::array();
    for (std::size_t k = 0; k < sweep.settings.size(); ++k) {
        out["samples"].push_back({{"setting", sweep.settings[k]}, {"value", sweep.values[k]}});
    }
    // Fills in the judgement's keys and leaves "command" and "samples" as they are; the caller's
    // status and error follow.
    add_sweep_fields(sweep, &out);
    out["picture"] = string_or_null(picture.written);
    out["status"] = status;
    out["error"] = string_or_null(error);
    write_json(out);
}

// The sweep command's captures.

std::string sweep_run_headline(const sweep_run &run)
{
    // A shortage is the tool's own reason for giving no answer, so it replaces the record's
    // headline outright, even a clear one.
    return run.shortage.empty() ? headline_of(run.sweep) : "failed: " + run.shortage;
}

std::vector<bool> pictured_captures(const sweep_run &run)
{
    const std::size_t n = run.listed.size();
    // A short sweep has every capture pictured from the start, and the loop's condition then keeps
    // it from running at all.
    std::vector<bool> pictured(n, n <= sweep_picture_most_captures);
    for (std::size_t k = 0; k < n && n > sweep_picture_most_captures; ++k) {
        if (k < run.captures.size() && is_used(run.sweep, k)) {
            // In a long sweep, a used capture is pictured with its neighbour on either side; used
            // indexes 4 to 8 mark 3 to 9. At either end of the list the missing neighbour is
            // replaced by k itself, which is marked already, so no index leaves the vector.
            pictured[k] = true;
            pictured[k > 0 ? k - 1 : k] = true;
            pictured[k + 1 < n ? k + 1 : k] = true;
        }
    }
    return pictured;
}

std::vector<shared_warning> shared_capture_warnings(const sweep_run &run)
{
    // The two lists grow together, so first_messages[g] belongs to groups[g]. Groups stand in the
    // order in which their codes first turn up, and a code is looked up by a plain search, as
    // there are few of them.
    std::vector<shared_warning> groups;
    std::vector<std::string> first_messages;
    for (std::size_t k = 0; k < run.captures.size(); ++k) {
        for (const worded_warning &w : measurement_warnings(run.captures[k])) {
            std::size_t g = 0;
            while (g < groups.size() && groups[g].code != w.code) {
                ++g;
            }
            if (g == groups.size()) {
                groups.push_back({w.code, {}, ""});
                first_messages.push_back(w.message);
            }
            // The captures are visited in rising order, so comparing with the last index is enough
            // to keep one that gives the same code twice from being counted twice.
            if (groups[g].captures.empty() || groups[g].captures.back() != k) {
                groups[g].captures.push_back(k);
            }
        }
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        shared_warning &group = groups[g];
        // A warning of one capture keeps its own words. From two captures on, the message gives
        // their number, their settings and the code, then the first capture's message as an
        // example. This is what keeps a long sweep from repeating one line for each file.
        if (group.captures.size() == 1) {
            group.message = first_messages[g];
            continue;
        }
        const std::size_t first = group.captures.front();
        group.message = num(static_cast<long long>(group.captures.size())) + " captures (" +
                        settings_phrase(run, group.captures) + "): " + group.code +
                        "; the first, " + run.captures[first].file + ": " + first_messages[g];
    }
    return groups;
}

void print_sweep_captures(const sweep_run &run)
{
    for (const capture_measurement &m : run.captures) {
        // Failed captures are named one by one and come first; the grouped warnings follow.
        if (!m.ok) {
            print_error("sweep", m.file + ": " + m.error);
        }
    }
    for (const shared_warning &group : shared_capture_warnings(run)) {
        // A group of several has no single file as its subject; its message already names the
        // settings and the first file.
        const std::string subject =
            group.captures.size() == 1 ? run.captures[group.captures.front()].file : "";
        print_warning("sweep", subject, group.message);
    }
}

picture_outcome draw_sweep_picture(const std::string &path, const sweep_run &run,
                                   const capture_options &options)
{
    picture_outcome outcome;
    if (path.empty()) {
        return outcome;
    }
    peak_picture_input input;
    input.title = "Sweep of " + std::to_string(run.captures.size()) + " captures";
    input.headline = sweep_run_headline(run);
    input.report = run.sweep.report;
    // Only the copy in the picture's input is changed; the run keeps the library's verdict. The
    // headline set above already tells the shortage.
    if (!run.shortage.empty()) {
        // The tool gives no answer: drawn as one that means nothing.
        input.report.verdict = VORNELFOCUS_VERDICT_FAILED;
    }
    // Every capture, the unusable ones without a value; the record's
    // indexes point into the usable ones, in the same order.
    const std::vector<bool> pictured = pictured_captures(run);
    const std::vector<shared_warning> shared = shared_capture_warnings(run);
    std::vector<std::string> shared_codes;
    // Warnings shared by two or more captures go to the picture's common list. Their codes are
    // remembered so that the loop below can leave them off each capture, while a group of one
    // stays with its capture.
    for (const shared_warning &group : shared) {
        if (group.captures.size() > 1) {
            shared_codes.push_back(group.code);
            input.warnings.push_back(group.message);
        }
    }
    for (std::size_t k = 0; k < run.captures.size(); ++k) {
        const capture_measurement &m = run.captures[k];
        peak_picture_capture c;
        c.setting = run.listed[k].setting;
        // An unusable capture still takes its place at its setting; VORNELFOCUS_NO_PEAK stands in
        // for the value it lacks, and its kind and error become its first warning.
        c.value = m.ok ? m.value : VORNELFOCUS_NO_PEAK;
        c.name = m.file;
        c.handed = m.ok; // the measured ones were handed to the library
        if (!m.ok) {
            c.warnings.push_back(m.kind + ": " + m.error);
        }
        for (const worded_warning &w : measurement_warnings(m)) {
            // Compared by code and not by message, since the messages of one code may quote
            // different figures for each capture.
            if (std::find(shared_codes.begin(), shared_codes.end(), w.code) == shared_codes.end()) {
                c.warnings.push_back(w.message);
            }
        }
        if (m.ok) {
            c.report = m.report;
        }
        // There may be fewer thumbnails than captures, or none; the rest get an empty preview
        // instead of a read past the end.
        c.thumbnail = k < run.thumbnails.size() ? run.thumbnails[k] : image_preview();
        c.pictured = pictured[k];
        input.captures.push_back(c);
    }
    // Added after the shared capture warnings, so the common list leads with the captures and ends
    // with the sweep's own judgement.
    for (const worded_warning &w : own_warnings(run.sweep)) {
        input.warnings.push_back(w.message);
    }
    input.confidence_words = confidence_words(run.sweep.report.confidence_permille);
    // Left unset when no region was chosen, so the picture can tell "no region" from a region at
    // 0, 0.
    if (options.roi.set) {
        input.region = picture_region{options.roi.x, options.roi.y, options.roi.w, options.roi.h};
    }
    if (write_peak_picture(path, input, &outcome.error)) {
        outcome.written = path;
    }
    return outcome;
}

void write_sweep_text(const sweep_run &run, const picture_outcome &picture)
{
    write_out(sweep_run_headline(run) + "\n");
    // Holds only the fixed columns. File names are added as strings when a line is written, so a
    // long name is not cut at the buffer's size.
    char line[160];
    std::snprintf(line, sizeof line, "%10s %10s  %-4s  %s\n", "setting", "value", "five", "file");
    write_out(line);
    for (std::size_t k = 0; k < run.captures.size(); ++k) {
        const capture_measurement &m = run.captures[k];
        // A capture without a value shows the kind of its error in the value column, which keeps
        // the columns lined up.
        const std::string shown = m.ok ? std::to_string(m.value) : m.kind;
        std::snprintf(line, sizeof line, "%10d %10s  %-4s  ", run.listed[k].setting, shown.c_str(),
                      is_used(run.sweep, k) ? "*" : "");
        write_out(line + escaped(m.file) + "\n");
    }
    // Both lines need an answer. A failed verdict with a peak still shows its setting, but marked
    // as meaning nothing.
    if (answered(run)) {
        write_out("best setting: " + std::to_string(run.sweep.result) +
                  " (from the five values marked *" +
                  (sweep_failed(run.sweep) ? "; it means nothing" : "") + ")\n");
        write_out(confidence_line(run.sweep.report) + "\n");
    }
    if (!picture.written.empty()) {
        write_out("picture: " + escaped(picture.written) + "\n");
    }
}

void write_sweep_csv(const sweep_run &run)
{
    const vornelfocus_sweep_report &r = run.sweep.report;
    // What concerns the whole sweep is worked out once and repeated on every row, so each row can
    // be read alone. Without an answer the setting and the confidence are empty cells, and a
    // shortage makes the verdict "failed" whatever the record says.
    const std::string best = answered(run) ? std::to_string(run.sweep.result) : "";
    const std::string confidence = answered(run) ? confidence_figure(r.confidence_permille) : "";
    const std::string verdict = run.shortage.empty() ? verdict_name(r.verdict) : "failed";
    const std::string sweep_codes = codes_of(own_warnings(run.sweep));
    write_csv_row({"setting", "value", "used", "file", "error", "warnings", "best_setting",
                   "confidence", "verdict", "sweep_warnings"});
    for (std::size_t k = 0; k < run.captures.size(); ++k) {
        const capture_measurement &m = run.captures[k];
        write_csv_row({std::to_string(run.listed[k].setting), m.ok ? std::to_string(m.value) : "",
                       is_used(run.sweep, k) ? "yes" : "no", m.file, m.error,
                       codes_of(measurement_warnings(m)), best, confidence, verdict, sweep_codes});
    }
}

json sweep_document(const sweep_run &run, const capture_options &options,
                    const picture_outcome &picture, int status, const std::string &error)
{
    json out;
    out["command"] = "sweep";
    add_capture_option_fields(options, &out);
    out["captures"] = json::array();
    json five = json::array();
    for (std::size_t k = 0; k < run.captures.size(); ++k) {
        json c;
        c["setting"] = run.listed[k].setting;
        // Merges the capture's own fields into the object that already holds the setting; a key
        // present in both would take the capture's value. "used" is set afterwards, so it stays as
        // given here.
        c.update(capture_json(run.captures[k]));
        c["used"] = is_used(run.sweep, k);
        out["captures"].push_back(c);
        // Collects the settings of the used captures in list order; fewer than five are given when
        // fewer were used.
        if (is_used(run.sweep, k)) {
            five.push_back(run.listed[k].setting);
        }
    }
    out["five_settings"] = five;
    add_sweep_fields(run.sweep, &out);
    // Has to come after add_sweep_fields, which sets these same keys from the record; placed
    // before it, the library's answer would overwrite the shortage.
    if (!run.shortage.empty()) {
        out["best_setting"] = nullptr;
        out["verdict"] = "failed";
        out["headline"] = sweep_run_headline(run);
        out["warnings"] = json::array(); // of a sweep not judged
    }
    out["picture"] = string_or_null(picture.written);
    out["status"] = status;
    out["error"] = string_or_null(error);
    return out;
}

void write_sweep_document(const sweep_run &run, const capture_options &options,
                          const picture_outcome &picture, int status, const std::string &error)
{
    // The document is built apart from the writing, so it can also be had as an object without
    // anything going to standard output.
    write_json(sweep_document(run, options, picture, status, error));
}

} // namespace vftool
