#include "decode/jpeg_decode.h"

#include "decode/tiff_decode.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#if VORNELFOCUS_TOOL_JPEG
#include <csetjmp>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#endif

namespace vftool {

bool is_jpeg(const std::vector<unsigned char> &file)
{
    return file.size() >= 3 && file[0] == 0xff && file[1] == 0xd8 && file[2] == 0xff;
}

#if VORNELFOCUS_TOOL_JPEG

namespace {

// libjpeg's first error, and the way back from it. The routines that call
// setjmp below hold nothing with a destructor: libjpeg leaves them by
// longjmp.
struct jpeg_failure {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void keep_error(j_common_ptr info)
{
    auto *failure = reinterpret_cast<jpeg_failure *>(info->err);
    (*info->err->format_message)(info, failure->message);
    std::longjmp(failure->back, 1);
}

// A warning is data libjpeg made up (a file cut short, broken data): kept,
// and the rows it touched are not measured.
void keep_warning(j_common_ptr info, int level)
{
    auto *failure = reinterpret_cast<jpeg_failure *>(info->err);
    if (level < 0 && failure->message[0] == '\0') {
        (*info->err->format_message)(info, failure->message);
    }
}

struct jpeg_reader {
    jpeg_decompress_struct info{};
    jpeg_failure failure{};
    bool made = false;
    ~jpeg_reader()
    {
        if (made) {
            jpeg_destroy_decompress(&info);
        }
    }
};

// The header, read with three samples a pixel asked for (grey stays one).
bool read_header(jpeg_reader *r, const std::vector<unsigned char> &file)
{
    if (setjmp(r->failure.back)) {
        return false;
    }
    jpeg_create_decompress(&r->info);
    r->made = true;
    jpeg_mem_src(&r->info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&r->info, TRUE);
    // CMYK (a print program's, or a scanner's) is turned into RGB here:
    // libjpeg converts it to nothing else.
    if (r->info.jpeg_color_space == JCS_CMYK || r->info.jpeg_color_space == JCS_YCCK) {
        r->info.out_color_space = JCS_CMYK;
    } else if (r->info.jpeg_color_space != JCS_GRAYSCALE) {
        r->info.out_color_space = JCS_RGB;
    }
    return true;
}

bool start(jpeg_reader *r)
{
    if (setjmp(r->failure.back)) {
        return false;
    }
    jpeg_start_decompress(&r->info);
    return true;
}

// The image's rows it holds, through one row's buffer; the rest of the
// file is left unread.
bool read_rows(jpeg_reader *r, unsigned char *row, image48 *image)
{
    if (setjmp(r->failure.back)) {
        return false;
    }
    const int channels = r->info.output_components;
    for (int y = 0; y < image->rows; ++y) {
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&r->info, rows, 1) != 1) {
            return false;
        }
        for (int x = 0; x < image->width; ++x) {
            std::uint16_t *px = image->pixel(x, y);
            if (channels == 4) {
                // Files with Adobe's marker (nearly all) hold the inks
                // inverted, as Photoshop writes them: red is C x K / 255.
                const unsigned char *ink = row + static_cast<std::size_t>(x) * 4;
                const bool inverted = r->info.saw_Adobe_marker != 0;
                const unsigned k = inverted ? ink[3] : 255u - ink[3];
                for (int c = 0; c < 3; ++c) {
                    const unsigned v = inverted ? ink[c] : 255u - ink[c];
                    px[c] = static_cast<std::uint16_t>((v * k + 127) / 255 * 257);
                }
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const unsigned char v = row[static_cast<std::size_t>(x) * channels +
                                            static_cast<std::size_t>(channels == 1 ? 0 : c)];
                px[c] = static_cast<std::uint16_t>(v * 257);
            }
        }
    }
    jpeg_abort_decompress(&r->info);
    return true;
}

std::string libjpeg_says(const jpeg_reader &r)
{
    return r.failure.message[0] != '\0' ? std::string(": ") + r.failure.message : std::string();
}

bool decode_jpeg_file(const std::vector<unsigned char> &file, image48 *image, decode_error *error,
                      int rows_wanted)
{
    jpeg_reader r;
    r.info.err = jpeg_std_error(&r.failure.manager);
    r.failure.manager.error_exit = keep_error;
    r.failure.manager.emit_message = keep_warning;
    if (!read_header(&r, file)) {
        *error = {decode_fault::unreadable, "libjpeg cannot read it" + libjpeg_says(r)};
        return false;
    }
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(r.info.image_width) * r.info.image_height;
    if (pixels > decode_pixel_cap) {
        *error = {decode_fault::too_large,
                  "the header claims " + std::to_string(r.info.image_width) + " x " +
                      std::to_string(r.info.image_height) + " pixels, more than the " +
                      std::to_string(decode_pixel_cap) + " this tool decodes"};
        return false;
    }
    if (!start(&r) || (r.info.output_components != 1 && r.info.output_components != 3 &&
                       r.info.output_components != 4)) {
        *error = {decode_fault::unreadable, "libjpeg cannot decode it" + libjpeg_says(r)};
        return false;
    }
    *image =
        make_image48(static_cast<int>(r.info.output_width), static_cast<int>(r.info.output_height),
                     rows_wanted > 0 ? rows_wanted : -1);
    std::vector<unsigned char> row(static_cast<std::size_t>(r.info.output_width) *
                                   static_cast<std::size_t>(r.info.output_components));
    if (!read_rows(&r, row.data(), image) || r.failure.message[0] != '\0') {
        *error = {decode_fault::unreadable, "libjpeg cannot decode it" + libjpeg_says(r)};
        return false;
    }
    return true;
}

} // namespace

bool decode_jpeg(const std::vector<unsigned char> &file, image48 *image, decode_error *error,
                 int rows_wanted)
{
    *image = image48();
    try {
        if (decode_jpeg_file(file, image, error, rows_wanted)) {
            return true;
        }
    } catch (const std::bad_alloc &) {
        *error = {decode_fault::no_memory, "no memory for the decoded image"};
    }
    *image = image48();
    return false;
}

#else

bool decode_jpeg(const std::vector<unsigned char> &, image48 *image, decode_error *error, int)
{
    *image = image48();
    *error = {decode_fault::not_an_image, "a JPEG file, and JPEG is not in this build of the tool"};
    return false;
}

#endif

} // namespace vftool
