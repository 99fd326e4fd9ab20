/*
 * Hands the canvas's pixels to libpng's simplified writer, which encodes and writes the file in
 * one call.
 */
#include "png_out.h"

#include <png.h>

#include <cstring>

namespace vftool {

bool write_png(const std::string &path, const canvas &picture, std::string *error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    // The row stride of 0 means rows packed without padding: 3 bytes a pixel, width pixels a row.
    if (png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr) == 0) {
        *error = "cannot write " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

} // namespace vftool
