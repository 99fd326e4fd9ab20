// What a picture's file name says: its format, or why it names none. No
// cairo here, so that a tool built without pictures still checks --report
// (and says that it cannot draw).
#ifndef VORNELFOCUS_CANVAS_PICTURE_NAME_H
#define VORNELFOCUS_CANVAS_PICTURE_NAME_H

#include <string>

namespace vftool {

enum class picture_format {
    png,
    svg,
    pdf
};

// The format named by the end of path: ".png", ".svg" or ".pdf", in any
// case. False for any other name.
bool picture_format_of(const std::string &path, picture_format *format);

// Why path cannot name a picture, for a usage error of option; empty when
// it can.
std::string picture_name_problem(const std::string &option, const std::string &path);

} // namespace vftool

#endif
