/*
 * Reads photographs into green planes and derives harder subjects from them. load_scene fills a
 * scene, and the functions that return one leave their input as it was, so they can be chained.
 * They keep green at width times height samples, row after row, which scene::at relies on for its
 * indexing.
 */
#include "scenes.h"

#include "simulate.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vfeval {

// Fills *out only after the whole file has been decoded, so a failed read leaves it unchanged and
// puts the path and libpng's message in *error.
bool load_scene(const std::string &path, scene *out, std::string *error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = path + ": " + image.message;
        return false;
    }
    // Must be set between the two read calls: the first fills in the file's own format, the second
    // converts to the one requested here.
    image.format = PNG_FORMAT_LINEAR_RGB;
    std::vector<std::uint16_t> rgb(3 * static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    const std::size_t slash = path.find_last_of('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // "photos/lamp.png" becomes "lamp". The match is case-sensitive, and a file called just ".png"
    // keeps its name.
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
    // Brings any count into 0 to 3, negative ones too: -1 becomes 3.
    const int turns = ((quarter_turns % 4) + 4) % 4;
    scene out;
    out.name = in.name;
    const bool sideways = turns % 2 == 1;
    out.width = sideways ? in.height : in.width;
    out.height = sideways ? in.width : in.height;
    out.green.resize(in.green.size());
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // The source position for this output sample, so each output sample is written exactly
            // once. For one turn of a scene 3 wide and 2 high, output (0, 0) reads (0, 1) and
            // output (1, 0) reads (0, 0).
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

double mean_level(const scene &s, int rows)
{
    // Fewer rows than asked for are averaged over those that exist; with none the result is 0.
    const int used = rows < s.height ? rows : s.height;
    double total = 0;
    for (int y = 0; y < used; ++y)
        for (int x = 0; x < s.width; ++x)
            total += s.at(x, y);
    return used > 0 ? total / (static_cast<double>(used) * s.width) : 0;
}

scene below_flat_rows(const scene &s, int flat_rows)
{
    return below_rows_of(s, flat_rows, static_cast<std::uint16_t>(std::lround(mean_level(s, 100))));
}

scene below_rows_of(const scene &s, int rows, std::uint16_t level)
{
    scene out = s;
    out.green.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(s.width), level);
    // The subject's rows move down unchanged, so the height has to grow by the same number of
    // rows.
    out.green.insert(out.green.end(), s.green.begin(), s.green.end());
    out.height = s.height + rows;
    return out;
}

scene black_row_bands(const scene &s)
{
    scene out = s;
    for (int y = 0; y < s.height; ++y)
        if (y % 10 < 6)
            std::fill_n(out.green.begin() + static_cast<std::ptrdiff_t>(y) * s.width, s.width, 0);
    return out;
}

scene with_bright_spots(const scene &s, double dimming, int top, int side, int pitch)
{
    scene out = s;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            std::uint16_t &v =
                out.green[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) +
                          static_cast<std::size_t>(x)];
            // Adding half a side centres the spots on multiples of pitch. With side 10 and pitch
            // 100 they cover columns 0 to 4, then 95 to 104, the first being cut by the left edge.
            const bool spot = y >= top && y < top + side && (x + side / 2) % pitch < side;
            // Spots ignore the dimming; elsewhere it must lie within 0 to 1 for the product to fit
            // 16 bits.
            v = spot ? 65535 : static_cast<std::uint16_t>(std::lround(v * dimming));
        }
    return out;
}

scene with_fine_texture(const scene &s, std::uint64_t seed)
{
    scene out = s;
    random_stream texture(seed);
    // One draw per sample in row order, so the same seed and size give the same texture. A sample
    // of 60000 times 1.4 would be 84000 and is held at 65535.
    for (std::uint16_t &v : out.green)
        v = static_cast<std::uint16_t>(
            std::min(65535L, std::lround(v * texture.uniform(0.6, 1.4))));
    return out;
}

scene rows_made_constant(const scene &s)
{
    scene out = s;
    for (int y = 0; y < s.height; ++y) {
        double total = 0;
        for (int x = 0; x < s.width; ++x)
            total += s.at(x, y);
        // A row of 10, 20 and 60 becomes three samples of 30, so the differences between rows
        // survive while those along a row vanish.
        const std::uint16_t level = static_cast<std::uint16_t>(std::lround(total / s.width));
        std::fill_n(out.green.begin() + static_cast<std::ptrdiff_t>(y) * s.width, s.width, level);
    }
    return out;
}

scene top_rows(const scene &s, int rows)
{
    scene out = s;
    if (rows < s.height) {
        out.height = rows;
        // Rows are stored top first, so cutting the end of the list removes the lowest ones.
        out.green.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(s.width));
    }
    return out;
}

} // namespace vfeval
