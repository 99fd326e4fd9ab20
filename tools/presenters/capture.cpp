/*
 * Puts the measurements of captures into words and writes them as a table, CSV or a JSON document,
 * with errors and warnings as messages. The report's cause and next step become phrases, and
 * capture_headline joins them with the verdict and the value for the table, the error line and the
 * document. measurement_warnings gathers the warnings once, and the messages, the CSV and the JSON
 * share that list. A measurement whose ok is false has no report to go by, so ok is tested before
 * the report's figures are used.
 */
#include "presenters/capture.h"

#include "output/messages.h"
#include "output/standard_output.h"
#include "presenters/tiff.h"
#include "presenters/verdicts.h"

#include <cstdio>

namespace vftool {

std::string capture_warning_message(unsigned int bit, const vornelfocus_capture_report &c)
{
    // bit is a single flag: a mask must be split first, as capture_warnings does, since two flags
    // together would match no case and end in the default.
    switch (bit) {
    case VORNELFOCUS_WARN_CLIPPED:
        // Per mille shown as per cent with one decimal: 25 becomes 2.5. Dividing by 10.0 keeps the
        // tenth that an integer division would drop.
        return fixed(c.clipped_permille / 10.0, 1) +
               " % of the green samples in the measured rows are at 65535 (more than " +
               percent_of_permille(VORNELFOCUS_LIMIT_CLIPPED_PERMILLE) +
               " %): clipped areas spread as focus is lost, which can make the value rise with "
               "blur";
    case VORNELFOCUS_WARN_DARK:
        return "the mean green sample in the measured rows is " + num(c.mean_green) +
               " of 65535 (below " + num(VORNELFOCUS_LIMIT_DARK_MEAN) +
               "): too dark, noise swamps the focus value";
    case VORNELFOCUS_WARN_NO_DETAIL:
        return "no detail between neighbouring columns in the measured rows beyond the "
               "capture's own noise (value " +
               num(c.value) + ", noise alone gives " + num(c.noise_value) +
               "; the value must exceed " + num(VORNELFOCUS_LIMIT_NOISE_PERCENT) +
               " % of that): the measure compares neighbouring columns of the first " +
               num(VORNELFOCUS_MEASURED_ROWS) +
               " rows, so horizontal edges and rows below them do not count (--roi measures "
               "another part)";
    case VORNELFOCUS_WARN_FEW_ROWS:
        return "the image has " + counted(c.height, "row") + ", fewer than the " +
               num(VORNELFOCUS_MEASURED_ROWS) + " the focus value measures";
    case VORNELFOCUS_WARN_TOO_NARROW:
        return too_narrow_message(c.width, false);
    case VORNELFOCUS_WARN_NO_MEMORY:
        return no_memory_message();
    default:
        // A flag without words here still shows its code, so that the warning does not vanish.
        return std::string("warning ") + warning_code(bit);
    }
}

std::string capture_next_step_message(int next_step)
{
    switch (next_step) {
    case VORNELFOCUS_NEXT_RAISE_EXPOSURE:
        return "raise the exposure";
    case VORNELFOCUS_NEXT_LOWER_EXPOSURE:
        return "lower the exposure";
    case VORNELFOCUS_NEXT_MOVE_REGION:
        return "measure another region (--roi), one with detail between columns in its first " +
               num(VORNELFOCUS_MEASURED_ROWS) + " rows";
    default:
        // A next step with no advice for a single capture gives an empty string; callers pass it
        // on as it is.
        return std::string();
    }
}

std::string capture_cause_phrase(const vornelfocus_capture_report &c)
{
    // These phrases are shorter than the warnings for the same flags because they sit inside the
    // headline. The cause is one flag, or 0 for none; a flag without a short phrase borrows its
    // whole warning.
    switch (c.cause) {
    case VORNELFOCUS_WARN_CLIPPED:
        return "the capture is clipped (" + fixed(c.clipped_permille / 10.0, 1) +
               " % of the green samples at 65535)";
    case VORNELFOCUS_WARN_DARK:
        return "the capture is too dark (mean green " + num(c.mean_green) + " of 65535)";
    case VORNELFOCUS_WARN_NO_DETAIL:
        return "the capture holds no detail beyond its own noise (value " + num(c.value) +
               ", noise alone " + num(c.noise_value) + ")";
    case 0:
        return "no cause given";
    default:
        return capture_warning_message(c.cause, c);
    }
}

std::string capture_headline(const vornelfocus_capture_report &c)
{
    const std::string value = num(c.value);
    // Clear returns first, so cause and next step are worded only for the other verdicts. Below, a
    // negative value marks that there is none, and it is tested before the failed verdict: the
    // other way round the headline would print the negative number as a value.
    if (c.verdict == VORNELFOCUS_VERDICT_CLEAR) {
        return "clear: value " + value;
    }
    const std::string lead = std::string(verdict_name(c.verdict)) + ": " + capture_cause_phrase(c) +
                             then(capture_next_step_message(c.next_step));
    if (c.value < 0) {
        return lead + "; there is no value";
    }
    if (c.verdict == VORNELFOCUS_VERDICT_FAILED) {
        return lead + "; value " + value + " means nothing";
    }
    return lead + "; value " + value;
}

std::vector<worded_warning> capture_warnings(const vornelfocus_capture_report &capture)
{
    std::vector<worded_warning> out;
    for (const unsigned int bit : warning_bits(capture.warnings)) {
        out.push_back({warning_code(bit), capture_warning_message(bit, capture)});
    }
    return out;
}

std::vector<worded_warning> measurement_warnings(const capture_measurement &m)
{
    std::vector<worded_warning> out;
    // These come first and do not depend on ok, so a file that could not be measured can still
    // tell what is odd about it.
    if (!m.decoded) {
        out = tiff_warnings(m.tiff, true);
    }
    // A stack in one file (a microscope's, a camera's burst): its other
    // images were never looked at, which nothing else would say.
    if (m.ok && m.images > 1) {
        out.push_back({"pages", "the file holds " + std::to_string(m.images) +
                                    " images (pages); only the first is measured: save each "
                                    "image as a file of its own to measure or sweep them"});
    }
    if (m.ok) {
        const std::vector<worded_warning> own = capture_warnings(m.report);
        out.insert(out.end(), own.begin(), own.end());
    }
    return out;
}

bool capture_failed(const capture_measurement &m)
{
    // A file can be read well and still fail: a failed verdict counts like a file without a
    // measurement, since its value must not be used. A doubtful one does not count.
    return !m.ok || m.report.verdict == VORNELFOCUS_VERDICT_FAILED;
}

void print_capture(const std::string &command, const capture_measurement &m, bool with_verdict)
{
    // A file gets at most one error line: why it was not measured or, if with_verdict is set, the
    // headline of its failed verdict. The warnings follow in either case.
    if (!m.ok) {
        print_error(command, m.file + ": " + m.error);
    } else if (with_verdict && m.report.verdict == VORNELFOCUS_VERDICT_FAILED) {
        print_error(command, m.file + ": " + capture_headline(m.report));
    }
    for (const worded_warning &w : measurement_warnings(m)) {
        print_warning(command, m.file, w.message);
    }
}

json region_json(const region &roi)
{
    // null stands for no region set, so that the numbers of an unset one are not taken for a real
    // region.
    if (!roi.set) {
        return nullptr;
    }
    return {{"x", roi.x}, {"y", roi.y}, {"width", roi.w}, {"height", roi.h}};
}

void add_capture_option_fields(const capture_options &options, json *document)
{
    json &out = *document;
    out["span"] = options.span;
    out["decode"] = options.decode;
    out["region"] = region_json(options.roi);
}

json capture_json(const capture_measurement &m)
{
    const vornelfocus_capture_report &r = m.report;
    json out;
    out["file"] = m.file;
    // A file that was not measured keeps the same keys, with null for what rests on the report, so
    // a reader of the JSON finds one shape for each file.
    out["value"] = m.ok ? json(m.value) : json(nullptr);
    out["error"] = string_or_null(m.error);
    out["error_kind"] = string_or_null(m.kind);
    out["error_cause"] = string_or_null(m.cause);
    out["verdict"] = m.ok ? json(verdict_name(r.verdict)) : json(nullptr);
    out["cause"] = m.ok ? cause_json(r.cause, capture_cause_phrase(r)) : json(nullptr);
    // The two zeros fill the place of a range of settings, which the next step of a single capture
    // does not have.
    out["next_step"] =
        m.ok ? next_step_json(r.next_step, capture_next_step_message(r.next_step), 0, 0)
             : json(nullptr);
    if (m.ok) {
        out["figures"] = {{"width", r.width},
                          {"height", r.height},
                          {"rows_measured", r.rows_measured},
                          {"first_column", r.first_column},
                          {"last_column", r.last_column},
                          {"mean_green", r.mean_green},
                          {"clipped_permille", r.clipped_permille},
                          {"noise_value", r.noise_value}};
    } else {
        out["figures"] = nullptr;
    }
    // Tied to the width and not to ok: if the size is known, it is given even when the measurement
    // failed.
    out["image"] = m.image_width > 0 ? json({{"width", m.image_width}, {"height", m.image_height}})
                                     : json(nullptr);
    out["region"] = region_json(m.roi);
    out["warnings"] = warnings_json(measurement_warnings(m));
    return out;
}

void write_capture_table(const std::vector<capture_measurement> &results)
{
    if (results.size() == 1) {
        // The value alone on its line, for scripts; the verdict under it.
        const capture_measurement &r = results[0];
        if (r.ok) {
            write_out(std::to_string(r.value) + "\n" + capture_headline(r.report) + "\n");
        } else {
            write_out("failed: " + escaped(r.error) + "\n");
        }
        return;
    }
    // Reached with several results, or with none, when nothing is written.
    for (const capture_measurement &r : results) {
        char value[48];
        // The value is right-aligned in 10 columns and the verdict padded to 8, the length of
        // "doubtful", so the file names line up: 18000 gets five spaces before it. The strings
        // behind c_str() are temporaries that live until the whole call ends; storing such a
        // pointer in a variable first would leave it dangling.
        std::snprintf(value, sizeof value, "%10s  %-8s",
                      r.ok ? std::to_string(r.value).c_str() : std::string("-").c_str(),
                      r.ok ? verdict_name(r.report.verdict) : "failed");
        write_out(std::string(value) + "  " + escaped(r.file) + "\n");
    }
}

void write_capture_csv(const std::vector<capture_measurement> &results)
{
    write_csv_row({"file", "value", "error", "warnings", "verdict"});
    for (const capture_measurement &r : results) {
        // A file that was not measured has empty value and verdict cells and its reason under
        // error. The warnings cell holds the codes, not the messages.
        write_csv_row({r.file, r.ok ? std::to_string(r.value) : "", r.error,
                       codes_of(measurement_warnings(r)),
                       r.ok ? verdict_name(r.report.verdict) : ""});
    }
}

void write_capture_document(const std::vector<capture_measurement> &results,
                            const capture_options &options, int status)
{
    json out;
    out["command"] = "value";
    add_capture_option_fields(options, &out);
    // Set before the loop so that no results give an empty array instead of a missing key.
    out["files"] = json::array();
    std::size_t failed = 0;
    std::string first_error;
    for (const capture_measurement &r : results) {
        out["files"].push_back(capture_json(r));
        if (capture_failed(r)) {
            ++failed;
            // Keeps the first error and leaves it alone from then on. It is shown only when there
            // is a single file; with 2 failed of 5 the document's error reads "2 of 5 files have
            // no value to use".
            first_error =
                first_error.empty() ? (r.ok ? capture_headline(r.report) : r.error) : first_error;
        }
    }
    out["status"] = status;
    out["error"] = failed == 0 ? json(nullptr)
                   : results.size() == 1
                       ? json(first_error)
                       : json(std::to_string(failed) + " of " + std::to_string(results.size()) +
                              " files have no value to use");
    write_json(out);
}

std::string capture_warnings_help()
{
    // The limits are built in from the same constants the warning messages use, so a changed limit
    // shows in both; the words around them have to be kept in step by hand.
    return "Warnings of a capture (on standard error as 'vornelfocus CMD: FILE:\n"
           "warning: ...', in the JSON as {code, message}), over the rows the value\n"
           "measures (the first " +
           std::to_string(VORNELFOCUS_MEASURED_ROWS) +
           "):\n"
           "  clipped    more than " +
           percent_of_permille(VORNELFOCUS_LIMIT_CLIPPED_PERMILLE) +
           " % of the green samples at 65535\n"
           "  dark       mean green sample below " +
           std::to_string(VORNELFOCUS_LIMIT_DARK_MEAN) +
           " of 65535\n"
           "  no_detail  the value is at most " +
           std::to_string(VORNELFOCUS_LIMIT_NOISE_PERCENT) +
           " % of what the capture's own noise\n"
           "             gives alone (noise_value): no detail between neighbouring\n"
           "             columns (the value compares neighbouring columns only)\n"
           "  few_rows   fewer than the " +
           std::to_string(VORNELFOCUS_MEASURED_ROWS) +
           " rows the value measures\n"
           "  samples    not 3 samples a pixel, read by the library's reader\n"
           "  bits       not 16 bits a sample, read by the library's reader\n"
           "  pages      a TIFF file of several images: only the first is measured\n"
           "The library judges each capture: failed (no_detail, or no value: do not\n"
           "use it), doubtful (dark or clipped: the next step first), or clear.\n";
}

} // namespace vftool
