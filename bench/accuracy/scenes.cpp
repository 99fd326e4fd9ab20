/*
 * Decodes a photograph into a plane of 16-bit linear green samples and derives turned or shortened
 * copies and detail figures from it. Loading fills the caller's scene only after the whole file
 * has decoded, so a failure leaves it untouched and sets the error text. The other functions take
 * a scene by const reference and return new values, so they can be chained in any order.
 */
#include "scenes.h"

#include <png.h>

#include <cmath>
#include <cstdlib>

namespace vfacc {

bool load_scene(const std::string &path, scene *out, std::string *error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = path + ": " + image.message;
        return false;
    }
    // Must be set between the two libpng calls: it makes the second one deliver three 16-bit
    // linear samples per pixel, which is why green sits at 3 * i + 1 below.
    image.format = PNG_FORMAT_LINEAR_RGB;
    std::vector<std::uint16_t> rgb(3 * static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    const std::size_t slash = path.find_last_of('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // Case-sensitive: "a/b.png" gives "b", but "b.PNG" keeps its ending.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
        name.resize(name.size() - 4);
    out->name = name;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->green.resize(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < out->green.size(); ++i)
        out->green[i] = rgb[3 * i + 1];
    return true;
}

scene turn_scene(const scene &in, int quarter_turns)
{
    // Brings negative and large counts into 0 to 3: -1 becomes 3, 5 becomes 1.
    const int turns = ((quarter_turns % 4) + 4) % 4;
    scene out;
    out.name = in.name;
    const bool sideways = turns % 2 == 1;
    out.width = sideways ? in.height : in.width;
    out.height = sideways ? in.width : in.height;
    out.green.resize(in.green.size());
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Each output position looks up its source. For a 3 by 2 input turned once, output (0,
            // 0) reads (0, 1), the bottom left; turned three times, it reads (2, 0), the top
            // right.
            int sx = x, sy = y;
            switch (turns) {
            case 1: // clockwise: the left column becomes the top row
                sx = y;
                sy = in.height - 1 - x;
                break;
            case 2:
                sx = in.width - 1 - x;
                sy = in.height - 1 - y;
                break;
            case 3:
                sx = in.width - 1 - y;
                sy = x;
                break;
            default:
                break;
            }
            out.green[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                      static_cast<std::size_t>(x)] = in.at(sx, sy);
        }
    return out;
}

detail_figures measure_detail(const scene &s, int rows)
{
    detail_figures d;
    const int first = rows < s.height ? rows : s.height;
    double across_first = 0, down_first = 0, across_all = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x + 1 < s.width; ++x) {
            const double across = std::abs(static_cast<int>(s.at(x + 1, y)) - s.at(x, y));
            across_all += across;
            if (y < first) {
                across_first += across;
                // The neighbour may lie just past the first rows: with rows = 100, row 99 is
                // compared with row 100 if the scene has one.
                if (y + 1 < s.height)
                    down_first += std::abs(static_cast<int>(s.at(x, y + 1)) - s.at(x, y));
            }
        }
    // Both directions use the same width - 1 columns, so they share this divisor.
    const double per_row = s.width - 1;
    d.across_first = across_first / (per_row * first);
    d.down_first = down_first / (per_row * first);
    d.across_all = across_all / (per_row * s.height);
    return d;
}

scene top_rows(const scene &s, int rows)
{
    scene out = s;
    // Rows are stored top first, so cutting the tail keeps the top ones.
    if (rows < s.height) {
        out.height = rows;
        out.green.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(s.width));
    }
    return out;
}

} // namespace vfacc
