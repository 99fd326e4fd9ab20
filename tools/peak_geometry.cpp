/*
 * Runs the library's find_focus_peak on the samples and copies what it finds into the tool's own
 * struct, so that code that draws needs no library type.
 */
#include "peak_geometry.h"

#include "focus_peak.h"

namespace vftool {

peak_geometry find_peak_geometry(const int position[peak_samples], const int value[peak_samples])
{
    vornelfocus::focus_peak found;
    vornelfocus::find_focus_peak(position, value, &found);
    peak_geometry g;
    for (int i = 0; i < peak_samples; ++i) {
        g.position[i] = found.position[i];
        g.value[i] = found.value[i];
    }
    g.peak = found.peak;
    g.interpolated = found.interpolated;
    // Every position here lies between the smallest and the largest sample.
    const auto as_chord = [](const vornelfocus::peak_chord &c) {
        return chord{c.level, static_cast<int>(c.from), static_cast<int>(c.to),
                     static_cast<int>(c.centre)};
    };
    g.outer = as_chord(found.outer);
    g.inner = as_chord(found.inner);
    // Held in a long long, so it is not narrowed to int as the chord ends are.
    g.centre = found.result;
    return g;
}

} // namespace vftool
