/*
 * Keeps the labels of a plot apart by remembering the box of each one placed. draw_label moves a
 * label down until it is clear, draw_label_if_clear gives it up instead, and both add to the
 * caller's list, so earlier calls take precedence. Widths are measured in the current font, which
 * must be set beforehand.
 */
#include "pictures/plot_axes.h"

namespace vftool {

namespace {

// A label's box: from its baseline, the height of capitals above and the
// descenders below, a point either side.
constexpr double rise = 12.0, descent = 3.0;

label_box box_of(double left, double width, double baseline)
{
    return {left - 1, baseline - rise, left + width + 1, baseline + descent};
}

bool clear_of(const label_box &box, const placed_labels &placed)
{
    return std::none_of(placed.begin(), placed.end(),
                        [&](const label_box &other) { return overlaps(box, other); });
}

} // namespace

bool overlaps(const label_box &p, const label_box &q)
{
    // Boxes that only touch do not overlap, so a label moved down one line of 15, the height of a
    // box, clears its neighbour.
    return p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
}

void draw_label(cairo_t *cr, placed_labels *placed, double x, double y, const std::string &text,
                colour c, bool at_right)
{
    constexpr double line = 15.0;
    const double w = text_width(cr, text);
    const double left = at_right ? x - w : x;
    // After 12 moves, 180 in all, the label is placed even if it still overlaps.
    for (int tries = 0; tries < 12 && !clear_of(box_of(left, w, y), *placed); ++tries) {
        y += line;
    }
    placed->push_back(box_of(left, w, y));
    draw_text(cr, x, y, text, c, at_right ? align::right : align::left);
}

bool draw_label_if_clear(cairo_t *cr, placed_labels *placed, double x, double y,
                         const std::string &text, colour c)
{
    const double w = text_width(cr, text);
    const label_box box = box_of(x - w / 2, w, y);
    if (!clear_of(box, *placed)) {
        return false;
    }
    placed->push_back(box);
    draw_text(cr, x, y, text, c, align::centre);
    return true;
}

} // namespace vftool
