/*
 * Writes a picture to a PNG, SVG or PDF file through cairo and supplies the drawing helpers that
 * such a picture is made of. write_picture takes the format from the file name, runs the caller's
 * draw function once on a scratch surface to learn the height, then runs it again on the real
 * surface, whose bytes reach the file through write_chunk. The helpers work on the cairo context
 * they are given, and those that measure or draw text use the font last set there, so set_font has
 * to come first.
 */
#include "canvas/canvas.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#if VORNELFOCUS_CANVAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <vector>

namespace vftool {

namespace {

constexpr colour paper = rgb8(252, 252, 249);

// Only text is lowered before comparing, so end must be given in lower case: "PLOT.PNG" ends with
// ".png".
bool ends_with(const std::string &text, const std::string &end)
{
    if (text.size() < end.size()) {
        return false;
    }
    for (std::size_t i = 0; i < end.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[text.size() - end.size() + i]);
        if (std::tolower(c) != end[i]) {
            return false;
        }
    }
    return true;
}

// Cairo and fontconfig keep their fonts until the process ends; giving
// them back at exit lets leak checkers see that the tool loses nothing.
// (A cairo that draws through Windows' own fonts has no fontconfig.)
void release_font_caches()
{
    // Cairo goes first because its cached fonts still refer to fontconfig's objects.
    cairo_debug_reset_static_data();
#if VORNELFOCUS_CANVAS_FONTCONFIG
    FcFini();
#endif
}

// The open picture file, written by cairo through write_chunk; errno of
// the first failed write is kept, since cairo reports only that one failed.
struct picture_file {
    std::FILE *file = nullptr;
    int failure = 0;
};

// Cairo calls this with each run of bytes, closure being the picture_file. Once a write has failed
// nothing more is written, so a later error cannot replace the first. fwrite need not set errno,
// hence the clearing beforehand and EIO as the fallback.
cairo_status_t write_chunk(void *closure, const unsigned char *data, unsigned int length)
{
    auto *out = static_cast<picture_file *>(closure);
    if (out->failure != 0) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
    errno = 0;
    if (std::fwrite(data, 1, length, out->file) != length) {
        out->failure = errno != 0 ? errno : EIO;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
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
    // The height that draw returns is ignored here, since the surface already has its size.
    draw(cr);
    // A cairo context keeps its first error and ignores later calls, so one look after all the
    // drawing is enough. It must come before the context is destroyed.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    return status;
}

// Draws the picture into out: the status of the drawing or of the writes.
cairo_status_t draw_into(picture_file *out, picture_format format, int width, double height,
                         const std::function<double(cairo_t *)> &draw)
{
    cairo_surface_t *surface = nullptr;
    switch (format) {
    case picture_format::png:
        // The height was rounded up to a whole number by write_picture, so the cast drops nothing.
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, static_cast<int>(height));
        break;
    case picture_format::svg:
        surface = cairo_svg_surface_create_for_stream(write_chunk, out, width, height);
        break;
    case picture_format::pdf:
        surface = cairo_pdf_surface_create_for_stream(write_chunk, out, width, height);
        break;
    }
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = draw_on(surface, width, height, draw);
    }
    if (status == CAIRO_STATUS_SUCCESS && format == picture_format::png) {
        // Only PNG needs this step: the SVG and PDF surfaces send their bytes to write_chunk
        // themselves.
        status = cairo_surface_write_to_png_stream(surface, write_chunk, out);
    }
    // Finishing makes the SVG and PDF surfaces write out what they still hold, so a failed write
    // may show only now. That is why the surface's status is read again, unless an earlier error
    // is already being returned.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_status(surface);
    }
    cairo_surface_destroy(surface);
    return status;
}

} // namespace

// Leaves *format untouched when it returns false.
bool picture_format_of(const std::string &path, picture_format *format)
{
    const struct {
        const char *end;
        picture_format format;
    } names[] = {{".png", picture_format::png},
                 {".svg", picture_format::svg},
                 {".pdf", picture_format::pdf}};
    for (const auto &n : names) {
        // The length test asks for something before the ending: "a.png" passes, ".png" alone does
        // not.
        if (path.size() > 4 && ends_with(path, n.end)) {
            *format = n.format;
            return true;
        }
    }
    return false;
}

// An empty result means the name can be used, so a caller can check an option before doing any
// work.
std::string picture_name_problem(const std::string &option, const std::string &path)
{
    picture_format format{};
    if (picture_format_of(path, &format)) {
        return std::string();
    }
    return option + " takes a file whose name ends in .png, .svg or .pdf (the format), not '" +
           path + "'";
}

// Since draw runs twice, it must give the same layout and height both times and must not rely on
// being called once. On failure *error holds the message; on success it is not touched.
bool write_picture(const std::string &path, int width, const std::function<double(cairo_t *)> &draw,
                   std::string *error)
{
    picture_format format{};
    if (!picture_format_of(path, &format)) {
        *error = "cannot write " + path + ": " + picture_name_problem("a picture", path);
        return false;
    }
    // A static local is initialised once, so the exit handler is registered a single time however
    // many pictures are written.
    static const bool releases_at_exit = std::atexit(release_font_caches) == 0;
    (void)releases_at_exit;
    // The first pass only measures: text widths and the height used.
    cairo_surface_t *scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t *measure = cairo_create(scratch);
    // A used height of 300.2 becomes 301, and an empty drawing still gets a height of 1.
    const double height = std::ceil(std::max(1.0, draw(measure)));
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);

    picture_file out;
    errno = 0;
    out.file = std::fopen(path.c_str(), "wb");
    if (out.file == nullptr) {
        *error = "cannot write " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    const cairo_status_t status = draw_into(&out, format, width, height, draw);
    errno = 0;
    // fclose writes out what stdio still buffers, so a full disk may be noticed only here. An
    // error already kept from write_chunk takes precedence.
    if (std::fclose(out.file) != 0 && out.failure == 0) {
        out.failure = errno != 0 ? errno : EIO;
    }
    if (status == CAIRO_STATUS_SUCCESS && out.failure == 0) {
        return true;
    }
    *error = "cannot write " + path + ": " +
             (out.failure != 0 ? std::strerror(out.failure) : cairo_status_to_string(status));
    // A partial file is no picture; a device or pipe named as the picture
    // is left alone.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) {
        std::remove(path.c_str());
    }
    return false;
}

void set_colour(cairo_t *cr, colour c)
{
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// The font stays in force on cr until it is set again or an enclosing save is restored.
void set_font(cairo_t *cr, double size, bool bold)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
#if !VORNELFOCUS_CANVAS_FONTCONFIG
    // Windows' own fonts: each glyph's advance as the face has it, not the
    // wider one Windows fits to the pixels, so that text wraps where it
    // does on Linux and the picture has the same size.
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
#endif
}

// Gives the advance, not the width of the ink, so spaces at the ends count and the result tells
// where following text would start.
double text_width(cairo_t *cr, const std::string &text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

// A result longer than 63 characters is cut to fit the buffer. decimal(2.5, 2) gives "2.50".
std::string decimal(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// y is the baseline of the text; x is its left end, centre or right end, as how says.
void draw_text(cairo_t *cr, double x, double y, const std::string &text, colour c, align how)
{
    const double width = how == align::left ? 0.0 : text_width(cr, text);
    cairo_move_to(cr,
                  how == align::right    ? x - width
                  : how == align::centre ? x - width / 2
                                         : x,
                  y);
    set_colour(cr, c);
    cairo_show_text(cr, text.c_str());
    // cairo_show_text leaves a current point behind the text. Without clearing it, the next
    // cairo_arc, as in draw_dot, would begin with a line from there.
    cairo_new_path(cr);
}

// The quarter turn makes the text read from bottom to top, centred on y. The restore undoes the
// turn and the colour.
void draw_upright(cairo_t *cr, double x, double y, const std::string &text, colour c)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -std::numbers::pi / 2);
    draw_text(cr, 0, 0, text, c, align::centre);
    cairo_restore(cr);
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
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are taken together with
        // the byte that leads them.
        while (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xc0) == 0x80) {
            ++next;
        }
        const std::string longer = piece + word.substr(i, next - i);
        // The test for an empty piece lets a single character wider than the line through, so no
        // empty piece is ever stored.
        if (!piece.empty() && text_width(cr, longer) > width) {
            const std::size_t slash = piece.rfind('/');
            // If "/usr/shar" is the first text too wide, "/usr/" is stored and "shar" carries on.
            // A slash at the very start is no place to break, as it would leave "/" alone; one at
            // the very end needs no special case, since the whole piece is then stored.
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

// Returns the baseline for whatever follows, one line_height below the last line drawn, or y
// unchanged if text holds no words.
double draw_wrapped(cairo_t *cr, double x, double y, double width, double line_height,
                    const std::string &text, colour c)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        const std::size_t end = space == std::string::npos ? text.size() : space;
        if (end > at) {
            const std::string word = text.substr(at, end - at);
            if (text_width(cr, word) > width) {
                for (const std::string &piece : pieces_of(cr, word, width)) {
                    // Two neighbouring pieces are together too wide for a line, which is why they
                    // were split, so the loop below does not join them again with a space.
                    words.push_back(piece);
                }
            } else {
                words.push_back(word);
            }
        }
        // Steps over the space, or past the end of the text, which ends the loop. Several spaces
        // in a row give empty words, which the test above drops, so they are drawn as one.
        at = end + 1;
    }
    std::string line;
    for (const std::string &word : words) {
        const std::string longer = line.empty() ? word : line + " " + word;
        // A line always takes its first word, whatever its width, so an empty line is never drawn.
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
    return y;
}

// A dash above zero is the length of both the strokes and the gaps; otherwise the line is solid.
// The save and restore keep the dash from reaching later strokes.
void draw_line(cairo_t *cr, double x0, double y0, double x1, double y1, double width, colour c,
               double dash)
{
    cairo_save(cr);
    set_colour(cr, c);
    cairo_set_line_width(cr, width);
    if (dash > 0.0) {
        cairo_set_dash(cr, &dash, 1, 0.0);
    }
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void fill_rectangle(cairo_t *cr, double x, double y, double w, double h, colour c, double alpha)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// The stroke is centred on the edge, so half of width falls outside the rectangle.
void stroke_rectangle(cairo_t *cr, double x, double y, double w, double h, double width, colour c)
{
    set_colour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_rectangle(cr, x, y, w, h);
    cairo_stroke(cr);
}

// Stops at the end of the shorter list: three xs with two ys draw one segment. When xs is not
// empty, ys must hold at least one value, as the first point is read before the loop.
void draw_polyline(cairo_t *cr, const std::vector<double> &xs, const std::vector<double> &ys,
                   double width, colour c)
{
    if (xs.empty()) {
        return;
    }
    set_colour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, xs[0], ys[0]);
    for (std::size_t i = 1; i < xs.size() && i < ys.size(); ++i) {
        cairo_line_to(cr, xs[i], ys[i]);
    }
    cairo_stroke(cr);
}

void draw_dot(cairo_t *cr, double x, double y, double radius, colour c)
{
    set_colour(cr, c);
    cairo_arc(cr, x, y, radius, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
}

void draw_ring(cairo_t *cr, double x, double y, double radius, colour c)
{
    set_colour(cr, c);
    cairo_set_line_width(cr, 1.5);
    cairo_arc(cr, x, y, radius, 0, 2 * std::numbers::pi);
    cairo_stroke(cr);
}

// x is the middle of the base and the tip lies dir * length from it: with x = 100, length 8 and
// dir = -1 the tip is at 92, pointing left.
void draw_arrowhead(cairo_t *cr, double x, double y, double dir, double length, double half_height,
                    colour c)
{
    set_colour(cr, c);
    cairo_move_to(cr, x + dir * length, y);
    cairo_line_to(cr, x, y - half_height);
    cairo_line_to(cr, x, y + half_height);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Gives the smallest 1, 2 or 5 times a power of ten that is not below span, so span is the least
// distance wanted between ticks. For 30 the power is 10 and the result 50; for 70 even 50 is too
// small, so the last line gives 100.
double tick_step(double span)
{
    // Written as a negation so that NaN also takes this way out, along with zero and negative
    // spans, for which log10 gives no usable power.
    if (!(span > 0.0)) {
        return 1.0;
    }
    const double power = std::pow(10.0, std::floor(std::log10(span)));
    for (const double m : {1.0, 2.0, 5.0}) {
        if (m * power >= span) {
            return m * power;
        }
    }
    return 10.0 * power;
}

} // namespace vftool
