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

// The subject with every row made constant (its mean): only horizontal
// edges are left, which differences between columns cannot see.
scene rows_made_constant(const scene &s);

// The mean sample of the first `rows` rows.
double mean_level(const scene &s, int rows);

// The first `rows` rows of the scene (or all of them, if it has fewer).
scene top_rows(const scene &s, int rows);

} // namespace vfeval

#endif
