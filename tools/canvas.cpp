/*
 * Paints into a flat byte buffer of RGB triples, row after row. make_canvas sizes and fills that
 * buffer, and the drawing calls rely on width, height and pixels still agreeing, because offsets
 * are computed from width and checked only against width and height. Rectangles, lines, dots and
 * text all end in put_pixel, which drops what falls outside, so shapes may hang over an edge.
 * blend_pixel makes the same check but mixes instead of replacing. text_width and ramp_colour
 * touch no canvas.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vftool {

namespace {

// Each glyph is seven rows of five columns, '#' for ink.
struct glyph {
    char ch;
    const char *rows[7];
};

// draw_text reads seven rows of five characters from an entry, so each row string needs at least
// five characters. find_glyph takes the first entry that matches. A space has no entry and comes
// out as a gap.
const glyph font[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {'[', {".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."}},
    {']', {".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."}},
    {'/', {".....", "....#", "...#.", "..#..", ".#...", "#....", "....."}},
    {'%', {"##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"}},
    {'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
    {'<', {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."}},
    {'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}},
    {'*', {".....", "..#..", "#.#.#", ".###.", "#.#.#", "..#..", "....."}},
    {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
};

const glyph *find_glyph(char ch)
{
    // The table holds capitals only, so 'g' is looked up as 'G'.
    if (ch >= 'a' && ch <= 'z') {
        ch = static_cast<char>(ch - 'a' + 'A');
    }
    for (const glyph &g : font) {
        if (g.ch == ch) {
            return &g;
        }
    }
    return nullptr;
}

// Tested on the signed values before an offset is formed: the callers' cast to std::size_t would
// turn x = -1 into a huge number. The right and bottom limits are exclusive, so on a canvas 10
// wide the last column is 9.
bool inside(const canvas &c, int x, int y)
{
    return x >= 0 && y >= 0 && x < c.width && y < c.height;
}

} // namespace

canvas make_canvas(int width, int height, rgb background)
{
    canvas c;
    c.width = width;
    c.height = height;
    // Each factor is widened before multiplying, so the product is not formed in int. A 4 x 2
    // canvas gets 24 bytes. Neither size may be negative, since the cast would make it huge.
    c.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::size_t i = 0; i < c.pixels.size(); i += 3) {
        c.pixels[i] = background.r;
        c.pixels[i + 1] = background.g;
        c.pixels[i + 2] = background.b;
    }
    return c;
}

void put_pixel(canvas &c, int x, int y, rgb colour)
{
    if (!inside(c, x, y)) {
        return;
    }
    // The count of pixels before this one, times three bytes: on a canvas 10 wide, x 3 and y 2
    // give (2 * 10 + 3) * 3 = 69.
    std::uint8_t *p = &c.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) +
                                 static_cast<std::size_t>(x)) *
                                3];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
}

void blend_pixel(canvas &c, int x, int y, rgb colour, double alpha)
{
    if (!inside(c, x, y)) {
        return;
    }
    std::uint8_t *p = &c.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) +
                                 static_cast<std::size_t>(x)) *
                                3];
    const std::uint8_t src[3] = {colour.r, colour.g, colour.b};
    for (int i = 0; i < 3; ++i) {
        // alpha is not clamped here, so callers keep it between 0 and 1; outside that the sum can
        // leave the range of a byte. Rounding is to the nearest value: 100 mixed with 200 at 0.25
        // gives 75 + 50 = 125.
        p[i] = static_cast<std::uint8_t>(std::lround(p[i] * (1.0 - alpha) + src[i] * alpha));
    }
}

void fill_rect(canvas &c, int x, int y, int w, int h, rgb colour)
{
    // Cutting the ranges to the canvas first means an oversized rectangle costs no turns outside
    // it. x -2 with w 5 paints columns 0 to 2, and a w or h of zero or less paints nothing.
    for (int yy = std::max(y, 0); yy < std::min(y + h, c.height); ++yy) {
        for (int xx = std::max(x, 0); xx < std::min(x + w, c.width); ++xx) {
            put_pixel(c, xx, yy, colour);
        }
    }
}

namespace {

// Bresenham's line; every is 1 for a solid line, 2 for a dashed one.
void draw_line_every(canvas &c, int x0, int y0, int x1, int y1, rgb colour, int every)
{
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    // dx is positive or zero and dy negative or zero, so this one sum balances the two axes, and
    // the same loop serves steep, flat and backward lines.
    int error = dx + dy;
    for (int step = 0;; ++step) {
        // step counts from the starting end, so the first pixel is painted whatever every is,
        // while the last may fall in a gap. every must not be 0.
        if (step % every == 0) {
            put_pixel(c, x0, y0, colour);
        }
        // Tested after painting, so the end point is reached before the loop stops, and a line
        // whose ends coincide still paints one pixel.
        if (x0 == x1 && y0 == y1) {
            break;
        }
        // Both tests use the error from before either change, so one turn can move along both
        // axes. From (0, 0) to (3, 1) error starts at 2 and the points visited are (0, 0), (1, 0),
        // (2, 1) and (3, 1).
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

} // namespace

void draw_line(canvas &c, int x0, int y0, int x1, int y1, rgb colour)
{
    draw_line_every(c, x0, y0, x1, y1, colour, 1);
}

void draw_dashed_line(canvas &c, int x0, int y0, int x1, int y1, rgb colour)
{
    draw_line_every(c, x0, y0, x1, y1, colour, 3);
}

void draw_dot(canvas &c, int x, int y, int radius, rgb colour)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            // Comparing squares needs no root. Radius 2 keeps the offset (2, 0), as 4 <= 4, and
            // drops (2, 1), as 5 > 4. Radius 0 paints the centre alone.
            if (dx * dx + dy * dy <= radius * radius) {
                put_pixel(c, x + dx, y + dy, colour);
            }
        }
    }
}

// x and y give the top left corner of the first character. The text stays on one row: a line feed
// has no glyph, so it only takes a blank cell.
void draw_text(canvas &c, int x, int y, const std::string &text, rgb colour, int scale)
{
    int pen = x;
    for (char ch : text) {
        if (const glyph *g = find_glyph(ch)) {
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) {
                    if (g->rows[row][col] == '#') {
                        fill_rect(c, pen + col * scale, y + row * scale, scale, scale, colour);
                    }
                }
            }
        }
        // Five columns and one of space. This runs for characters without a glyph too, which keeps
        // the drawing in step with text_width. A character of several bytes takes a cell for each
        // byte.
        pen += 6 * scale;
    }
}

int text_width(const std::string &text, int scale)
{
    // Leaves out the space after the last character: three characters at scale 2 give 3 * 12 - 2 =
    // 34. Empty text gives 0 instead of -scale.
    return static_cast<int>(text.size()) * 6 * scale - (text.empty() ? 0 : scale);
}

rgb ramp_colour(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // Three stops: dark blue, teal, yellow.
    const double stops[3][3] = {{30, 30, 110}, {30, 150, 140}, {250, 220, 40}};
    const double at = t * 2.0;
    // i picks the pair of stops and is held at 1, so t = 1 gives f = 1 on the second pair instead
    // of reading past the table.
    const int i = at >= 1.0 ? 1 : 0;
    const double f = at - i;
    // For t = 0.25, at is 0.5 and f is 0.5, halfway between the first two stops: red 30, green 90,
    // blue 125.
    auto mix = [&](int channel) {
        return static_cast<std::uint8_t>(
            std::lround(stops[i][channel] + (stops[i + 1][channel] - stops[i][channel]) * f));
    };
    return rgb{mix(0), mix(1), mix(2)};
}

} // namespace vftool
