// The scenes of the accuracy evaluation: real photographs read from PNG
// files, turned into linear light (16 bits, what a sensor sees before it
// adds noise), and turned by quarter turns so that the rows the focus value
// measures hold other parts of the picture.
#ifndef VORNELFOCUS_ACCURACY_SCENES_H
#define VORNELFOCUS_ACCURACY_SCENES_H

#include <cstdint>
#include <string>
#include <vector>

namespace vfacc {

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

// How the detail of a scene lies with respect to the first rows that the
// focus value averages: compared are mean absolute differences of
// neighbouring samples, between columns and between rows.
struct detail_figures {
    double across_first = 0; // between columns, in the first `rows` rows
    double down_first = 0;   // between rows, in the first `rows` rows
    double across_all = 0;   // between columns, over the whole height
};
detail_figures measure_detail(const scene &s, int rows);

// The first `rows` rows of the scene (or all of them, if it has fewer).
scene top_rows(const scene &s, int rows);

} // namespace vfacc

#endif
