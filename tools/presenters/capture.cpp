#include "presenters/capture.h"

#include "output/messages.h"

namespace vftool {

void add_capture_options(command_parser &parser, capture_options *options,
                         capture_option_values *values)
{
    parser.app.add_option("--span", values->span);
    parser.app.add_flag("--decode", options->decode);
    parser.app.add_option("--roi", values->roi);
}

std::optional<int> take_capture_options(const command_parser &parser,
                                        const capture_option_values &values,
                                        capture_options *options)
{
    if (!values.span.empty() && !parse_int(values.span, &options->span)) {
        return usage_error(parser.command,
                           "--span needs a whole number, not '" + values.span + "'");
    }
    if (parser.app.count("--roi") > 0 && !parse_region(values.roi, &options->roi)) {
        return usage_error(parser.command, "--roi needs X,Y,W,H: four whole numbers, X and Y 0 or "
                                           "more, W and H 1 or more, not '" +
                                               values.roi + "'");
    }
    return std::nullopt;
}

std::vector<worded_warning> measurement_warnings(const capture_measurement &m)
{
    std::vector<worded_warning> out;
    if (!m.decoded) {
        out = tiff_warnings(m.tiff, true);
    }
    if (m.ok) {
        const std::vector<worded_warning> own = capture_warnings(m.report);
        out.insert(out.end(), own.begin(), own.end());
    }
    return out;
}

bool capture_failed(const capture_measurement &m)
{
    return !m.ok || m.report.verdict == VORNELFOCUS_VERDICT_FAILED;
}

void print_capture(const std::string &command, const capture_measurement &m, bool alone)
{
    if (!m.ok) {
        print_error(command, m.file + ": " + m.error);
    } else if (alone && m.report.verdict == VORNELFOCUS_VERDICT_FAILED) {
        print_error(command, m.file + ": " + capture_headline(m.report));
    }
    for (const worded_warning &w : measurement_warnings(m)) {
        print_warning(command, m.file, w.message);
    }
}

json warnings_json(const std::vector<worded_warning> &warnings)
{
    json out = json::array();
    for (const worded_warning &w : warnings) {
        out.push_back({{"code", w.code}, {"message", w.message}});
    }
    return out;
}

json cause_json(unsigned int bit, const std::string &message)
{
    if (bit == 0) {
        return nullptr;
    }
    return {{"code", warning_code(bit)}, {"message", message}};
}

json next_step_json(int next_step, const std::string &message, int from, int to)
{
    const bool ranged = next_step == VORNELFOCUS_NEXT_EXTEND_LOWER ||
                        next_step == VORNELFOCUS_NEXT_EXTEND_HIGHER ||
                        next_step == VORNELFOCUS_NEXT_WIDEN || next_step == VORNELFOCUS_NEXT_REFINE;
    json out;
    out["code"] = next_step_code(next_step);
    out["message"] = string_or_null(message);
    out["from"] = ranged ? json(from) : json(nullptr);
    out["to"] = ranged ? json(to) : json(nullptr);
    return out;
}

json region_json(const region &roi)
{
    if (!roi.set) {
        return nullptr;
    }
    return {{"x", roi.x}, {"y", roi.y}, {"width", roi.w}, {"height", roi.h}};
}

json capture_json(const capture_measurement &m)
{
    const vornelfocus_capture_report &r = m.report;
    json out;
    out["file"] = m.file;
    out["value"] = m.ok ? json(m.value) : json(nullptr);
    out["error"] = string_or_null(m.error);
    out["error_kind"] = string_or_null(m.kind);
    out["cause"] = string_or_null(m.cause);
    out["verdict"] = m.ok ? json(verdict_name(r.verdict)) : json(nullptr);
    out["verdict_cause"] =
        m.ok ? cause_json(r.cause, capture_warning_message(r.cause, r)) : json(nullptr);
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
    out["image"] = m.image_width > 0 ? json({{"width", m.image_width}, {"height", m.image_height}})
                                     : json(nullptr);
    out["region"] = region_json(m.roi);
    out["warnings"] = warnings_json(measurement_warnings(m));
    return out;
}

static_assert(VORNELFOCUS_MEASURED_ROWS == 100 && VORNELFOCUS_NARROWEST_IMAGE == 256,
              "the help text quotes the rows cal_fpal measures and the narrowest image");

const char *const capture_options_help =
    "  --span N       the span level handed to cal_fpal: 70 or less (the\n"
    "                 default, 0) measures the middle four fifths of the width,\n"
    "                 above 70 the middle third\n"
    "  --decode       read the file with the tool's decoders (TIFF through\n"
    "                 libtiff: compressed, big-endian, tiled, planar; PNG\n"
    "                 through libpng; 8-bit samples scaled to 16 bits);\n"
    "                 without it the file must be in the form the library's\n"
    "                 own reader accepts (little-endian, uncompressed, three\n"
    "                 16-bit samples a pixel, rows one after another from the\n"
    "                 first strip)\n"
    "  --roi X,Y,W,H  measure the W x H pixels from column X, row Y: the region\n"
    "                 is what cal_fpal sees, and only its first 100 rows count,\n"
    "                 so a subject below the first 100 rows of the image can be\n"
    "                 measured (W at least 256); the JSON gives the image's size\n"
    "                 and the region apart\n";

std::string capture_warnings_help()
{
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
           "  samples    not 3 samples a pixel, read without --decode\n"
           "  bits       not 16 bits a sample, read without --decode\n"
           "The library judges each capture: failed (no_detail, or no value: do not\n"
           "use it), doubtful (dark or clipped: the next step first), or clear.\n";
}

} // namespace vftool
