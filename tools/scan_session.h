// One position scan, run twice side by side: through the exported entry
// points exactly as a host would call them, and through the same loaders
// and band scoring on a scan image of the tool's own, which is what the
// tool shows (the image, every band's figures). The two must agree.
#ifndef VORNELFOCUS_TOOL_SCAN_SESSION_H
#define VORNELFOCUS_TOOL_SCAN_SESSION_H

#include "band_scoring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vftool {

// One call of the scan: raw lines for f_set_pos, or a TIFF file held in
// memory for f_set_pos_tiff_sized. The data is borrowed.
struct scan_piece {
    std::string label; // a file name, or a description for the demo
    bool is_tiff = false;
    const unsigned char *data = nullptr;
    std::size_t size = 0; // bytes of the TIFF file
    int width = 0;        // raw lines: pixels a line
    int samples = 3;      // raw lines: 3 or 4 samples a pixel
    int line_count = 0;   // raw lines
};

struct piece_outcome {
    std::string refusal; // the library's message for a refused TIFF file, else empty
    int rows_before = 0;
    int rows_after = 0;
};

struct scan_outcome {
    int entry_result = 0; // what the finishing entry-point call returned
    int tool_result = 0;  // what score_bands returned on the tool's scan image
    int rows = 0;         // rows stored when the scan finished
    std::vector<piece_outcome> pieces;
    std::vector<unsigned char> scan_image; // header and the stored rows
    vornelfocus::band_scores scores{};     // set when tool_result is not -10
};

// Feeds the pieces in order, finishing with the last one. Returns false,
// with *error set, when the scan could not be opened (out of memory).
bool run_scan(const std::vector<scan_piece> &pieces, scan_outcome *outcome, std::string *error);

} // namespace vftool

#endif
