// A picture file drawn with cairo: PNG, SVG or PDF, chosen by the file's
// name, and the few drawing helpers the tool's reports share (text in the
// DejaVu Sans face, wrapped to a width; lines; colours).
#ifndef VORNELFOCUS_TOOL_PICTURE_H
#define VORNELFOCUS_TOOL_PICTURE_H

#include <cairo.h>

#include <functional>
#include <string>

namespace vftool {

enum class picture_format {
    png,
    svg,
    pdf
};

// The format named by the end of path: ".png", ".svg" or ".pdf", in any
// case. False for any other name.
bool picture_format_of(const std::string &path, picture_format *format);

// Why path cannot name a picture, for a usage error of option; empty when
// it can.
std::string picture_name_problem(const std::string &option, const std::string &path);

struct colour {
    double r, g, b;
};

constexpr colour rgb8(int r, int g, int b)
{
    return {r / 255.0, g / 255.0, b / 255.0};
}

// Draws a picture of the given width whose height the drawing decides:
// draw is called once on a scratch surface to learn the height it returns,
// then on the file's own surface of that size. One unit is a pixel in a
// PNG file and a point in SVG and PDF. False, with a one-line reason, when
// the file cannot be written.
bool write_picture(const std::string &path, int width, const std::function<double(cairo_t *)> &draw,
                   std::string *error);

void set_colour(cairo_t *cr, colour c);
void set_font(cairo_t *cr, double size, bool bold = false);
double text_width(cairo_t *cr, const std::string &text);

// One line of text with its baseline at y; right aligns its end at x, and
// centred its middle, instead of its start.
enum class align {
    left,
    centre,
    right
};
void draw_text(cairo_t *cr, double x, double y, const std::string &text, colour c,
               align how = align::left);

// Text broken at spaces into lines no wider than width, the first baseline
// at y, line_height apart. Returns the baseline after the last line.
double draw_wrapped(cairo_t *cr, double x, double y, double width, double line_height,
                    const std::string &text, colour c);

// A straight line of the given width; dash is the length of its dashes, 0
// for a solid line.
void draw_line(cairo_t *cr, double x0, double y0, double x1, double y1, double width, colour c,
               double dash = 0.0);

void fill_rectangle(cairo_t *cr, double x, double y, double w, double h, colour c,
                    double alpha = 1.0);

} // namespace vftool

#endif
