/*
 * Draws the whole picture of a sweep, top to bottom. write_peak_picture has view_of work the input
 * out once, then hands write_picture a callback in which draw_peak runs the heading, plot,
 * thumbnails and table, passing the y reached from one to the next. Two kinds of index meet here:
 * positions in input.captures, which the view holds, and the record's indexes, which count only
 * handed captures and must go through capture_of. The view points at the input, which has to
 * outlive it.
 */
#include "pictures/peak_picture.h"

#include "canvas/canvas.h"
#include "pictures/palette.h"
#include "pictures/peak_parts.h"
#include "pictures/verdict_style.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace vftool {

namespace {

// Both margins come off the width: 880 less twice 12 leaves 856 for wrapped text.
constexpr double left = 12;
constexpr double width = peak_picture_width - 2 * left;
constexpr int five = VORNELFOCUS_PEAK_SAMPLES;

// The captures handed to cal_f_peak_report, in their order: the record's
// indexes count these alone.
std::vector<int> handed_captures(const peak_picture_input &input)
{
    std::vector<int> handed;
    // With three captures of which the middle one was not handed, the result is {0, 2}, so the
    // record's index 1 means capture 2.
    for (std::size_t i = 0; i < input.captures.size(); ++i) {
        if (input.captures[i].handed) {
            handed.push_back(static_cast<int>(i));
        }
    }
    return handed;
}

// The capture of the record's index k, or -1 for none (a fill, or an index
// the captures do not hold).
int capture_of(const std::vector<int> &handed, int k)
{
    // The sign is tested before the cast to an unsigned type. With three captures handed, 2 is the
    // last index that finds one; 3 gives -1.
    return k >= 0 && static_cast<std::size_t>(k) < handed.size()
               ? handed[static_cast<std::size_t>(k)]
               : -1;
}

// The five handed to cal_f_peak, as the record names them: the used
// captures in setting order, and for a sweep of fewer than five, unusable
// fills at the last setting handed. False when the record names a capture
// that is not there.
bool five_used(const peak_picture_input &input, const std::vector<int> &handed, int setting[five],
               int value[five])
{
    const std::vector<peak_picture_capture> &captures = input.captures;
    int last = 0;
    // The first setting seeds the maximum, so a sweep of negative settings works: -30 and -10 give
    // -10, where a start from 0 would give 0.
    for (std::size_t k = 0; k < handed.size(); ++k) {
        const int s = captures[static_cast<std::size_t>(handed[k])].setting;
        last = k == 0 ? s : std::max(last, s);
    }
    for (int i = 0; i < five; ++i) {
        // capture_of answers -1 for a fill and for a bad index alike, so the sign of used is what
        // tells them apart: the first is filled in, the second ends the search. After false the
        // arrays may be part written and must not be read.
        const int used = input.report.used[i];
        const int c = capture_of(handed, used);
        if (used < 0) {
            setting[i] = last;
            value[i] = VORNELFOCUS_NO_PEAK;
        } else if (c >= 0) {
            setting[i] = captures[static_cast<std::size_t>(c)].setting;
            value[i] = captures[static_cast<std::size_t>(c)].value;
        } else {
            return false;
        }
    }
    return true;
}

std::string chords_text(const peak_chords &g)
{
    // An answer that was not interpolated is the setting of an end, so a peak index other than 0
    // is worded as the last.
    if (!g.interpolated) {
        return std::string("The highest of the five values lies at the ") +
               (g.peak == 0 ? "first" : "last") +
               " setting, so there is no peak between captures to interpolate: the answer is "
               "that setting itself.";
    }
    return "The outer line (teal) lies at " + std::to_string(g.outer.level) +
           ", the higher of the two end values: the values stand above it from setting " +
           std::to_string(g.outer.from) + " to " + std::to_string(g.outer.to) + ", midpoint " +
           std::to_string(g.outer.centre) + ". The inner line (blue) lies at " +
           std::to_string(g.inner.level) + ", the higher neighbour of the peak: from " +
           std::to_string(g.inner.from) + " to " + std::to_string(g.inner.to) + ", midpoint " +
           std::to_string(g.inner.centre) + ". The best setting, " + std::to_string(g.answer) +
           ", lies halfway between the two midpoints.";
}

// How the best setting was found, in a sentence, under the headline.
std::string peak_caption(const sweep_view &view)
{
    if (!view.has_answer) {
        return "no answer: no capture has a usable value";
    }
    const std::string best = "answer " + std::to_string(view.input->report.best_setting);
    if (!view.chords_known) {
        return best;
    }
    if (view.chords.interpolated) {
        return best + ": half the sum of the midpoints of two chords";
    }
    return best + ": the highest value is at the " + (view.chords.peak == 0 ? "first" : "last") +
           " setting, so the focus may lie beyond it";
}

// The title, the verdict, how the answer was found, the confidence and
// the sweep's warnings; the y below them.
double draw_heading(cairo_t *cr, const sweep_view &view)
{
    const peak_picture_input &input = *view.input;
    set_font(cr, 17, true);
    draw_text(cr, left, 26, input.title, ink);
    set_font(cr, 16, true);
    const std::string caption = peak_caption(view);
    // The caption appears once either way: in the headline's place and colour when the headline is
    // empty, otherwise smaller and in ink below it.
    double y = draw_wrapped(cr, left, 52, width, 20,
                            input.headline.empty() ? caption : input.headline, view.verdict);
    if (!input.headline.empty()) {
        set_font(cr, 13, true);
        y = draw_wrapped(cr, left, y + 2, width, 18, caption, ink);
    }
    set_font(cr, 12.5);
    // An answer whose chords are not known falls through both branches: the heading then gives the
    // answer without explaining it by chords that do not lead to it.
    if (view.chords_known) {
        y = draw_wrapped(cr, left, y, width, 17, chords_text(view.chords), ink);
    } else if (!view.has_answer) {
        y = draw_wrapped(cr, left, y, width, 17,
                         "None of the captures of the sweep has a usable value, so there "
                         "is no peak and no best setting to mark.",
                         ink);
    }
    if (view.has_answer && !input.confidence_words.empty()) {
        // The record holds thousandths: 430 is written as 0.43.
        const std::string figure =
            "confidence " + decimal(input.report.confidence_permille / 1000.0, 2);
        set_font(cr, 12.5, true);
        draw_text(cr, left, y, figure, ink);
        // Measured while the bold font is still set, since the figure was drawn in it. The
        // trailing space makes the gap, and as y has not moved, the explanation starts on the
        // figure's own line.
        const double w = text_width(cr, figure + " ");
        set_font(cr, 12.5);
        const std::string meaning = input.confidence_words +
                                    "; the figure is how far the peak stands above the higher "
                                    "end of the five, as a share of the peak";
        y = draw_wrapped(cr, left + w, y, width - w, 17, meaning, ink);
    }
    set_font(cr, 12.5);
    y = draw_verdict_legend(cr, left, y, 17);
    return draw_warnings(cr, left, y, width, 17, input.warnings);
}

// The captures in setting order, with what is known about each.
double draw_capture_table(cairo_t *cr, const sweep_view &view, double y)
{
    const peak_picture_input &input = *view.input;
    set_font(cr, 11.5, true);
    draw_text(cr, left + 96, y, "setting", quiet, align::right);
    draw_text(cr, left + 196, y, "focus value", quiet, align::right);
    draw_text(cr, left + 216, y, "capture", quiet);
    y += 17;
    std::size_t left_out = 0;
    // Rows follow the view's setting order, but i stays a position in input.captures, so used and
    // peak can be looked up by it directly.
    for (const int i : view.order) {
        const peak_picture_capture &c = input.captures[static_cast<std::size_t>(i)];
        const bool used = view.used[static_cast<std::size_t>(i)];
        // Counted rather than dropped in silence, so that the closing line can say how many
        // captures have no row.
        if (!c.pictured) {
            ++left_out;
            continue;
        }
        const bool peak = i == view.peak;
        set_font(cr, 12, peak);
        const colour text = used ? (peak ? view.verdict : ink) : quiet;
        draw_text(cr, left + 96, y, std::to_string(c.setting), text, align::right);
        draw_text(cr, left + 196, y, usable(c.value) ? std::to_string(c.value) : "none", text,
                  align::right);
        const std::string note = peak ? "  (the peak)" : used ? "" : "  (not one of the five)";
        y = draw_wrapped(cr, left + 216, y, width - 216, 16, capture_label(c) + note, text);
        // Back to the regular weight, or the warnings of the peak would come out bold like its
        // row.
        set_font(cr, 12);
        y = draw_warnings(cr, left + 230, y, width - 230, 16, c.warnings);
    }
    if (left_out > 0) {
        // A sweep of thousands stays a picture of a few rows.
        set_font(cr, 12);
        y = draw_wrapped(cr, left + 216, y + 4, width - 216, 16,
                         std::to_string(left_out) + (left_out == 1 ? " capture" : " captures") +
                             " more, points of the plot alone: the table of the tool's output "
                             "lists every capture",
                         quiet);
    }
    return y;
}

double draw_peak(cairo_t *cr, const sweep_view &view)
{
    double y = draw_heading(cr, view);
    y = draw_peak_plot(cr, view, y + 24);
    set_font(cr, 13, true);
    draw_text(cr, left, y + 22, "The captures", ink);
    // The strip returns its own y when it has no thumbnails, so the table then moves up under the
    // heading without a gap.
    y = draw_capture_strip(cr, view, y + 34);
    y = draw_capture_table(cr, view, y + 14);
    return y + 8;
}

} // namespace

// The plot and the table both ask this, so a pictured capture whose row says "none" is also the
// one marked with a cross. The sentinel itself is not usable, nor is anything below it.
bool usable(int value)
{
    return value > VORNELFOCUS_NO_PEAK;
}

std::string capture_label(const peak_picture_capture &c)
{
    return c.name.empty() ? "setting " + std::to_string(c.setting) : c.name;
}

// Keeps a pointer to input, not a copy: a view made from a temporary would dangle.
sweep_view view_of(const peak_picture_input &input)
{
    sweep_view view;
    view.input = &input;
    const std::vector<peak_picture_capture> &captures = input.captures;
    view.order.resize(captures.size());
    // Indexes are sorted, not captures, so that order, used and peak go on naming places in the
    // input. Settings 30, 10, 30 give the order 1, 0, 2; the stable sort keeps the two equal ones
    // as given.
    std::iota(view.order.begin(), view.order.end(), 0);
    std::stable_sort(view.order.begin(), view.order.end(), [&](int a, int b) {
        return captures[static_cast<std::size_t>(a)].setting <
               captures[static_cast<std::size_t>(b)].setting;
    });
    const std::vector<int> handed = handed_captures(input);
    view.used.assign(captures.size(), false);
    for (const int used : input.report.used) {
        const int c = capture_of(handed, used);
        // Fills come back as -1 and mark nothing, so a sweep of three usable captures can have
        // three marks for five entries.
        if (c >= 0) {
            view.used[static_cast<std::size_t>(c)] = true;
        }
    }
    view.peak = capture_of(handed, input.report.peak_index);
    view.has_answer = input.report.has_peak != 0 && !handed.empty();
    view.verdict = verdict_colour(input.report.verdict);
    int setting[five], value[five];
    // The arrays start uninitialised, and only a true from five_used means that all five places
    // are filled; the chords are therefore worked out inside this branch alone.
    if (view.has_answer && five_used(input, handed, setting, value)) {
        view.chords = find_peak_chords(setting, value);
        // The chords count only if they lead to the library's own answer. On a mismatch they stay
        // in the view, filled but not to be shown, so chords_known must be tested before chords is
        // read.
        view.chords_known = view.chords.answer == input.report.best_setting;
    }
    return view;
}

bool write_peak_picture(const std::string &path, const peak_picture_input &input,
                        std::string *error)
{
    // The view is a local that the callback holds by reference, good for the length of the
    // write_picture call.
    const sweep_view view = view_of(input);
    return write_picture(
        path, peak_picture_width, [&](cairo_t *cr) { return draw_peak(cr, view); }, error);
}

} // namespace vftool
