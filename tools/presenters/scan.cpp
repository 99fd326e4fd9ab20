/*
 * Turns the record of a finished scan into words, JSON fields and a picture, and writes the answer
 * as text or as a document. The phrase functions build on one another: the headline joins the
 * verdict's name, the cause phrase and the next step, and the cause phrase falls back on the
 * warning message. Text, JSON and picture take the same headline, so they cannot disagree.
 * Warnings are split: file_warnings tells what concerns one file, own_warnings what concerns the
 * scan. Nothing is kept between calls; draw_scan has to run before the two writers, which name the
 * picture from its outcome.
 */
#include "presenters/scan.h"

#include "output/messages.h"
#include "output/standard_output.h"
#include "pictures/scan_picture.h"
#include "presenters/capture.h"
#include "presenters/tiff.h"
#include "presenters/verdicts.h"

namespace vftool {

std::string scan_warning_message(unsigned int bit, const vornelfocus_scan_report &s)
{
    switch (bit) {
    case VORNELFOCUS_WARN_NO_SHARP_BAND: {
        // The band number indexes s.bands, so it is checked against both ends of the array first;
        // a number outside it is worded with sharpness 0.0 instead of being looked up.
        const bool scored = s.chosen_band >= 0 && s.chosen_band < VORNELFOCUS_BAND_COUNT;
        const double sharpness = scored ? s.bands[s.chosen_band].sharpness : 0.0;
        return "the chosen band is not sharper than the mean of the bands (sharpness " +
               fixed(sharpness, 1) + ", mean " + fixed(s.sharpness_threshold, 1) +
               "): no band stands out, and the line is the window's choice, not a sharp line";
    }
    case VORNELFOCUS_WARN_TOO_FEW_ROWS:
        return "the scan holds " + counted(s.rows, "row") + ", fewer than the " +
               num(VORNELFOCUS_SCAN_FEWEST_ROWS) + " it needs (result " +
               num(VORNELFOCUS_TOO_SMALL) + ")";
    case VORNELFOCUS_WARN_LINES_DROPPED:
        return num(s.lines_dropped) + " lines offered after the scan held " +
               num(VORNELFOCUS_SCAN_MAX_ROWS) + " rows were dropped";
    case VORNELFOCUS_WARN_TIFF_REFUSED:
        // The verb is chosen with the plural: 1 gives "1 TIFF file was refused", 3 gives "3 TIFF
        // files were refused".
        return num(s.tiff_refused) + " TIFF file" + (s.tiff_refused == 1 ? " was" : "s were") +
               " refused by the reader and left out of the scan";
    default:
        return std::string("warning ") + warning_code(bit);
    }
}

std::string scan_next_step_message(const vornelfocus_scan_report &s)
{
    // Too few rows is a cause that only a scan has, so its advice is worded here and goes by the
    // cause, whatever next_step holds. Other steps share the words used for a single capture.
    if (s.cause == VORNELFOCUS_WARN_TOO_FEW_ROWS) {
        return "feed at least " + num(VORNELFOCUS_SCAN_FEWEST_ROWS) + " rows";
    }
    return capture_next_step_message(s.next_step);
}

std::string scan_cause_phrase(const vornelfocus_scan_report &s)
{
    // Shorter than the warning messages, because the headline adds the next step and the line
    // after it. A cause without a short form here gets its full warning message, so a new warning
    // bit still yields some text.
    switch (s.cause) {
    case VORNELFOCUS_WARN_NO_SHARP_BAND: {
        const bool scored = s.chosen_band >= 0 && s.chosen_band < VORNELFOCUS_BAND_COUNT;
        return "no band stands out (band " + num(s.chosen_band) + "'s sharpness " +
               fixed(scored ? s.bands[s.chosen_band].sharpness : 0.0, 1) +
               " is not above the mean " + fixed(s.sharpness_threshold, 1) + ")";
    }
    case VORNELFOCUS_WARN_TOO_FEW_ROWS:
        return "the scan holds " + counted(s.rows, "row") + ", fewer than the " +
               num(VORNELFOCUS_SCAN_FEWEST_ROWS) + " it needs";
    case 0:
        return "no cause given";
    default:
        return scan_warning_message(s.cause, s);
    }
}

std::string scan_headline(const vornelfocus_scan_report &s)
{
    // The order of the tests below matters. A clear scan needs neither cause nor advice; for the
    // others, the ending says how far the line can be relied on.
    const std::string line = num(s.line);
    if (s.verdict == VORNELFOCUS_VERDICT_CLEAR) {
        return "clear: focus line " + line;
    }
    const std::string lead = std::string(verdict_name(s.verdict)) + ": " + scan_cause_phrase(s) +
                             then(scan_next_step_message(s));
    // Tested before the failed verdict: here s.line holds the result code VORNELFOCUS_TOO_SMALL
    // and not a line, so the code must not be printed as if it were one.
    if (s.line == VORNELFOCUS_TOO_SMALL) {
        return lead + "; there is no focus line";
    }
    if (s.verdict == VORNELFOCUS_VERDICT_FAILED) {
        return lead + "; line " + line + " means nothing";
    }
    if (s.cause == VORNELFOCUS_WARN_NO_SHARP_BAND) {
        return lead + "; line " + line + " is the window's choice";
    }
    return lead + "; focus line " + line;
}

std::vector<worded_warning> scan_warnings(const vornelfocus_scan_report &scan)
{
    std::vector<worded_warning> out;
    for (const unsigned int bit : warning_bits(scan.warnings)) {
        out.push_back({warning_code(bit), scan_warning_message(bit, scan)});
    }
    return out;
}

std::vector<worded_warning> file_warnings(const scan_file &file)
{
    std::vector<worded_warning> out;
    // A refused file has no warnings, since its refusal is told separately by file_refusal and by
    // the message and reason fields of the JSON.
    if (file.refused) {
        return out;
    }
    if (file.is_tiff) {
        out = tiff_warnings(file.tiff, false);
    }
    const std::string full = std::to_string(VORNELFOCUS_SCAN_MAX_ROWS);
    // Not read at all outranks partly read, so a file gets one of the two notes at most. For a
    // file that took the scan from 100 to 150 rows and offered 80, the second note says "only 50
    // of its 80 rows read". The note goes in after the TIFF warnings, and add_scan_fields relies
    // on it being the last entry.
    if (file.not_read) {
        out.push_back({"not_read", "not read: the scan already holds " + full + " rows"});
    } else if (file.partly_read) {
        out.push_back({"partly_read", "only " + std::to_string(file.rows_after - file.rows_before) +
                                          " of its " + std::to_string(file.rows_offered) +
                                          " rows read: the scan then held " + full + " rows"});
    }
    return out;
}

std::string file_refusal(const scan_file &file)
{
    if (!file.refused) {
        return std::string();
    }
    return refusal_line(file.refusal, file.cause);
}

std::vector<worded_warning> own_warnings(const scan_run &run)
{
    // The bits are cleared in a copy, so the run's own record keeps them for the verdict, the
    // cause and the headline.
    vornelfocus_scan_report shown = run.report;
    // Said of each file; and too few rows is the scan's failure, not a
    // warning beside it.
    shown.warnings &= ~(VORNELFOCUS_WARN_LINES_DROPPED | VORNELFOCUS_WARN_TIFF_REFUSED |
                        VORNELFOCUS_WARN_TOO_FEW_ROWS);
    return scan_warnings(shown);
}

bool scan_failed(const scan_run &run)
{
    return run.report.verdict == VORNELFOCUS_VERDICT_FAILED;
}

void add_scan_fields(const scan_run &run, json *document)
{
    // Adds to the object the caller hands in and leaves its other keys alone, which lets
    // write_scan_document put its own fields before and after these.
    const vornelfocus_scan_report &r = run.report;
    json &out = *document;
    out["result"] = run.result;
    out["rows"] = r.rows;
    out["verdict"] = verdict_name(r.verdict);
    out["cause"] = cause_json(r.cause, scan_cause_phrase(r));
    out["next_step"] = next_step_json(r.next_step, scan_next_step_message(r), 0, 0);
    out["headline"] = scan_headline(r);
    out["warnings"] = warnings_json(own_warnings(run));
    out["files"] = json::array();
    for (const scan_file &f : run.files) {
        // The row counts are running totals of the scan, so the difference is what this file
        // added: 0 when it was refused or came after the scan was full.
        const int stored = f.rows_after - f.rows_before;
        std::string reason; // why the file gave no rows, when it gave none
        if (f.refused) {
            reason = "refused by the reader: " + f.refusal;
        } else if (f.not_read) {
            // Safe to take the last entry: not_read makes file_warnings push its note at the end,
            // so the list is not empty and back() is that note.
            reason = file_warnings(f).back().message;
        }
        out["files"].push_back({{"name", f.name},
                                {"kind", f.is_tiff ? "tiff" : "raw"},
                                {"accepted", !f.refused},
                                {"message", string_or_null(f.refusal)},
                                {"error_cause", string_or_null(f.cause)},
                                {"read", stored > 0},
                                {"reason", string_or_null(reason)},
                                {"rows_offered", f.rows_offered},
                                {"rows_stored", stored},
                                {"warnings", warnings_json(file_warnings(f))}});
    }
    // Without enough rows there are no bands to tell of: the fields below are then null and
    // "bands" stays an empty array, so a reader of the JSON finds the same keys either way.
    const bool scored = r.band_count > 0 && run.result != VORNELFOCUS_TOO_SMALL;
    out["focus_line"] = scored ? json(r.line) : json(nullptr);
    out["chosen_band"] = scored ? json(r.chosen_band) : json(nullptr);
    out["sharpest_band"] = scored ? json(r.sharpest_band) : json(nullptr);
    out["sharpness_threshold"] = scored ? json(r.sharpness_threshold) : json(nullptr);
    out["mean_sharpness"] = scored ? json(r.mean_sharpness) : json(nullptr);
    out["bands"] = json::array();
    // Stops at the smaller of the record's own count and the size of its array, so a larger
    // band_count cannot read past r.bands.
    for (int k = 0; scored && k < r.band_count && k < VORNELFOCUS_BAND_COUNT; ++k) {
        const vornelfocus_band &b = r.bands[k];
        out["bands"].push_back({{"band", k},
                                {"start_line", b.start_line},
                                {"brightness", b.brightness},
                                {"sharpness", b.sharpness},
                                {"measured_weight", b.measured_weight},
                                {"final_weight", b.final_weight}});
    }
}

picture_outcome draw_scan(const std::string &path, const std::string &title, const scan_run &run,
                          int true_line)
{
    picture_outcome outcome;
    // No path means no picture was asked for: the outcome goes back with nothing written and no
    // error, which the writers show as no picture at all.
    if (path.empty()) {
        return outcome;
    }
    scan_picture_input input;
    input.title = title;
    input.headline = scan_headline(run.report);
    input.report = run.report;
    // Only borrowed from run.image, not copied, so the run must stay alive and unchanged until the
    // picture is written. An empty image is passed as a null pointer with size 0.
    input.image = run.image.empty() ? nullptr : run.image.data();
    input.image_size = run.image.size();
    for (const scan_file &f : run.files) {
        scan_picture_file p;
        p.name = f.name;
        p.rows_before = f.rows_before;
        p.rows_after = f.rows_after;
        p.refusal = f.refused ? f.refusal + (f.cause.empty() ? "" : " (" + f.cause + ")") : "";
        for (const worded_warning &w : file_warnings(f)) {
            p.warnings.push_back(w.message);
        }
        input.files.push_back(p);
    }
    for (const worded_warning &w : own_warnings(run)) {
        input.warnings.push_back(w.message);
    }
    input.true_line = true_line;
    // The writer puts its error straight into the outcome; the name is filled in only on success,
    // so a non-empty "written" means the picture was made.
    if (write_scan_picture(path, input, &outcome.error)) {
        outcome.written = path;
    }
    return outcome;
}

void write_scan_text(const scan_run &run, const picture_outcome &picture)
{
    // The line alone on the first line, for scripts; the verdict under it.
    if (run.result != VORNELFOCUS_TOO_SMALL) {
        // Left out when the scan was too small, so a script never reads the result code as a line
        // number; the first line is then the headline.
        write_out(std::to_string(run.result) + "\n");
    }
    write_out(scan_headline(run.report) + "\n");
    if (!picture.written.empty()) {
        write_out("picture: " + escaped(picture.written) + "\n");
    }
}

void write_scan_document(const scan_run &run, const picture_outcome &picture, int status,
                         const std::string &error)
{
    json out;
    out["command"] = "scan";
    out["picture"] = string_or_null(picture.written);
    // The scan's fields are merged in between the command's own keys; status and error are the
    // caller's and are not worked out from the verdict here.
    add_scan_fields(run, &out);
    out["status"] = status;
    out["error"] = string_or_null(error);
    write_json(out);
}

} // namespace vftool
