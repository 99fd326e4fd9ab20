/*
 * Turns the figures of a capture, a sweep or a scan into warnings whose messages carry the
 * measured number and usually the limit it crossed. For a capture, measure_capture fills the
 * figures from the image, and capture_warnings then compares them, the declared file form and the
 * focus value with the header's limits. For a sweep, judge_sweep and choose_five take settings and
 * values as parallel vectors and sort indexes, so results can be traced back to the caller's
 * arguments. The functions keep no state between calls. The help texts are built from the same
 * constants as the checks, so changing a limit changes both.
 */
#include "verdicts.h"

#include "scan_rows.h"
#include "vornelfocus.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace vftool {

namespace {

// A figure with a fixed number of decimals, for messages.
std::string fixed(double value, int decimals)
{
    // snprintf never writes past the buffer and always ends the text with a null; a longer number
    // would be cut. The * in the format takes decimals as its argument, so fixed(3.0, 0) gives
    // "3".
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The columns cal_fpal compares: from one before its margin to the last one
// before the far margin.
void span_columns(int width, int span_level, int *first, int *last)
{
    // The level picks the margin: a tenth of the width up to 70, a third above it. For a width of
    // 300 that gives columns 29 to 269, or 99 to 199. The two max calls keep first from going
    // negative when the margin rounds down to 0, and last from falling below first.
    const int margin = span_level <= 70 ? width / 10 : width / 3;
    *first = std::max(0, margin - 1);
    *last = std::max(*first, width - margin - 1);
}

bool usable(int value)
{
    // The marker itself is rejected and everything above it accepted, so zero and small negative
    // values still count as samples.
    return value > VORNELFOCUS_NO_PEAK;
}

} // namespace

capture_figures measure_capture(const image48 &image, int span_level)
{
    capture_figures f;
    f.width = image.width;
    f.height = image.height;
    // A negative height counts as 0 rows, and rows past the limit do not enter the figures.
    f.rows_measured = std::min(std::max(image.height, 0), measured_rows);
    // With no rows or no columns, count would stay 0 and the divisions below would have no
    // meaning. The share and mean keep their default of 0, and rows_measured tells the caller
    // whether they were really measured.
    if (f.rows_measured == 0 || image.width < 1) {
        return f;
    }
    int first = 0, last = 0;
    span_columns(image.width, span_level, &first, &last);
    // The loop reads last itself, so it may not lie beyond the image's final column.
    last = std::min(last, image.width - 1);
    // 64 bits, because 100 rows of 1000 columns at 65535 already sum to about 6.5 billion, more
    // than 32 bits hold.
    std::uint64_t sum = 0, clipped = 0, count = 0;
    for (int y = 0; y < f.rows_measured; ++y) {
        for (int x = first; x <= last; ++x) {
            const std::uint16_t green = image.green(x, y);
            sum += green;
            // Only the top value counts as clipped; 65534 does not.
            clipped += green == 65535 ? 1 : 0;
            ++count;
        }
    }
    // count is at least 1 here: there is a row, and first never exceeds last.
    f.mean_green = static_cast<double>(sum) / static_cast<double>(count);
    f.clipped_share = static_cast<double>(clipped) / static_cast<double>(count);
    return f;
}

std::vector<warning> file_form_warnings(int file_samples, int file_bits, bool can_decode)
{
    // Empty when the command has no --decode, so the message does not suggest an option the user
    // cannot give.
    const std::string remedy = can_decode ? ": use --decode" : "";
    std::vector<warning> out;
    // The two checks are independent, so a file with 4 samples of 8 bits gets both warnings,
    // samples first.
    if (file_samples != 3) {
        out.push_back({"samples", "the file holds " + std::to_string(file_samples) +
                                      " samples a pixel, but the reader takes 3, so the figure "
                                      "mixes samples of neighbouring pixels" +
                                      remedy});
    }
    if (file_bits != 16) {
        out.push_back({"bits", "the file holds " + std::to_string(file_bits) +
                                   "-bit samples, but the reader takes 16-bit ones" + remedy});
    }
    return out;
}

std::vector<warning> capture_warnings(const capture_figures &f, int focus_value)
{
    std::vector<warning> out;
    // This assigns out instead of appending, so it has to come before the other checks or it would
    // discard their warnings. A decoded image skips it, whatever form its file declares.
    if (!f.decoded) {
        out = file_form_warnings(f.file_samples, f.file_bits, true);
    }
    // The comparison is strict: a share of exactly 0.9 gives no warning. The row check keeps
    // unmeasured figures out.
    if (f.rows_measured > 0 && f.clipped_share > clipped_share_limit) {
        out.push_back({"clipped", fixed(100 * f.clipped_share, 1) +
                                      " % of the green samples in the measured rows are at "
                                      "65535 (more than " +
                                      fixed(100 * clipped_share_limit, 0) +
                                      " %): clipped areas spread as focus is lost, which can "
                                      "make the value rise with blur"});
    }
    // Without the row check, an image that was not measured would be called dark on its default
    // mean of 0.
    if (f.rows_measured > 0 && f.mean_green < dark_mean_limit) {
        out.push_back({"dark", "the mean green sample in the measured rows is " +
                                   fixed(f.mean_green, 0) + " of 65535 (below " +
                                   fixed(dark_mean_limit, 0) +
                                   "): too dark, noise swamps the focus value"});
    }
    // Values from 0 to 9 get this warning; negative ones are not taken as a lack of detail.
    if (focus_value >= 0 && focus_value < no_detail_limit) {
        out.push_back(
            {"no_detail", "no detail between neighbouring columns in the measured rows (value " +
                              std::to_string(focus_value) + ", below " +
                              std::to_string(no_detail_limit) +
                              "): the measure compares neighbouring columns of the first " +
                              std::to_string(measured_rows) +
                              " rows, so horizontal edges and rows below them do not count "
                              "(--roi measures another part)"});
    }
    // Tests the real height, so an image with no rows gets this warning although the clipped and
    // dark checks skip it.
    if (f.height < measured_rows) {
        out.push_back({"few_rows", "the image has " + std::to_string(f.height) +
                                       " rows, fewer than the " + std::to_string(measured_rows) +
                                       " the focus value measures"});
    }
    return out;
}

sweep_verdict judge_sweep(const std::vector<int> &positions, const std::vector<int> &values)
{
    // Confidence and ratio start at 0, and the early returns below hand them back that way.
    sweep_verdict verdict;
    // The usable samples in setting order (argument order among equals).
    std::vector<std::size_t> order;
    // Stops at the shorter of the two vectors, so a length mismatch cannot read past either end.
    for (std::size_t i = 0; i < values.size() && i < positions.size(); ++i) {
        if (usable(values[i])) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return positions[a] < positions[b]; });
    // The code below reads order[0], so a sweep without a usable sample leaves here, with no
    // warning.
    if (order.empty()) {
        return verdict;
    }
    // Starting from a real sample instead of 0 keeps the extremes right when all values are
    // negative.
    int highest = values[order[0]], lowest = values[order[0]];
    for (const std::size_t i : order) {
        highest = std::max(highest, values[i]);
        lowest = std::min(lowest, values[i]);
    }
    // Comes before the sample count, so two zeros are reported as all_zero, not few_samples.
    if (highest == 0 && lowest == 0) {
        verdict.warnings.push_back(
            {"all_zero", "every value is 0: the captures are saturated or hold no detail "
                         "between columns, and the setting means nothing"});
        return verdict;
    }
    if (order.size() < 3) {
        // cal_f_peak interpolates between the peak and both its neighbours;
        // with fewer samples its answer is not a peak at all.
        verdict.warnings.push_back(
            {"few_samples", "only " + std::to_string(order.size()) +
                                " of the samples have a usable value (above -9999): the setting "
                                "is not interpolated from a peak and means nothing"});
        return verdict;
    }
    // The ends of the usable samples in setting order, which need not be the first and last
    // arguments.
    const int first = values[order.front()], last = values[order.back()];
    // Guards the division. The clamp matters when both ends are negative: with ends of -100 and a
    // peak of 1000 the formula gives 1.1, which becomes 1.
    if (highest > 0) {
        verdict.confidence =
            std::clamp(1.0 - static_cast<double>(std::max(first, last)) / highest, 0.0, 1.0);
    }
    // A lowest value of 0 or less allows no meaningful ratio, so it stays 0 and neither flat nor
    // weak_peak is judged.
    if (lowest > 0) {
        verdict.ratio = static_cast<double>(highest) / lowest;
        // flat is tested first and excludes weak_peak: a ratio of 1.05 is below both limits but
        // gives only the stronger warning.
        if (verdict.ratio < flat_ratio) {
            verdict.warnings.push_back(
                {"flat", "no clear peak: the highest value is only " + fixed(verdict.ratio, 2) +
                             " times the lowest (below " + fixed(flat_ratio, 2) +
                             "), which noise alone gives"});
        } else if (verdict.ratio < weak_ratio) {
            verdict.warnings.push_back(
                {"weak_peak", "a weak peak: the highest value is " + fixed(verdict.ratio, 2) +
                                  " times the lowest (below " + fixed(weak_ratio, 2) + ")"});
        }
    }
    if (order.size() >= 2) {
        // Both ends are tested separately, so a sweep whose highest value stands at each of them
        // gets at_end twice, each with its own setting.
        if (first == highest) {
            const std::string p = std::to_string(positions[order.front()]);
            verdict.warnings.push_back(
                {"at_end", "the highest value is at the first setting (" + p +
                               "): the focus may lie beyond it; extend the sweep below " + p});
        }
        if (last == highest) {
            const std::string p = std::to_string(positions[order.back()]);
            verdict.warnings.push_back(
                {"at_end", "the highest value is at the last setting (" + p +
                               "): the focus may lie beyond it; extend the sweep above " + p});
        }
    }
    // Counts exact equality among the usable samples; the peak matches itself, so a tie needs at
    // least 2.
    const auto ties = std::count_if(order.begin(), order.end(),
                                    [&](std::size_t i) { return values[i] == highest; });
    if (ties >= 2) {
        verdict.warnings.push_back(
            {"tie", std::to_string(ties) + " captures share the highest value (" +
                        std::to_string(highest) + "): the peak is not clear"});
    }
    // Rises, then falls, once: no fall from the highest value so far,
    // followed by a rise from the lowest value since, each of more than
    // wiggle_share of the highest value.
    // (The peak command takes any integers: differences in 64 bits.)
    const double wiggle = wiggle_share * std::max(highest, 0);
    // top is the highest value before the fall. The 0 in bottom is never read: the pass that
    // detects a fall has already stored a value there.
    long long top = values[order[0]], bottom = 0;
    bool fallen = false, risen_again = false;
    // Ends at the first rise that counts, since later values cannot change the answer. With 500,
    // 3000, 2900, 2995, 400 the allowance is 90: 2900 lies 100 below top and marks the fall, then
    // 2995 lies 95 above bottom and marks the rise.
    for (std::size_t k = 1; k < order.size() && !risen_again; ++k) {
        const long long v = values[order[k]];
        if (!fallen) {
            top = std::max(top, v);
            fallen = static_cast<double>(top - v) > wiggle;
            // Overwritten on each pass until the fall, so the search for a rise starts from the
            // very value that fell.
            bottom = v;
        } else {
            // Following the lowest value since the fall lets several small steps add up to one
            // rise.
            bottom = std::min(bottom, v);
            risen_again = static_cast<double>(v - bottom) > wiggle;
        }
    }
    if (risen_again) {
        verdict.warnings.push_back(
            {"not_single_peak", "the values do not rise and fall once in setting order "
                                "(a fall and a rise again, each of more than " +
                                    fixed(100 * wiggle_share, 0) +
                                    " % of the highest value): more than one peak, or "
                                    "noise"});
    }
    return verdict;
}

std::vector<std::size_t> choose_five(const std::vector<int> &positions,
                                     const std::vector<int> &values)
{
    // Unlike judge_sweep, this keeps every index up to the shorter length, whether or not its
    // value is usable.
    std::vector<std::size_t> order(std::min(positions.size(), values.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return positions[a] < positions[b]; });
    // Besides returning small sweeps whole, this keeps the unsigned subtraction of sweep_fewest
    // below from wrapping around.
    if (order.size() <= static_cast<std::size_t>(sweep_fewest)) {
        return order;
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < order.size(); ++k) {
        // Strictly greater, so among equal highest values the one at the lowest setting becomes
        // the centre.
        if (values[order[k]] > values[order[best]]) {
            best = k;
        }
    }
    const std::size_t half = sweep_fewest / 2;
    // Two places are wanted on each side of best. With 8 captures, best 4 starts at 2, and best 1
    // starts at 0, tested first because the unsigned 1 - 2 would wrap. With 7 captures, best 6
    // would start at 4, but 7 - 5 limits it to 2 so that five remain.
    const std::size_t start = std::min(best < half ? 0 : best - half,
                                       order.size() - static_cast<std::size_t>(sweep_fewest));
    return std::vector<std::size_t>(order.begin() + static_cast<std::ptrdiff_t>(start),
                                    order.begin() + static_cast<std::ptrdiff_t>(start) +
                                        sweep_fewest);
}

std::vector<warning> scan_warnings(double chosen_sharpness, double mean_sharpness)
{
    std::vector<warning> out;
    // Written as a negated comparison so that equal figures warn, and so does a NaN on either
    // side, which compares false.
    if (!(chosen_sharpness > mean_sharpness)) {
        out.push_back({"no_sharp_band", "the chosen band is not sharper than the mean of the bands "
                                        "(sharpness " +
                                            fixed(chosen_sharpness, 1) + ", mean " +
                                            fixed(mean_sharpness, 1) +
                                            "): no band stands out, and the line is the window's "
                                            "choice, not a sharp line"});
    }
    return out;
}

std::vector<warning> scan_room_warnings(int rows_stored, int rows_offered, int rows_before)
{
    std::vector<warning> out;
    const std::string full = std::to_string(vornelfocus::scan_max_rows);
    // Requires the scan to have been full beforehand. A file that offers no rows, or whose rows
    // were not stored although there was room, gets no warning here.
    if (rows_offered > 0 && rows_stored == 0 && rows_before >= vornelfocus::scan_max_rows) {
        out.push_back({"not_read", "not read: the scan already holds " + full + " rows"});
    } else if (rows_offered > rows_stored && rows_stored > 0) {
        // Some rows fitted and some did not: 68 stored of 100 gives "only 68 of its 100 rows
        // read".
        out.push_back({"partly_read", "only " + std::to_string(rows_stored) + " of its " +
                                          std::to_string(rows_offered) +
                                          " rows read: the scan then held " + full + " rows"});
    }
    return out;
}

std::string capture_thresholds_help()
{
    // The shares are stored as fractions and shown as percentages, so 0.9 prints as 90. No
    // decimals are printed, so a limit such as 0.925 would appear rounded.
    return "Warnings (on standard error as 'vornelfocus CMD: FILE: warning: ...',\n"
           "in the JSON as {code, message}), over the rows the value measures:\n"
           "  clipped    more than " +
           fixed(100 * clipped_share_limit, 0) +
           " % of the green samples at 65535\n"
           "  dark       mean green sample below " +
           fixed(dark_mean_limit, 0) +
           " of 65535\n"
           "  no_detail  focus value below " +
           std::to_string(no_detail_limit) +
           ": no detail between neighbouring columns\n"
           "             (the value compares neighbouring columns only)\n"
           "  few_rows   fewer than the " +
           std::to_string(measured_rows) +
           " rows the value measures\n"
           "  samples    not 3 samples a pixel, read without --decode\n"
           "  bits       not 16 bits a sample, read without --decode\n";
}

std::string sweep_thresholds_help()
{
    // The ratios print with two decimals, as in the sweep's messages, so 1.1 reads 1.10 in both
    // places.
    return "Warnings of the sweep (values in setting order):\n"
           "  flat             highest / lowest value below " +
           fixed(flat_ratio, 2) +
           "\n"
           "  weak_peak        highest / lowest value below " +
           fixed(weak_ratio, 2) +
           "\n"
           "  at_end           the highest value at the first or last setting\n"
           "  tie              two or more captures share the highest value\n"
           "  not_single_peak  the values do not rise and fall once: they fall by more\n"
           "                   than " +
           fixed(100 * wiggle_share, 0) +
           " % of the highest value, then rise again by more\n"
           "                   than that\n"
           "  few_samples      fewer than three usable values (above -9999): nothing to\n"
           "                   interpolate between\n"
           "  all_zero         every value is 0 (saturated or no detail)\n"
           "Confidence: 1 - (the higher of the two end values) / (the highest value);\n"
           "0 when the peak is at an end, near 1 when both ends lie far below it.\n";
}

} // namespace vftool
