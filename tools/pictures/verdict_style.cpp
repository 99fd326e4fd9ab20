/*
 * Draws the verdict legend and the list of warnings with cairo, and maps a verdict to its ink.
 * Both drawing functions take a baseline y and return the one to go on from, so a caller can stack
 * blocks by passing one result to the next call.
 */
#include "pictures/verdict_style.h"

#include "vornelfocus.h"

#include <algorithm>

namespace vftool {

namespace {

constexpr colour rgb8_of(const int (&c)[3])
{
    return rgb8(c[0], c[1], c[2]);
}

} // namespace

const char *const warning_sign = "\u26a0 ";

colour verdict_colour(int verdict)
{
    switch (verdict) {
    case VORNELFOCUS_VERDICT_CLEAR:
        return rgb8_of(clear_verdict_rgb);
    case VORNELFOCUS_VERDICT_DOUBTFUL:
        return rgb8_of(doubtful_verdict_rgb);
    default:
        return rgb8_of(failed_verdict_rgb);
    }
}

double draw_verdict_legend(cairo_t *cr, double x, double y, double line_height)
{
    const colour ink = rgb8(40, 40, 40);
    const struct {
        int verdict;
        const char *words;
    } entries[3] = {{VORNELFOCUS_VERDICT_CLEAR, "clear: act on the answer"},
                    {VORNELFOCUS_VERDICT_DOUBTFUL, "doubtful: with care, or the next step first"},
                    {VORNELFOCUS_VERDICT_FAILED, "failed: the answer means nothing"}};
    const std::string lead = "The answer's colour: ";
    draw_text(cr, x, y, lead, ink);
    // Each piece starts where the measured width of the one before ends, so the string measured
    // must be the very string drawn, trailing spaces included.
    double at = x + text_width(cr, lead);
    for (const auto &e : entries) {
        const std::string text = std::string("\u25a0 ") + e.words + "   ";
        draw_text(cr, at, y, text, verdict_colour(e.verdict));
        at += text_width(cr, text);
    }
    return y + line_height;
}

double draw_warnings(cairo_t *cr, double x, double y, double width, double line_height,
                     const std::vector<std::string> &messages)
{
    for (std::size_t k = 0; k < messages.size(); ++k) {
        const std::string &message = messages[k];
        // Searches only the messages before this one: {a, b, a} draws a and b, and the second a
        // leaves y where it was. An empty list returns y unchanged.
        if (std::find(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(k),
                      message) != messages.begin() + static_cast<std::ptrdiff_t>(k)) {
            continue; // said once
        }
        y = draw_wrapped(cr, x, y, width, line_height, warning_sign + message, warning_colour);
    }
    return y;
}

} // namespace vftool
