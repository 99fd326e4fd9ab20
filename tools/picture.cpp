/*
 * Writes a drawing to a PNG, SVG or PDF file with cairo and offers the text, line and rectangle
 * helpers that drawings are made of. The file name's ending chooses the format. write_picture
 * calls the drawing function twice: once on a tiny scratch surface to learn the height, then on
 * the real surface made to that height. The function must therefore lay out the same way both
 * times and return the height it used. Failures come back as false with a line of text in *error.
 */
#include "picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace vftool {

namespace {

constexpr colour paper = rgb8(252, 252, 249);

bool ends_with(const std::string &text, const std::string &end)
{
    if (text.size() < end.size()) {
        return false;
    }
    for (std::size_t i = 0; i < end.size(); ++i) {
        // tolower is defined only for unsigned char values and EOF, hence the cast. Only the text
        // is folded to lower case, so end must be given in lower case.
        const auto c = static_cast<unsigned char>(text[text.size() - end.size() + i]);
        if (std::tolower(c) != end[i]) {
            return false;
        }
    }
    return true;
}

// Cairo and fontconfig keep their fonts until the process ends; giving
// them back at exit lets leak checkers see that the tool loses nothing.
void release_font_caches()
{
    // Cairo goes first because its cached fonts hold fontconfig objects; no cairo object may be in
    // use any more at this point.
    cairo_debug_reset_static_data();
    FcFini();
}

std::string cairo_problem(const std::string &path, cairo_status_t status)
{
    return "cannot write " + path + ": " + cairo_status_to_string(status);
}

// Draws on surface after filling it with the paper colour; the status of
// the drawing.
cairo_status_t draw_on(cairo_surface_t *surface, int width, double height,
                       const std::function<double(cairo_t *)> &draw)
{
    cairo_t *cr = cairo_create(surface);
    set_colour(cr, paper);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    // The returned height is ignored here, since the surface already has its size from the
    // measuring pass.
    draw(cr);
    // A cairo context keeps its first error, so one look after the drawing covers all the calls
    // before it. It has to be read before the context is destroyed. The surface stays with the
    // caller.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    return status;
}

} // namespace

bool picture_format_of(const std::string &path, picture_format *format)
{
    const struct {
        const char *end;
        picture_format format;
    } names[] = {{".png", picture_format::png},
                 {".svg", picture_format::svg},
                 {".pdf", picture_format::pdf}};
    for (const auto &n : names) {
        // The length test refuses a bare ending: ".png" has 4 characters and no name, while
        // "a.PNG" passes.
        if (path.size() > 4 && ends_with(path, n.end)) {
            *format = n.format;
            return true;
        }
    }
    return false;
}

std::string picture_name_problem(const std::string &option, const std::string &path)
{
    picture_format format{};
    if (picture_format_of(path, &format)) {
        return std::string();
    }
    return option + " takes a file whose name ends in .png, .svg or .pdf (the format), not '" +
           path + "'";
}

bool write_picture(const std::string &path, int width, const std::function<double(cairo_t *)> &draw,
                   std::string *error)
{
    picture_format format{};
    if (!picture_format_of(path, &format)) {
        *error = "cannot write " + path + ": " + picture_name_problem("a picture", path);
        return false;
    }
    // A static local is initialised once, so the cleanup is registered a single time however many
    // pictures are written.
    static const bool releases_at_exit = std::atexit(release_font_caches) == 0;
    (void)releases_at_exit;
    // The first pass only measures: text widths and the height used.
    cairo_surface_t *scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t *measure = cairo_create(scratch);
    // Rounded up to whole units and kept at 1 or more, so the surface is never empty: 412.3
    // becomes 413.
    const double height = std::ceil(std::max(1.0, draw(measure)));
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);

    cairo_surface_t *surface = nullptr;
    switch (format) {
    case picture_format::png:
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, static_cast<int>(height));
        break;
    case picture_format::svg:
        // SVG and PDF surfaces are tied to the file from the start, whereas the PNG image is held
        // in memory and written after drawing.
        surface = cairo_svg_surface_create(path.c_str(), width, height);
        break;
    case picture_format::pdf:
        surface = cairo_pdf_surface_create(path.c_str(), width, height);
        break;
    }
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = draw_on(surface, width, height, draw);
    }
    if (status == CAIRO_STATUS_SUCCESS && format == picture_format::png) {
        status = cairo_surface_write_to_png(surface, path.c_str());
    }
    // Finishing makes SVG and PDF surfaces write out what is left, so an error in writing may show
    // only afterwards. The status is read again for that reason, unless an earlier error is
    // already held.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_status(surface);
    }
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        *error = cairo_problem(path, status);
        return false;
    }
    return true;
}

void set_colour(cairo_t *cr, colour c)
{
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

void set_font(cairo_t *cr, double size, bool bold)
{
    // The font stays set on the context and decides what text_width measures, so it has to be
    // chosen before any measuring or drawing.
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

double text_width(cairo_t *cr, const std::string &text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // The advance, unlike the inked width, counts spaces at the ends, so it tells where following
    // text would start.
    return extents.x_advance;
}

void draw_text(cairo_t *cr, double x, double y, const std::string &text, colour c, align how)
{
    // Left-aligned text needs no width, which saves measuring it. y is the baseline, not the top
    // of the letters.
    const double width = how == align::left ? 0.0 : text_width(cr, text);
    cairo_move_to(cr,
                  how == align::right    ? x - width
                  : how == align::centre ? x - width / 2
                                         : x,
                  y);
    set_colour(cr, c);
    cairo_show_text(cr, text.c_str());
    // Showing text leaves a current point behind it; clearing the path keeps a later shape from
    // being joined to it.
    cairo_new_path(cr);
}

namespace {

// A word too wide for a line, such as a long path, in pieces that fit:
// broken after a '/' where it can be, else between characters (never
// inside one UTF-8 sequence).
std::vector<std::string> pieces_of(cairo_t *cr, const std::string &word, double width)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (std::size_t i = 0; i < word.size();) {
        std::size_t next = i + 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so next moves on to the start of
        // the following one.
        while (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xc0) == 0x80) {
            ++next;
        }
        const std::string longer = piece + word.substr(i, next - i);
        // An empty piece takes the character even if that alone is too wide, so the loop always
        // moves forward.
        if (!piece.empty() && text_width(cr, longer) > width) {
            const std::size_t slash = piece.rfind('/');
            // Breaks only where text remains after the slash, and not at a slash that opens the
            // piece, which would leave "/" alone on a line.
            if (slash != std::string::npos && slash + 1 < piece.size() && slash > 0) {
                pieces.push_back(piece.substr(0, slash + 1));
                piece = piece.substr(slash + 1) + word.substr(i, next - i);
            } else {
                pieces.push_back(piece);
                piece = word.substr(i, next - i);
            }
        } else {
            piece = longer;
        }
        i = next;
    }
    if (!piece.empty()) {
        pieces.push_back(piece);
    }
    return pieces;
}

} // namespace

double draw_wrapped(cairo_t *cr, double x, double y, double width, double line_height,
                    const std::string &text, colour c)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        const std::size_t end = space == std::string::npos ? text.size() : space;
        // Runs of spaces give empty words, which are skipped, so several spaces become one.
        if (end > at) {
            const std::string word = text.substr(at, end - at);
            if (text_width(cr, word) > width) {
                for (const std::string &piece : pieces_of(cr, word, width)) {
                    words.push_back(piece);
                }
            } else {
                words.push_back(word);
            }
        }
        at = end + 1;
    }
    std::string line;
    for (const std::string &word : words) {
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && text_width(cr, longer) > width) {
            draw_text(cr, x, y, line, c);
            y += line_height;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) {
        draw_text(cr, x, y, line, c);
        y += line_height;
    }
    // The baseline for whatever comes next; empty text returns y unchanged.
    return y;
}

void draw_line(cairo_t *cr, double x0, double y0, double x1, double y1, double width, colour c,
               double dash)
{
    // Saving and restoring keeps the line width and the dash pattern from reaching later strokes.
    cairo_save(cr);
    set_colour(cr, c);
    cairo_set_line_width(cr, width);
    if (dash > 0.0) {
        // With a single entry, dashes and gaps have the same length.
        cairo_set_dash(cr, &dash, 1, 0.0);
    }
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void fill_rectangle(cairo_t *cr, double x, double y, double w, double h, colour c, double alpha)
{
    // The colour stays set after the fill, so later drawing has to set its own.
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

} // namespace vftool
