// f_set_pos_copy: the open scan's image as f_set_pos_cal will score it, for
// a host (or the tool) that shows it.
#include "vornelfocus.h"

#include "platform/bytes.h"
#include "scan/scan_rows.h"
#include "scan/scan_state.h"

#include <cstdint>
#include <cstring>

using namespace vornelfocus;

extern "C" {

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_copy(vornelfocus_image_header *image,
                                                    unsigned int size)
{
    if (g_scan_open != 1) {
        return 0;
    }
    const std::int32_t rows = load_i32(g_scan_image + offset_bi_height);
    const std::size_t needed = header_size + scan_row_bytes * static_cast<std::size_t>(rows);
    if (image != nullptr && size >= needed) {
        // The scan image's header holds only the fields the scoring reads:
        // the copy gets a whole one, with the pixels right behind it.
        vornelfocus_image_header header{};
        header.biSize = static_cast<unsigned int>(header_size);
        header.biWidth = scan_width;
        header.biHeight = rows;
        header.biPlanes = 1;
        header.biBitCount = 48;
        header.biSizeImage = static_cast<unsigned int>(needed - header_size);
        auto *out = reinterpret_cast<unsigned char *>(image);
        std::memcpy(out, &header, sizeof header);
        std::memcpy(out + header_size, g_scan_image + header_size, needed - header_size);
    }
    return static_cast<int>(needed);
}

} // extern "C"
