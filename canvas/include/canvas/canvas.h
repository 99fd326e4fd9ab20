// A picture file drawn with cairo: PNG, SVG or PDF, chosen by the file's
// name, and the few drawing calls the tool's pictures and the accuracy
// evaluation's chart share (text in the DejaVu Sans face, wrapped to a
// width; lines, rectangles, dots; colours). Nothing here knows what a
// picture shows.
#ifndef VORNELFOCUS_CANVAS_CANVAS_H
#define VORNELFOCUS_CANVAS_CANVAS_H

#include "canvas/picture_name.h"

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace vftool {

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
// PNG file and a point in SVG and PDF. The tool opens and writes the file
// itself, so that a failure names its cause: false, with *error set to
// "cannot write PATH: CAUSE" (the system's words for the failed open or
// write), and no file left behind.
bool write_picture(const std::string &path, int width, const std::function<double(cairo_t *)> &draw,
                   std::string *error);

void set_colour(cairo_t *cr, colour c);
void set_font(cairo_t *cr, double size, bool bold = false);
double text_width(cairo_t *cr, const std::string &text);

// A number with the given count of decimals, as the pictures print it.
std::string decimal(double value, int decimals);

// One line of text with its baseline at y; right aligns its end at x, and
// centred its middle, instead of its start.
enum class align {
    left,
    centre,
    right
};
void draw_text(cairo_t *cr, double x, double y, const std::string &text, colour c,
               align how = align::left);

// Text turned a quarter to the left, centred on (x, y): for vertical axes.
void draw_upright(cairo_t *cr, double x, double y, const std::string &text, colour c);

// Text broken at spaces into lines no wider than width, the first baseline
// at y, line_height apart. Returns the baseline after the last line.
double draw_wrapped(cairo_t *cr, double x, double y, double width, double line_height,
                    const std::string &text, colour c);

// A straight line of the given width; dash is the length of its dashes, 0
// for a solid line.
void draw_line(cairo_t *cr, double x0, double y0, double x1, double y1, double width, colour c,
               double dash = 0.0);

// Points joined by straight lines, in the order given.
void draw_polyline(cairo_t *cr, const std::vector<double> &xs, const std::vector<double> &ys,
                   double width, colour c);

void fill_rectangle(cairo_t *cr, double x, double y, double w, double h, colour c,
                    double alpha = 1.0);

// The outline of a rectangle, of the given line width.
void stroke_rectangle(cairo_t *cr, double x, double y, double w, double h, double width, colour c);

// A filled disc, and a circle's outline.
void draw_dot(cairo_t *cr, double x, double y, double radius, colour c);
void draw_ring(cairo_t *cr, double x, double y, double radius, colour c);

// A filled triangle pointing along the x axis from its base at x (dir 1:
// to the right, -1: to the left), length long and half_height high each
// side of y.
void draw_arrowhead(cairo_t *cr, double x, double y, double dir, double length, double half_height,
                    colour c);

// The smallest of 1, 2 or 5 times a power of ten that is at least span:
// the step between an axis's ticks.
double tick_step(double span);

} // namespace vftool

#endif
