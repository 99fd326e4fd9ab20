// The scenes of the evaluation: real photographs read from PNG files,
// turned into linear light (16 bits, what a sensor sees before it adds
// noise), turned by quarter turns so that the rows the focus value measures
// hold other parts of the picture, and made harder on purpose (detail only
// below a flat area, only horizontal edges).
#ifndef VORNELFOCUS_EVALUATION_SCENES_H
#define VORNELFOCUS_EVALUATION_SCENES_H

#include <cstdint>
#include <string>
#include <vector>

namespace vfeval {

// The green channel of a photograph in linear light, 0 (black) to 65535
// (the brightest the file can hold), rows top first.
struct scene {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> green;

    std::uint16_t at(int x, int y) const
    {
        return green[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)];
    }
};

// Reads a PNG file (grey, colour, palette, with or without alpha; alpha is
// dropped) through libpng, which undoes the file's gamma (sRGB unless the
// file says otherwise) into 16-bit linear samples.
bool load_scene(const std::string &path, scene *out, std::string *error);

// The scene turned clockwise by quarter_turns quarter turns (0 to 3).
scene turn_scene(const scene &in, int quarter_turns);

// The subject with `flat_rows` rows of flat grey above it, at the mean
// level of its own first rows: what the measured rows see when the detail
// lies lower in the frame.
scene below_flat_rows(const scene &s, int flat_rows);

// The subject with `rows` rows of the given level above it.
scene below_rows_of(const scene &s, int rows, std::uint16_t level);

// The subject with bands of black rows through it: of every 10 rows, the
// first 6 black. The median row of such a capture is a black one.
scene black_row_bands(const scene &s);

// The subject at `dimming` of its light, with white spots (65535) of
// `side` x `side` samples from row `top`, one every `pitch` columns: bright
// lamps or glints that an exposure of 1 / dimming over-exposes, beside the
// rest in good light.
scene with_bright_spots(const scene &s, double dimming, int top, int side, int pitch);

// The subject with a texture of single samples over it (each sample
// times 0.6 to 1.4, drawn from `seed`): detail at the finest scale, as a
// satellite picture of fields and roofs has, which the first blur takes.
scene with_fine_texture(const scene &s, std::uint64_t seed);

// The subject with every row made constant (its mean): only horizontal
// edges are left, which differences between columns cannot see.
scene rows_made_constant(const scene &s);

// The mean sample of the first `rows` rows.
double mean_level(const scene &s, int rows);

// The first `rows` rows of the scene (or all of them, if it has fewer).
scene top_rows(const scene &s, int rows);

} // namespace vfeval

#endif
