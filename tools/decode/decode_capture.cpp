/*
 * Picks a decoder by the file's leading bytes, trying TIFF, then PNG, then JPEG, and hands it the
 * whole file. The decoder's own result and error go straight back to the caller. A file that no
 * test accepts gives an empty image and a cause that quotes its first bytes.
 */
#include "decode/decode_capture.h"

#include "decode/jpeg_decode.h"
#include "decode/png_decode.h"
#include "decode/tiff_decode.h"

#include <cstdio>
#include <string>

namespace vftool {

namespace {

bool is_tiff(const std::vector<unsigned char> &file)
{
    if (file.size() < 4) {
        return false;
    }
    const bool little = file[0] == 'I' && file[1] == 'I' && file[3] == 0;
    const bool big = file[0] == 'M' && file[1] == 'M' && file[2] == 0;
    // The version's low byte is third in a little-endian file (49 49 2a 00) and fourth in a
    // big-endian one (4d 4d 00 2a); 42 is classic TIFF, 43 BigTIFF. Without either byte-order mark
    // the value picked here has no effect.
    const unsigned char version = little ? file[2] : file[3];
    return (little || big) && (version == 42 || version == 43);
}

// The first bytes of a file that is neither, in hexadecimal.
std::string first_bytes(const std::vector<unsigned char> &file)
{
    std::string out;
    for (std::size_t i = 0; i < file.size() && i < 4; ++i) {
        // Two digits and the terminating zero need three of these.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", file[i]);
        if (i > 0) {
            out += ' ';
        }
        out += hex;
    }
    return out;
}

} // namespace

bool decode_capture(const std::vector<unsigned char> &file, image48 *image, decode_error *error,
                    int rows_wanted, std::string *tiff_form)
{
    // Cleared before the dispatch, since only decode_tiff is handed it.
    if (tiff_form != nullptr) {
        tiff_form->clear();
    }
    if (is_tiff(file)) {
        return decode_tiff(file, image, error, rows_wanted, tiff_form);
    }
    if (is_png(file)) {
        return decode_png(file, image, error, rows_wanted);
    }
    if (is_jpeg(file)) {
        return decode_jpeg(file, image, error, rows_wanted);
    }
    *image = image48();
    // Appended, not added: g++ 12 warns wrongly (restrict) of "..." + a temporary.
    std::string cause = "the file is empty";
    if (!file.empty()) {
        cause = "neither a TIFF, a PNG nor a JPEG file (it starts with the bytes ";
        cause += first_bytes(file);
        cause += ")";
    }
    *error = {decode_fault::not_an_image, cause};
    return false;
}

} // namespace vftool
