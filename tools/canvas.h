// An 8-bit RGB raster for the tool's pictures: filled rectangles, lines,
// dots and a small built-in 5x7 font, so the pictures need no font files.
#ifndef VORNELFOCUS_TOOL_CANVAS_H
#define VORNELFOCUS_TOOL_CANVAS_H

#include <cstdint>
#include <string>
#include <vector>

namespace vftool {

struct rgb {
    std::uint8_t r, g, b;
};

struct canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 3, rows top first
};

canvas make_canvas(int width, int height, rgb background);

// Drawing clips to the canvas; coordinates outside it are ignored.
void put_pixel(canvas &c, int x, int y, rgb colour);
// Mixes colour into the pixel: alpha 0 keeps it, 1 replaces it.
void blend_pixel(canvas &c, int x, int y, rgb colour, double alpha);
void fill_rect(canvas &c, int x, int y, int w, int h, rgb colour);
void draw_line(canvas &c, int x0, int y0, int x1, int y1, rgb colour);
// A line of every other pixel, for guides that must not hide the data.
void draw_dashed_line(canvas &c, int x0, int y0, int x1, int y1, rgb colour);
void draw_dot(canvas &c, int x, int y, int radius, rgb colour);

// Text in the 5x7 font at scale (1: 6 pixels a character, 8 a line).
// Lower-case letters are drawn as capitals; unknown characters as blanks.
void draw_text(canvas &c, int x, int y, const std::string &text, rgb colour, int scale = 1);
int text_width(const std::string &text, int scale = 1);

// A colour ramp from dark blue (0) through teal to yellow (1), for weights.
rgb ramp_colour(double t);

} // namespace vftool

#endif
