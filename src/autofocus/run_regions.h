// The parts of the frame the run measures: the first region (the plan's, or
// the measure's own) and bands of rows down the frame, the search for one
// with detail when the measured one has none.
#ifndef VORNELFOCUS_RUN_REGIONS_H
#define VORNELFOCUS_RUN_REGIONS_H

#include "vornelfocus.h"

#include "autofocus/run_record.h"

namespace vornelfocus {

// Sets the run's regions from the size of its first capture.
void set_regions(vornelfocus_autofocus *run, int width, int height);

// Measures region k of image by the run's measure into report (its size
// set here); answers the value or the measure's code.
int measure_region(const vornelfocus_autofocus *run, const vornelfocus_image_header *image, int k,
                   vornelfocus_capture_report *report);

// The region other than the present one whose captures, among those judged
// with the present exposure, show the most detail against their noise;
// -1 when none holds detail; never one the run left. With lit, only captures there that are not
// dark count.
int region_with_detail(const vornelfocus_autofocus *run, bool lit);

} // namespace vornelfocus

#endif
