#include "pictures/verdict_style.h"

#include "vornelfocus.h"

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

double draw_warnings(cairo_t *cr, double x, double y, double width, double line_height,
                     const std::vector<std::string> &messages)
{
    for (const std::string &message : messages) {
        y = draw_wrapped(cr, x, y, width, line_height, warning_sign + message, warning_colour);
    }
    return y;
}

} // namespace vftool
