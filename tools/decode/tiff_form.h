// What in a TIFF file's form the library's reader does not take, as libtiff
// reads it.
#ifndef VORNELFOCUS_TOOL_TIFF_FORM_H
#define VORNELFOCUS_TOOL_TIFF_FORM_H

#include <tiffio.h>

#include <string>
#include <vector>

namespace vftool {

// In plain words (byte order, compression by name, tiles, planes, bits a
// sample, samples a pixel), as libtiff reads the first directory; empty
// when libtiff finds nothing of the kind or cannot read the file.
std::string tiff_form_cause(const std::vector<unsigned char> &file);

// The same of a file libtiff has open already (as the decoder has it).
std::string tiff_form_cause(TIFF *tiff);

} // namespace vftool

#endif
