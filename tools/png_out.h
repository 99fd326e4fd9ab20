// Writes a canvas as an 8-bit RGB PNG file.
#ifndef VORNELFOCUS_TOOL_PNG_OUT_H
#define VORNELFOCUS_TOOL_PNG_OUT_H

#include "canvas.h"

#include <string>

namespace vftool {

// False, with a one-line reason in *error, when the file cannot be written.
bool write_png(const std::string &path, const canvas &picture, std::string *error);

} // namespace vftool

#endif
