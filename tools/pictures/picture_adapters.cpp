// The records the commands fill today, turned into the pictures' inputs.
#include "reports.h"

#include "peak_chords.h"

#include <cmath>

namespace vftool {

namespace {

// Keeps the text of each warning, in order and with duplicates; an empty list gives an empty list.
std::vector<std::string> messages_of(const std::vector<warning> &warnings)
{
    std::vector<std::string> messages;
    for (const warning &w : warnings) {
        messages.push_back(w.message);
    }
    return messages;
}

// Fills a report from the scan's own record. The value-initialised struct leaves band_count at 0,
// so the early return for a short scan hands on no bands and both band indices at -1, which the
// scan picture reads as not scored.
vornelfocus_scan_report report_of(const scan_outcome &scan)
{
    vornelfocus_scan_report r{};
    r.size = sizeof r;
    r.line = scan.tool_result;
    r.rows = scan.rows;
    r.width = VORNELFOCUS_SCAN_WIDTH;
    r.chosen_band = -1;
    r.sharpest_band = -1;
    r.verdict = VORNELFOCUS_VERDICT_FAILED;
    if (scan.tool_result == VORNELFOCUS_TOO_SMALL) {
        r.warnings = VORNELFOCUS_WARN_TOO_FEW_ROWS;
        return r;
    }
    const vornelfocus::band_scores &s = scan.scores;
    r.band_count = VORNELFOCUS_BAND_COUNT;
    r.chosen_band = s.chosen_band;
    r.sharpness_threshold = s.sharpness_threshold;
    r.sharpest_band = 0;
    for (int k = 0; k < VORNELFOCUS_BAND_COUNT; ++k) {
        r.bands[k] = {s.start_line[k],  0, s.brightness[k], s.sharpness[k], s.measured_weight[k],
                      s.final_weight[k]};
        // The strict comparison keeps the first of equal bands: sharpness 5, 9, 9 gives band 1.
        // Starting from band 0 keeps the index valid even when no band has detail.
        if (s.sharpness[k] > s.sharpness[r.sharpest_band]) {
            r.sharpest_band = k;
        }
    }
    // A chosen band exactly at the threshold is not sharper, so 12.0 against 12.0 is doubtful, and
    // so is a threshold of 0.
    const bool sharper =
        s.sharpness_threshold > 0.0 && s.sharpness[s.chosen_band] > s.sharpness_threshold;
    r.verdict = sharper ? VORNELFOCUS_VERDICT_CLEAR : VORNELFOCUS_VERDICT_DOUBTFUL;
    r.cause = sharper ? 0u : VORNELFOCUS_WARN_NO_SHARP_BAND;
    return r;
}

peak_picture_capture capture_of(const sweep_capture &c)
{
    peak_picture_capture p;
    p.setting = c.setting;
    p.value = c.value;
    p.name = c.name;
    p.notes = messages_of(c.warnings);
    return p;
}

} // namespace

// Builds the input and passes it to the overload that takes a scan_picture_input, which does the
// drawing.
bool write_scan_picture(const std::string &path, const scan_outcome &scan,
                        const scan_picture &picture, std::string *error)
{
    scan_picture_input input;
    input.title = picture.title;
    input.report = report_of(scan);
    input.image = scan.scan_image;
    for (std::size_t i = 0; i < scan.pieces.size(); ++i) {
        scan_picture_file f;
        f.name = i < picture.inputs.size() ? picture.inputs[i] : "piece";
        f.rows_before = scan.pieces[i].rows_before;
        f.rows_after = scan.pieces[i].rows_after;
        // An entry in input_refusals wins even when it is empty, since empty there means accepted.
        // The scan's own refusal counts only for pieces past the end of that list.
        const std::string refusal =
            i < picture.input_refusals.size() ? picture.input_refusals[i] : scan.pieces[i].refusal;
        if (!refusal.empty()) {
            f.refusal = "refused by the reader: " + refusal;
        }
        if (i < picture.input_warnings.size()) {
            f.notes = messages_of(picture.input_warnings[i]);
        }
        input.files.push_back(f);
    }
    input.notes = messages_of(picture.warnings);
    input.true_line = picture.true_line;
    return write_scan_picture(path, input, error);
}

bool write_peak_picture(const std::string &path, const peak_picture &picture, std::string *error)
{
    peak_picture_input input;
    input.title = picture.title;
    int setting[peak_samples], value[peak_samples];
    // A warning about the sweep or about one of the five samples rules out a clear verdict. Those
    // of the other captures are shown but do not count.
    bool warned = !picture.warnings.empty();
    // The five samples go in before the others, so that used[i] = i is also their index in
    // input.captures.
    for (int i = 0; i < peak_samples; ++i) {
        input.captures.push_back(capture_of(picture.samples[i]));
        setting[i] = picture.samples[i].setting;
        value[i] = picture.samples[i].value;
        input.report.used[i] = i;
        warned = warned || !picture.samples[i].warnings.empty();
    }
    for (const sweep_capture &c : picture.others) {
        input.captures.push_back(capture_of(c));
    }
    const peak_chords g = find_peak_chords(setting, value);
    // This must come before g.peak is used as an index below. The error is written through the
    // pointer, so it must not be null.
    if (g.peak < 0) {
        *error = "no picture of a sweep without a usable value";
        return false;
    }
    vornelfocus_sweep_report &r = input.report;
    r.size = sizeof r;
    r.best_setting = cal_f_peak(setting[0], value[0], setting[1], value[1], setting[2], value[2],
                                setting[3], value[3], setting[4], value[4]);
    r.has_peak = 1;
    r.count = static_cast<int>(input.captures.size());
    r.used_count = peak_samples;
    r.peak_index = g.given[g.peak];
    r.verdict =
        g.interpolated && !warned ? VORNELFOCUS_VERDICT_CLEAR : VORNELFOCUS_VERDICT_DOUBTFUL;
    if (!g.interpolated) {
        r.warnings = VORNELFOCUS_WARN_AT_END;
        r.cause = VORNELFOCUS_WARN_AT_END;
    }
    // Rounded to the nearest thousandth: 0.8736 becomes 874. Without a confidence the field keeps
    // its initial value.
    if (picture.confidence) {
        r.confidence_permille = static_cast<int>(std::lround(*picture.confidence * 1000.0));
    }
    input.notes = messages_of(picture.warnings);
    input.true_setting = picture.true_setting;
    return write_peak_picture(path, input, error);
}

} // namespace vftool
