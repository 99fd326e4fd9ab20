// The peak picture, for a person who has not read the code: how the best
// setting of a sweep was found. It draws from the library's sweep report
// (cal_f_peak_report): every capture's focus value against its setting,
// the five handed to cal_f_peak and the two chords their answer comes
// from, the best setting in the verdict's colour (the headline is the
// verdict in the tool's words, as the caller gives it), a thumbnail of each
// capture with the region measured, and the captures in setting order. A
// failed sweep still draws what it has: a capture that could not be read
// is listed without a value, and a sweep without a usable value has no
// best setting to mark.
#ifndef VORNELFOCUS_TOOL_PICTURES_PEAK_PICTURE_H
#define VORNELFOCUS_TOOL_PICTURES_PEAK_PICTURE_H

#include "pictures/image_preview.h"
#include "vornelfocus.h"

#include <optional>
#include <string>
#include <vector>

namespace vftool {

constexpr int peak_picture_width = 880;

// The region of every capture that was measured (--roi), in the image's
// pixels.
struct picture_region {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The colours of the region's outline on the thumbnails, and of the part of
// it that entered the focus value.
constexpr int region_rgb[3] = {255, 60, 200};
constexpr int measured_rgb[3] = {40, 230, 255};

// One capture of the sweep.
struct peak_picture_capture {
    // Handed to cal_f_peak_report: the record's indexes (used, peak_index)
    // count the captures handed alone, in their order. One that could not
    // be read is drawn beside them without a value.
    bool handed = true;
    int setting = 0;
    int value = VORNELFOCUS_NO_PEAK;   // VORNELFOCUS_NO_PEAK or less: no usable value
    std::string name;                  // a file's name; empty: by its setting
    std::vector<std::string> warnings; // lines about it: why it has no value, its warnings
    // Its own report (cal_fpal_report); size 0 when it was not measured.
    // The rows and columns that entered the value are marked on the
    // thumbnail.
    vornelfocus_capture_report report{};
    // A small preview of the whole image (capture_thumbnail); an empty
    // one draws no thumbnail.
    image_preview thumbnail;
    // Drawn one by one, with its thumbnail and its row of the table; one
    // that is not is a point of the plot alone.
    bool pictured = true;
};

struct peak_picture_input {
    std::string title;
    // The verdict in a sentence, as the tool's text output leads with it
    // (sweep_headline); empty: how the answer was found.
    std::string headline;
    // cal_f_peak_report's record over the settings and values of the
    // captures handed, in their order: the five used, the answer, the
    // peak, the verdict that gives the colours and the confidence figure.
    vornelfocus_sweep_report report{};
    std::vector<peak_picture_capture> captures;
    std::vector<std::string> warnings; // about the sweep as a whole, in words
    // Words for the confidence figure (confidence_words); empty: the figure
    // is not shown.
    std::string confidence_words;
    std::optional<picture_region> region;
    std::optional<int> true_setting; // the setting known to be best (the demo's)
};

// A thumbnail of a capture held as a 48-bit image (the pixels biSize
// bytes after the header), no larger than the picture draws it: taken
// while the image is in memory, so a sweep keeps only the thumbnails.
image_preview capture_thumbnail(const vornelfocus_image_header *image, std::size_t bytes);

// Writes the picture to path (PNG, SVG or PDF by its name); false, with
// *error naming the path and the cause, when it cannot be written.
bool write_peak_picture(const std::string &path, const peak_picture_input &input,
                        std::string *error);

} // namespace vftool

#endif
