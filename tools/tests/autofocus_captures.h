// Captures for the autofocus tests: a target of bars both ways at a known
// focus, captured at settings lowest to highest and written as a folder of
// capture-SETTING.tif files, as a replay takes them.
#ifndef VORNELFOCUS_TOOL_TESTS_AUTOFOCUS_CAPTURES_H
#define VORNELFOCUS_TOOL_TESTS_AUTOFOCUS_CAPTURES_H

#include "decode/image48.h"
#include "decode/tiff_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace autofocus_tests {

namespace fs = std::filesystem;

constexpr int lowest = 700;
constexpr int highest = 1300;
constexpr int spacing = 10;
constexpr int focus = 1130; // above the middle fifth (940 to 1060): the run must go there
constexpr int near_enough = 20;

// A square wave of periods from 4 to 24 pixels across n, blurred by a
// Gaussian of sigma: the lens's spread at some distance from focus.
inline std::vector<double> blurred_bars(int n, double sigma)
{
    std::vector<double> wave(static_cast<std::size_t>(n)), out(wave.size());
    for (int x = 0; x < n; ++x) {
        const int period = 4 + 4 * (x * 6 / n);
        wave[static_cast<std::size_t>(x)] = (x / (period / 2)) % 2 == 0 ? 1.0 : -1.0;
    }
    const int reach = static_cast<int>(std::ceil(3 * sigma));
    for (int x = 0; x < n; ++x) {
        double sum = 0, weight = 0;
        for (int d = -reach; d <= reach; ++d) {
            const int at = std::clamp(x + d, 0, n - 1);
            const double w = std::exp(-0.5 * d * d / (sigma * sigma));
            sum += w * wave[static_cast<std::size_t>(at)];
            weight += w;
        }
        out[static_cast<std::size_t>(x)] = sum / weight;
    }
    return out;
}

// A capture at setting of a target of bars both ways, sharp at focus and
// blurring steadily away from it (no step in the blur), with a little
// noise, the same in every capture; light scales its brightness.
inline vftool::image48 target_capture(int setting, double light)
{
    constexpr int width = 320, height = 120;
    // Faster on one side than the other, as a lens's blur is: no two
    // captures either side of focus give one value.
    const double sigma = 0.6 + std::abs(setting - focus) / (setting < focus ? 15.0 : 11.0);
    const std::vector<double> across = blurred_bars(width, sigma),
                              down = blurred_bars(height, sigma);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> noise(-2, 2);
    vftool::image48 image = vftool::make_image48(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double g = light * (24000 + 12000 * across[static_cast<std::size_t>(x)] *
                                                  down[static_cast<std::size_t>(y)]);
            std::uint16_t *px = image.pixel(x, y);
            px[1] = static_cast<std::uint16_t>(std::max(0l, std::lround(g) + noise(random)));
            px[0] = px[2] = static_cast<std::uint16_t>(px[1] * 9 / 10);
        }
    }
    return image;
}

inline std::string capture_name(int setting)
{
    std::string name = "capture-";
    name += std::to_string(setting);
    name += ".tif";
    return name;
}

// A folder of captures at lowest to highest under base, made once: into a
// folder of this process's own, then renamed into place, so that tests run
// side by side never see half of it.
inline fs::path capture_folder(const fs::path &base, const char *name, double light)
{
    const fs::path folder = base / name;
    if (fs::exists(folder)) {
        return folder;
    }
    const fs::path making =
        folder.string() + ".making." +
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    fs::remove_all(making);
    fs::create_directories(making);
    for (int s = lowest; s <= highest; s += spacing) {
        std::string error;
        EXPECT_TRUE(vftool::write_tiff48((making / capture_name(s)).string(),
                                         target_capture(s, light), &error))
            << error;
    }
    std::error_code taken;
    fs::rename(making, folder, taken);
    if (taken) {
        fs::remove_all(making); // another test's folder is in place
    }
    return folder;
}

} // namespace autofocus_tests

#endif
