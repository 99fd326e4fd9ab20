// The position scan's process-wide state. A scan is open from the call that
// allocates the scan image to the call that finishes it.
#ifndef VORNELFOCUS_SCAN_STATE_H
#define VORNELFOCUS_SCAN_STATE_H

#include "scan/band_scoring.h"

namespace vornelfocus {

extern int g_scan_open;             // 1 while a scan image is allocated
extern unsigned char *g_scan_image; // the scan image while g_scan_open is 1

// What the protocol saw of the open scan, counted from the call that opened
// it: lines offered after it held 768 rows (raw lines and TIFF rows alike),
// TIFF files refused, and the last refusal's VORNELFOCUS_TIFF_ code.
struct scan_tally {
    int lines_dropped;
    int tiff_refused;
    int last_refusal;
};
extern scan_tally g_scan_tally;

// The last finished scan, kept for f_set_pos_report: the finishing call's
// result and scoring (scores is set only when line is not -10), the scan
// image's size, and its tally. A static record: the report takes no heap.
struct finished_scan {
    int has_scan; // 0 until a scan has finished
    int line;
    int rows;
    int width;
    scan_tally tally;
    band_scores scores;
};
extern finished_scan g_last_scan;

// Releases the image of a scan that was never finished and closes it. Called
// when the library is unloaded, so a host that unloads it with a scan open
// does not lose the scan image's memory.
void release_abandoned_scan();

} // namespace vornelfocus

#endif
