// The pictures of a tool built without cairo (the Windows tool): every
// name given to --report gets one line saying so, a usage error, and no
// picture is ever drawn.
#include "canvas/picture_name.h"
#include "pictures/autofocus_picture.h"
#include "pictures/peak_picture.h"
#include "pictures/scan_picture.h"

namespace vftool {

namespace {

const char *const not_in_this_build = "pictures are not in this build (it has no cairo to draw "
                                      "them with)";

} // namespace

bool picture_format_of(const std::string &, picture_format *)
{
    return false;
}

std::string picture_name_problem(const std::string &option, const std::string &)
{
    return option + ": " + not_in_this_build;
}

image_preview capture_thumbnail(const vornelfocus_image_header *, std::size_t)
{
    return image_preview();
}

bool write_peak_picture(const std::string &, const peak_picture_input &, std::string *error)
{
    *error = not_in_this_build;
    return false;
}

bool write_autofocus_picture(const std::string &, const autofocus_picture_input &,
                             std::string *error)
{
    *error = not_in_this_build;
    return false;
}

bool write_scan_picture(const std::string &, const scan_picture_input &, std::string *error)
{
    *error = not_in_this_build;
    return false;
}

std::string scan_caption(const vornelfocus_scan_report &)
{
    return std::string();
}

} // namespace vftool
