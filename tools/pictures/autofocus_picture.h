// The autofocus picture: how a run of the library's went, for a person who
// was not watching. Every capture's value against the setting the run
// asked for, numbered in the order taken and coloured by the run's phase,
// the setting it moved to in the verdict's colour (none when the run
// failed), the travel's ends, and the verdict as the headline, with the
// legend of the verdict's colours and the end's warnings; below, the
// captures in order.
#ifndef VORNELFOCUS_TOOL_PICTURES_AUTOFOCUS_PICTURE_H
#define VORNELFOCUS_TOOL_PICTURES_AUTOFOCUS_PICTURE_H

#include "vornelfocus.h"

#include <optional>
#include <string>
#include <vector>

namespace vftool {

constexpr int autofocus_picture_width = 880;

// The most captures the table below the plot lists (the plot shows all).
constexpr std::size_t autofocus_picture_rows = 120;

// One capture the run asked for, in the order taken.
struct autofocus_picture_point {
    int setting = 0;              // as asked
    int value = -1;               // the run's value; below 0: none (it could not be had)
    int phase = 0;                // VORNELFOCUS_PHASE_ of the step that asked for it
    int exposure_permille = 1000; // asked
    int file_setting = 0;         // of the capture that answered (a replay's nearest)
};

struct autofocus_picture_input {
    std::string title;
    std::string headline; // the end in a sentence, as the text ends with it
    std::string plan;     // the plan in a line
    std::string measure;  // its name, for the value axis
    int verdict = VORNELFOCUS_VERDICT_FAILED;
    std::optional<int> final_setting; // where the run moved; none when it failed
    int lowest = 0;                   // the travel
    int highest = 0;
    std::vector<autofocus_picture_point> points;
    std::vector<std::string> warnings; // of the run's end, in words, each once
};

// Writes the picture to path (PNG, SVG or PDF by its name); false, with
// *error naming the path and the cause, when it cannot be written.
bool write_autofocus_picture(const std::string &path, const autofocus_picture_input &input,
                             std::string *error);

} // namespace vftool

#endif
