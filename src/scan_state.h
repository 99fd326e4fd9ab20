// The position scan's process-wide state. A scan is open from the call that
// allocates the scan image to the call that finishes it.
#ifndef VORNELFOCUS_SCAN_STATE_H
#define VORNELFOCUS_SCAN_STATE_H

namespace vornelfocus {

extern int g_scan_open;             // 1 while a scan image is allocated
extern unsigned char *g_scan_image; // the scan image while g_scan_open is 1

// Releases the image of a scan that was never finished and closes it. Called
// when the library is unloaded, so a host that unloads it with a scan open
// does not lose the scan image's memory.
void release_abandoned_scan();

} // namespace vornelfocus

#endif
