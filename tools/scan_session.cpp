/*
 * Takes a scan's pieces one after another and gives each to two runs: first the loaders, working
 * on outcome->scan_image, then the exported entry point. The image's header carries the row count,
 * so reading it before and after a load tells what the piece added. Messages of both runs are
 * caught; the loader's is kept as the piece's refusal. After the last piece, whose entry-point
 * call has finish 1, the tool's image is scored and cut to the stored rows.
 */
#include "scan_session.h"

#include "cli.h"

#include "bytes.h"
#include "scan_rows.h"
#include "tiff_read.h"
#include "vornelfocus.h"

#include <cstring>

namespace vftool {

namespace {

int stored_rows(const std::vector<unsigned char> &scan_image)
{
    return vornelfocus::load_i32(scan_image.data() + vornelfocus::offset_bi_height);
}

int call_entry_point(const scan_piece &piece, int finish)
{
    if (piece.is_tiff) {
        return f_set_pos_tiff_sized(finish, piece.data, static_cast<unsigned int>(piece.size));
    }
    return f_set_pos(finish, reinterpret_cast<const unsigned short *>(piece.data), piece.samples,
                     piece.width, piece.line_count);
}

} // namespace

bool run_scan(const std::vector<scan_piece> &pieces, scan_outcome *outcome, std::string *error)
{
    std::vector<unsigned char> &image = outcome->scan_image;
    image.assign(vornelfocus::scan_image_bytes, 0);
    vornelfocus::start_scan_image(image.data());
    outcome->pieces.clear();

    // A scan with no pieces is still one finishing call, as a host would make it.
    const std::vector<scan_piece> calls = pieces.empty() ? std::vector<scan_piece>(1) : pieces;
    int entry_result = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const scan_piece &piece = calls[i];
        const int finish = i + 1 == calls.size() ? 1 : 0;
        piece_outcome done;
        done.rows_before = stored_rows(image);
        done.refusal = one_line(library_messages([&] {
            if (piece.is_tiff) {
                vornelfocus::read_tiff_sized(image.data(), 0, piece.data, piece.size);
            } else {
                vornelfocus::read_raw_lines(image.data(), 0,
                                            reinterpret_cast<const std::uint16_t *>(piece.data),
                                            piece.samples, piece.width, piece.line_count);
            }
        }));
        done.rows_after = stored_rows(image);
        // The host's call prints the same message; the tool's copy is the one shown.
        library_messages([&] { entry_result = call_entry_point(piece, finish); });
        if (entry_result == VORNELFOCUS_NO_MEMORY) {
            *error = "the library could not get memory for the scan image";
            return false;
        }
        // The single default piece of an empty scan is not reported, so outcome->pieces keeps the
        // size and order of the pieces given.
        if (!pieces.empty()) {
            outcome->pieces.push_back(done);
        }
    }
    outcome->entry_result = entry_result;
    outcome->rows = stored_rows(image);
    outcome->tool_result = vornelfocus::score_bands(image.data(), &outcome->scores);
    // Cut after scoring, so score_bands still gets the full-size buffer; with 100 rows stored, the
    // header and 100 * scan_row_bytes bytes remain.
    image.resize(vornelfocus::header_size +
                 vornelfocus::scan_row_bytes * static_cast<std::size_t>(outcome->rows));
    return true;
}

} // namespace vftool
