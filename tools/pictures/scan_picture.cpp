/*
 * Draws the picture that explains how a scan's line was chosen. write_scan_picture makes a checked
 * copy of the input, counts the image rows that are really present and passes write_picture a
 * callback to draw_scan, which lays the page out from top to bottom. Where the heading ends
 * decides the y of row 0; the scan_layout built from that is shared by the row axis, the image,
 * the file spans and the plots, and the text below starts from the y that the part above returned.
 * Whatever reads the chosen band runs only once scored() has held.
 */
#include "pictures/scan_picture.h"

#include "canvas/canvas.h"
#include "pictures/image_preview.h"
#include "pictures/palette.h"
#include "pictures/scan_layout.h"
#include "pictures/verdict_style.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vftool {

namespace {

constexpr colour sharpest_colour =
    rgb8(sharpest_band_rgb[0], sharpest_band_rgb[1], sharpest_band_rgb[2]);
// draw_file_spans and draw_file_list both start at index 0 and flip after a file that gave rows.
// The two must flip on the same files, or a swatch in the list would no longer have the shade of
// that file's span beside the image.
constexpr colour file_shades[2] = {rgb8(95, 95, 95), rgb8(175, 175, 175)};
constexpr int header_bytes = sizeof(vornelfocus_image_header);
// Rows are taken as packed, with no padding between them.
constexpr int row_bytes = VORNELFOCUS_SCAN_WIDTH * image48_pixel_bytes;
// The columns the scoring measures: the middle third of the scan's width.
constexpr int first_measured_column = VORNELFOCUS_SCAN_WIDTH / 3;
constexpr int last_measured_column = 2 * VORNELFOCUS_SCAN_WIDTH / 3;
constexpr double left = axis_label_x - 6;
constexpr double full_width = scan_picture_width - 2 * left;

// The rows of the copy that are really there: its biHeight, as far as its
// size holds them, at most the scan's limit.
int copied_rows(const scan_picture_input &input)
{
    // This test has to come before the subtraction for held: the sizes are unsigned, so a copy
    // shorter than its header would wrap round to a huge row count.
    if (input.image == nullptr || input.image_size < static_cast<std::size_t>(header_bytes)) {
        return 0;
    }
    vornelfocus_image_header header;
    // Copied out instead of read through a cast pointer, since image is a plain byte pointer that
    // promises no alignment for the header's type.
    std::memcpy(&header, input.image, sizeof header);
    // The division drops a last row that is only partly there.
    const std::size_t held = (input.image_size - header_bytes) / row_bytes;
    // At another width row_bytes would not fit the data. A negative biHeight has to go here too,
    // because the cast below would turn it into a very large number.
    if (header.biWidth != VORNELFOCUS_SCAN_WIDTH || header.biHeight <= 0) {
        return 0;
    }
    // The least of the three wins: a header that claims 500 rows over bytes for 320 and a half
    // gives 320, provided the scan's limit is no lower.
    return static_cast<int>(std::min<std::size_t>(
        {static_cast<std::size_t>(header.biHeight), held, VORNELFOCUS_SCAN_MAX_ROWS}));
}

bool scored(const vornelfocus_scan_report &r)
{
    // The gate for every read of bands[chosen_band]. A report with fewer bands than the full set
    // counts as not scored, even if its chosen band lies in range.
    return r.band_count == VORNELFOCUS_BAND_COUNT && r.chosen_band >= 0 &&
           r.chosen_band < VORNELFOCUS_BAND_COUNT;
}

// Another band is sharper than the chosen one: it is marked apart. When
// the chosen band is as sharp as the sharpest and has any detail, its
// label says so; bands that are all alike (all without detail) have no
// sharpest to show.
bool sharper_band_apart(const vornelfocus_scan_report &r)
{
    const int k = r.sharpest_band;
    // The range test comes first, so that bands[k] is not read for the -1 that write_scan_picture
    // stores when there is no usable sharpest band. chosen_band is not tested here: a caller must
    // have passed scored(). A tie is not "apart", as the comparison is strict.
    return k >= 0 && k < r.band_count && r.bands[k].sharpness > r.bands[r.chosen_band].sharpness;
}

bool chosen_is_sharpest(const vornelfocus_scan_report &r)
{
    const int k = r.sharpest_band;
    // If band 12 is chosen and band 20 is named sharpest, both at 9.5, the answer is still true:
    // neither is sharper and there is some detail. With both at 0 it is false.
    return k >= 0 && k < r.band_count && !sharper_band_apart(r) &&
           r.bands[r.chosen_band].sharpness > 0.0;
}

bool no_band_stands_out(const vornelfocus_scan_report &r)
{
    return (r.warnings & VORNELFOCUS_WARN_NO_SHARP_BAND) != 0u;
}

// The caption's reason, in the figures that decided it.
std::string scan_reason(const vornelfocus_scan_report &r, int rows)
{
    if (!scored(r)) {
        return "The scan holds " + std::to_string(rows) + " rows; the bands are scored over " +
               std::to_string(VORNELFOCUS_SCAN_FEWEST_ROWS) + " rows or more, so none is chosen.";
    }
    // scored() has put k within the bands, so the reads below stay in range.
    const int k = r.chosen_band;
    const vornelfocus_band &b = r.bands[k];
    if (no_band_stands_out(r)) {
        return "Band " + std::to_string(k) + " is no sharper than the mean of the bands (" +
               decimal(b.sharpness, 1) + " against " + decimal(r.sharpness_threshold, 1) +
               "): brightness and the window that favours the middle bands decide.";
    }
    return "Band " + std::to_string(k) + " has its start line at " + std::to_string(b.start_line) +
           ", sharpness " + decimal(b.sharpness, 1) + " against a mean of " +
           decimal(r.sharpness_threshold, 1) + " over the " +
           std::to_string(VORNELFOCUS_BAND_COUNT) + " bands; its final weight, " +
           decimal(b.final_weight, 0) + ", is the highest of the bands.";
}

// What the picture holds, under the reason.
std::string scan_summary(const scan_picture_input &input, int rows)
{
    std::size_t files = 0;
    for (const scan_picture_file &f : input.files) {
        // A file that added no rows, because it was refused or the scan was already full, is not
        // counted, so this number can be lower than the number of files listed.
        files += f.rows_after > f.rows_before ? 1 : 0;
    }
    std::string text = std::to_string(rows) + " rows of " + std::to_string(VORNELFOCUS_SCAN_WIDTH) +
                       " pixels from " + std::to_string(files) + (files == 1 ? " file" : " files") +
                       " (listed below)";
    const vornelfocus_scan_report &r = input.report;
    // The span of lines is read from the first and the last element, so it holds only while the
    // bands stand in the order of their lines. An unscored scan gets a plain full stop instead.
    if (scored(r)) {
        text += "; " + std::to_string(VORNELFOCUS_BAND_COUNT) + " bands from line " +
                std::to_string(r.bands[0].start_line) + " to line " +
                std::to_string(r.bands[VORNELFOCUS_BAND_COUNT - 1].start_line) +
                "; the band with the highest final weight gives the line.";
    } else {
        text += ".";
    }
    return text;
}

// The title, the verdict, what the scoring shows and why, the legend of
// the verdict's colours, and the first
// warnings (two; past two, one and a count, the rest listed at the foot
// in *rest). Returns the y below them.
double draw_heading(cairo_t *cr, const scan_picture_input &input, int rows,
                    std::vector<std::string> *rest)
{
    const vornelfocus_scan_report &r = input.report;
    const colour verdict = verdict_colour(r.verdict);
    // The font is state held in cr: every text drawn or measured uses the last one set, so each
    // set_font has to stay ahead of the text it is meant for.
    set_font(cr, 17, true);
    draw_text(cr, left, 26, input.title, ink);
    set_font(cr, 16, true);
    const std::string caption = scan_caption(r);
    // Without a headline the caption takes its place in the large font, and the block below is
    // skipped so that the same sentence is not printed twice.
    double y = draw_wrapped(cr, left, 52, full_width, 20,
                            input.headline.empty() ? caption : input.headline, verdict);
    if (!input.headline.empty()) {
        set_font(cr, 13);
        y = draw_wrapped(cr, left, y + 2, full_width, 17, caption, verdict);
    }
    set_font(cr, 12);
    y = draw_wrapped(cr, left, y, full_width, 15,
                     scan_reason(r, rows) + " " + scan_summary(input, rows), ink);
    y = draw_verdict_legend(cr, left, y + 2, 15);

    const std::vector<std::string> &warnings = input.warnings;
    std::vector<std::string> first(
        warnings.begin(),
        warnings.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(warnings.size(), 2)));
    if (warnings.size() > 2) {
        // With five warnings, first is cut back to one and gains the line "4 more warnings", while
        // rest receives those four for draw_scan to list at the foot. With exactly two, both are
        // shown and rest stays empty.
        first.resize(1);
        rest->assign(warnings.begin() + 1, warnings.end());
        first.push_back(std::to_string(rest->size()) +
                        " more warnings about the scan, listed below");
    }
    set_font(cr, 13);
    y += 4;
    for (const std::string &w : first) {
        std::string text = warning_sign + w;
        while (text.size() > 4 && text_width(cr, text) > full_width) {
            text = text.substr(0, text.size() - 4) + "\u2026";
        }
        draw_text(cr, left, y, text, warning_colour);
        y += 18;
    }
    return y;
}

void draw_image_column(cairo_t *cr, const scan_layout &l, const scan_picture_input &input,
                       int image_rows)
{
    draw_column_heading(cr, l, image_x, "Scan image");
    set_font(cr, 11);
    draw_text(cr, image_x + VORNELFOCUS_SCAN_WIDTH / 2.0, l.top - 10,
              "columns " + std::to_string(first_measured_column) + "\u2013" +
                  std::to_string(last_measured_column) + " measured",
              quiet, align::centre);
    // Without a copy only the pixels are left out: the dotted lines and the band strip still span
    // l.rows, which then comes from the report.
    if (image_rows > 0) {
        // The pixels start right after the header, and copied_rows has made sure that image_rows
        // whole rows follow it.
        const image_preview preview =
            preview_of(input.image + header_bytes, VORNELFOCUS_SCAN_WIDTH, image_rows, 1);
        cairo_surface_t *pixels = preview_surface(preview);
        cairo_save(cr);
        cairo_set_source_surface(cr, pixels, image_x, l.top);
        // The filter belongs to the source pattern, so it can only be set once the surface is the
        // source. Nearest keeps each scan pixel hard-edged when the picture is scaled, instead of
        // blending neighbouring rows.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_rectangle(cr, image_x, l.top, VORNELFOCUS_SCAN_WIDTH, image_rows);
        cairo_fill(cr);
        cairo_restore(cr);
        // Gives up this function's own reference. Cairo counts references, so a pattern that still
        // uses the surface keeps it alive.
        cairo_surface_destroy(pixels);
    }
    // The last measured column counts as measured, so its line is drawn at the left edge of the
    // column after it.
    for (const int x : {first_measured_column, last_measured_column + 1}) {
        draw_line(cr, image_x + x, l.top, image_x + x, l.top + l.rows, 1.0, rgb8(255, 255, 255),
                  2.0);
    }
    draw_band_strip(cr, l, input.report);
}

void draw_row_axis(cairo_t *cr, const scan_layout &l)
{
    set_font(cr, 11);
    // For 250 rows the lines fall at 0, 100 and 200; with no rows there are none. They run on
    // across the plots, so that a band's dot can be read against a row number.
    for (int r = 0; r < l.rows; r += 100) {
        draw_line(cr, tick_right, l.row_y(r), plots_right, l.row_y(r), 1.0, faint);
        draw_text(cr, tick_right - 3, l.row_y(r) + 4, std::to_string(r), quiet, align::right);
    }
    set_font(cr, 12);
    // The full name needs about 300 rows of height.
    draw_upright(cr, axis_label_x, l.top + l.rows / 2.0,
                 l.rows >= 300 ? "row of the scan image (line), one unit a row" : "line", ink);
}

// Which rows each file gave, as alternating grey spans on the far left.
void draw_file_spans(cairo_t *cr, const scan_layout &l, const scan_picture_input &input)
{
    int shade = 0;
    for (const scan_picture_file &f : input.files) {
        // The spans are cut to the rows drawn: with 320 rows, a file that gave 300 to 360 is shown
        // from 300 to 320. Using from as the lower bound of the second clamp keeps to from falling
        // below it when the counts run backwards.
        const int from = std::clamp(f.rows_before, 0, l.rows);
        const int to = std::clamp(f.rows_after, from, l.rows);
        // Such a file gets no span and no warning sign here, and it does not use up a shade. Its
        // refusal or warnings appear only in the list that draw_file_list writes.
        if (to <= from) {
            continue;
        }
        fill_rectangle(cr, file_strip_x, l.top + from, 8, to - from, file_shades[shade]);
        if (!f.warnings.empty() || !f.refusal.empty()) {
            // In the middle of the file's rows, clear of the row numbers.
            int mid = (from + to) / 2;
            if (mid % 100 < 12 || mid % 100 > 88) {
                mid += 20;
            }
            set_font(cr, 12, true);
            draw_text(cr, file_strip_x - 2, l.row_y(mid) + 5, "\u26a0", warning_colour,
                      align::right);
        }
        shade ^= 1;
    }
}

// The sharpest band, when another than the chosen one: its label beside
// the image, and a dashed line from there across the plots.
void draw_sharpest_band(cairo_t *cr, const scan_layout &l, const vornelfocus_scan_report &r)
{
    if (!sharper_band_apart(r)) {
        return;
    }
    const int k = r.sharpest_band;
    const int line = r.bands[k].start_line;
    const double y = l.row_y(line);
    // If the sharpest line lies 5 rows below the chosen one, its label goes 30 below the chosen
    // line, not 4 below its own. At 100 rows below, it stands beside its own line. Above the
    // chosen line the same is done with a margin of 18.
    const int chosen = r.bands[r.chosen_band].start_line;
    // Clear of the chosen line's two labels, on whichever side it lies.
    const double label_y = line >= chosen ? std::max(y + 4, l.row_y(chosen) + 30)
                                          : std::min(y + 4, l.row_y(chosen) - 18);
    const std::string label =
        "sharpest band " + std::to_string(k) + ", line " + std::to_string(line);
    set_font(cr, 11, true);
    draw_text(cr, marks_x + 14, label_y, label, sharpest_colour);
    // The dashes start 6 past the end of the label. text_width measures in the font now set, so
    // the bold font chosen for the label must still be in force here.
    draw_line(cr, marks_x + 20 + text_width(cr, label), y, plots_right, y, 1.0, sharpest_colour,
              3.0);
}

void draw_true_line(cairo_t *cr, const scan_layout &l, int true_line, int line)
{
    // The default of -1 means that no true line is known; a line past the rows drawn has no place
    // on the axis either.
    if (true_line < 0 || true_line >= l.rows) {
        return;
    }
    const double y = l.row_y(line), ty = l.row_y(true_line);
    draw_line(cr, file_strip_x, ty, plots_right, ty, 1.0, true_colour, 5.0);
    set_font(cr, 11, true);
    // label_y keeps the text away from the chosen line's labels: 4 rows below that line, it is y +
    // 32 and not y + 17. Below, it is the baseline of the first of the two text lines; above, that
    // of the second, so the pair always grows away from the chosen line.
    const double label_y = true_line >= line ? std::max(ty + 13, y + 32) : std::min(ty - 4, y - 20);
    // Two lines, "true sharpest" above "line N", whichever side they are on.
    const double first = true_line >= line ? label_y : label_y - 13;
    draw_text(cr, marks_x + 4, first, "true sharpest", true_colour);
    draw_text(cr, marks_x + 4, first + 13, "line " + std::to_string(true_line), true_colour);
}

void draw_chosen_line(cairo_t *cr, const scan_layout &l, const scan_picture_input &input)
{
    const vornelfocus_scan_report &r = input.report;
    const colour verdict = verdict_colour(r.verdict);
    // Reads the chosen band without a test, so this function may be called only for a scored
    // report, as draw_scan does.
    const int line = r.bands[r.chosen_band].start_line;
    // Both marks come before the verdict's test, so they are shown for a failed verdict too.
    draw_true_line(cr, l, input.true_line, line);
    draw_sharpest_band(cr, l, r);
    // A failed line means nothing: no line to move to.
    if (r.verdict == VORNELFOCUS_VERDICT_FAILED) {
        return;
    }
    // One row wide and drawn last, so that the verdict's colour lies
    // unmixed on the chosen line's row.
    const double y = l.row_y(line);
    draw_line(cr, file_strip_x, y, plots_right, y, 1.0, verdict);
    draw_arrowhead(cr, image_x + VORNELFOCUS_SCAN_WIDTH + 9, y, -1.0, 8, 5, verdict);
    set_font(cr, 12, true);
    draw_text(cr, marks_x + 14, y - 3, "line " + std::to_string(line), verdict);
    set_font(cr, 11);
    draw_text(cr, marks_x + 14, y + 13,
              "band " + std::to_string(r.chosen_band) +
                  (chosen_is_sharpest(r) ? ", the sharpest" : ""),
              verdict);
}

double draw_scan_legends(cairo_t *cr, double y, const vornelfocus_scan_report &r)
{
    set_font(cr, 11.5);
    const double lh = 15;
    const std::string bands = std::to_string(VORNELFOCUS_BAND_COUNT);
    // The wrap width ends short of the brightness column, since the other legends start at the
    // same y and stand beside this one.
    const double image_end = draw_wrapped(
        cr, left, y, brightness_x - axis_label_x - 14, lh,
        "The scan image as the library holds it: " + std::to_string(VORNELFOCUS_SCAN_WIDTH) +
            " pixels a row, one row a line, in the order the files were fed. Only the start "
            "lines of the " +
            bands + " bands are measured, and only columns " +
            std::to_string(first_measured_column) + " to " + std::to_string(last_measured_column) +
            " (between the dotted lines). The strip beside the image marks each band, coloured by "
            "its final weight (dark blue low, yellow high); the grey strip at the far left shows "
            "which file gave which rows.",
        ink);
    // An unscored scan has no plots, so there is nothing for the other three legends to explain.
    if (!scored(r)) {
        return image_end;
    }
    const double brightness_end = draw_wrapped(
        cr, brightness_x, y, plot_width + 10, lh,
        "The mean green sample of each band's start line, 0 to " + decimal(sample_full_scale, 0) +
            ". Between " + std::to_string(VORNELFOCUS_BAND_NARROW_LOW) + " and " +
            std::to_string(VORNELFOCUS_BAND_NARROW_HIGH) +
            " (dark green) a band gets the full weight of 6 for brightness; between " +
            std::to_string(VORNELFOCUS_BAND_WIDE_LOW) + " and " +
            std::to_string(VORNELFOCUS_BAND_WIDE_HIGH) + " (light green) 2; elsewhere 1.",
        ink);
    // Uses the same test as draw_sharpness, which draws no dashed mean when the threshold is not
    // above 0; the text must not mention a line that is absent.
    const double sharpness_end = draw_wrapped(
        cr, sharpness_x, y, plot_width + 10, lh,
        r.sharpness_threshold > 0.0
            ? "The mean difference between neighbouring green samples of the start line, "
              "against the mean of the " +
                  bands + " bands (" + decimal(r.sharpness_threshold, 1) +
                  ", dashed). A band sharper than that mean gains 2 in weight. A blue dashed "
                  "line marks the band of the highest sharpness when it is not the chosen one."
            : std::string("The mean difference between neighbouring green samples of the start "
                          "line: 0 in every band, so the start lines have no detail and no "
                          "band gains weight for sharpness."),
        ink);
    const double weight_end = draw_wrapped(
        cr, weight_x, y, scan_picture_width - weight_x - 12, lh,
        "Grey bars: each band's weight from brightness and sharpness, 1 to 8. Dots: the final "
        "weight, after three passes of smoothing with the neighbouring bands and a window that "
        "favours the middle bands (0 to " +
            decimal(highest_final_weight(r), 0) + "). The highest final weight wins.",
        ink);
    // The columns wrap to different heights, so whatever follows has to start under the longest.
    return std::max({image_end, brightness_end, sharpness_end, weight_end});
}

std::string file_rows(const scan_picture_file &f)
{
    const int stored = f.rows_after - f.rows_before;
    if (stored > 0) {
        // rows_after is one past the file's last row: 0 and 120 read "rows 0 to 119 (120 rows)",
        // and the next file starts at 120.
        return "rows " + std::to_string(f.rows_before) + " to " + std::to_string(f.rows_after - 1) +
               " (" + std::to_string(stored) + (stored == 1 ? " row)" : " rows)");
    }
    if (f.rows_before >= VORNELFOCUS_SCAN_MAX_ROWS) {
        return "no rows stored: the scan already held " +
               std::to_string(VORNELFOCUS_SCAN_MAX_ROWS) + " rows";
    }
    return "no rows stored";
}

double draw_file_list(cairo_t *cr, double y, const scan_picture_input &input)
{
    set_font(cr, 13, true);
    draw_text(cr, left, y, "Input files, fed in this order", ink);
    y += 19;
    int shade = 0;
    // A warning several files share is written out under the first; the
    // others name that file.
    std::vector<std::pair<std::string, std::string>> said; // warning, first file
    for (const scan_picture_file &f : input.files) {
        // The swatch depends on the rows stored and not on the refusal, so a file that was refused
        // after giving some rows still shows which span is its own.
        const bool stored = f.rows_after > f.rows_before;
        if (stored) {
            fill_rectangle(cr, left, y - 9, 8, 10, file_shades[shade]);
            shade ^= 1;
        }
        set_font(cr, 12);
        const std::string what = f.refusal.empty() ? file_rows(f) : f.refusal;
        y = draw_wrapped(cr, left + 14, y, scan_picture_width - left - 40, 16,
                         f.name + " \u2014 " + what, f.refusal.empty() ? ink : warning_colour);
        std::vector<std::string> warnings;
        for (const std::string &w : f.warnings) {
            // Only the exact same text counts as a repeat. Two warnings that differ in a single
            // number are both written out in full.
            const auto first =
                std::find_if(said.begin(), said.end(), [&](const auto &s) { return s.first == w; });
            if (first == said.end()) {
                said.emplace_back(w, f.name);
                warnings.push_back(w);
            } else {
                warnings.push_back("the same warning as " + first->second);
            }
        }
        y = draw_warnings(cr, left + 28, y, scan_picture_width - left - 54, 16, warnings);
    }
    return y;
}

// The whole picture; the height it used.
double draw_scan(cairo_t *cr, const scan_picture_input &input, int image_rows)
{
    const vornelfocus_scan_report &r = input.report;
    // Without a copy of the image, the plots still span the rows scored.
    const int rows =
        std::max(image_rows, scored(r) ? std::clamp(r.rows, 0, VORNELFOCUS_SCAN_MAX_ROWS) : 0);
    std::vector<std::string> rest;
    const double heading_end = draw_heading(cr, input, rows, &rest);
    // Room above row 0 for the columns' headings and scales.
    const scan_layout l{std::max(scan_picture_least_top, heading_end + 48), rows};
    // The order is the stacking order. The axis lines go first, so that the image and the plots
    // cover them, and the chosen line goes last, over everything else in the plot area.
    draw_row_axis(cr, l);
    draw_image_column(cr, l, input, image_rows);
    draw_file_spans(cr, l, input);
    if (scored(r)) {
        draw_brightness(cr, l, r);
        draw_sharpness(cr, l, r);
        draw_weights(cr, l, r);
        draw_chosen_line(cr, l, input);
    }
    double y = draw_scan_legends(cr, l.top + l.rows + 26, r) + 12;
    y = draw_file_list(cr, y, input);
    if (!rest.empty()) {
        set_font(cr, 13, true);
        draw_text(cr, left, y + 6, "Warnings about the scan", ink);
        set_font(cr, 12);
        y = draw_warnings(cr, left + 14, y + 25, full_width - 14, 16, rest);
    }
    // Callers further up get the height from this y, so anything added at the foot has to move y
    // along with it.
    return y + 8;
}

} // namespace

std::string scan_caption(const vornelfocus_scan_report &r)
{
    if (!scored(r)) {
        return "no line: the scan holds fewer than " +
               std::to_string(VORNELFOCUS_SCAN_FEWEST_ROWS) + " rows (result " +
               std::to_string(r.line) + ")";
    }
    const std::string line = std::to_string(r.line);
    const vornelfocus_band &b = r.bands[r.chosen_band];
    // This branch also guards the division below. Written as a negated comparison, it catches a
    // threshold that is not a number as well as 0.
    if (no_band_stands_out(r) || !(r.sharpness_threshold > 0.0)) {
        return "no band stands out: line " + line + " is the window's choice";
    }
    // A sharpness of 31.6 against a mean of 4.0 gives "7.9 times".
    return "line " + line + ": band " + std::to_string(r.chosen_band) + " is " +
           decimal(b.sharpness / r.sharpness_threshold, 1) +
           " times as sharp as the mean of the bands";
}

bool write_scan_picture(const std::string &path, const scan_picture_input &input,
                        std::string *error)
{
    // The corrections go into a copy, as the input is const. The image bytes are not copied: the
    // pointer still refers to the caller's buffer, which has to last until the picture is written.
    scan_picture_input checked = input;
    vornelfocus_scan_report &r = checked.report;
    // The plots loop up to band_count without a test of their own, so this clamp is what stops a
    // bad report from sending them past the last band.
    r.band_count = std::clamp(r.band_count, 0, VORNELFOCUS_BAND_COUNT);
    // Runs after the clamp, so the index is compared with the corrected count. A value of -1 makes
    // both sharper_band_apart and chosen_is_sharpest answer false.
    if (r.sharpest_band >= r.band_count) {
        r.sharpest_band = -1;
    }
    // A warning given twice is said once.
    checked.warnings.clear();
    // The first occurrence keeps its place: a, b, a becomes a, b. draw_heading counts what is
    // left, so here it can show both instead of one and a count.
    for (const std::string &w : input.warnings) {
        if (std::find(checked.warnings.begin(), checked.warnings.end(), w) ==
            checked.warnings.end()) {
            checked.warnings.push_back(w);
        }
    }
    const int rows = copied_rows(input);
    // The callback refers to checked and rows, which are locals, so it must not be kept and run
    // after this function has returned.
    return write_picture(
        path, scan_picture_width, [&](cairo_t *cr) { return draw_scan(cr, checked, rows); }, error);
}

} // namespace vftool
