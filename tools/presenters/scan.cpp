#include "presenters/scan.h"

#include "presenters/capture.h"
#include "pictures/scan_picture.h"

namespace vftool {

std::vector<worded_warning> file_warnings(const scan_file &file)
{
    std::vector<worded_warning> out;
    if (file.refused) {
        return out;
    }
    if (file.is_tiff) {
        out = tiff_warnings(file.tiff, false);
    }
    const std::string full = std::to_string(VORNELFOCUS_SCAN_MAX_ROWS);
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
    return "refused by the reader: " + file.refusal +
           (file.cause.empty() ? "" : " (" + file.cause + ")");
}

std::vector<worded_warning> own_warnings(const scan_run &run)
{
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
        const int stored = f.rows_after - f.rows_before;
        std::string reason; // why the file gave no rows, when it gave none
        if (f.refused) {
            reason = "refused by the reader: " + f.refusal;
        } else if (f.not_read) {
            reason = file_warnings(f).back().message;
        }
        out["files"].push_back({{"name", f.name},
                                {"kind", f.is_tiff ? "tiff" : "raw"},
                                {"accepted", !f.refused},
                                {"message", string_or_null(f.refusal)},
                                {"cause", string_or_null(f.cause)},
                                {"read", stored > 0},
                                {"reason", string_or_null(reason)},
                                {"rows_offered", f.rows_offered},
                                {"rows_stored", stored},
                                {"warnings", warnings_json(file_warnings(f))}});
    }
    const bool scored = r.band_count > 0 && run.result != VORNELFOCUS_TOO_SMALL;
    out["focus_line"] = scored ? json(r.line) : json(nullptr);
    out["chosen_band"] = scored ? json(r.chosen_band) : json(nullptr);
    out["sharpest_band"] = scored ? json(r.sharpest_band) : json(nullptr);
    out["sharpness_threshold"] = scored ? json(r.sharpness_threshold) : json(nullptr);
    out["mean_sharpness"] = scored ? json(r.mean_sharpness) : json(nullptr);
    out["bands"] = json::array();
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
    if (path.empty()) {
        return outcome;
    }
    scan_picture_input input;
    input.title = title;
    input.headline = scan_headline(run.report);
    input.report = run.report;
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
    if (write_scan_picture(path, input, &outcome.error)) {
        outcome.written = path;
    }
    return outcome;
}

} // namespace vftool
