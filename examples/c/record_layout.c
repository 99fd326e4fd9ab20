/*
 * Prints the layout of every record of vornelfocus.h as this compiler lays
 * it out, for a binding in another language to be checked against (the C#
 * declarations, a LabVIEW cluster, Python's ctypes):
 *
 *   <record> - 0 <size of the record>
 *   <record> <field> <offset> <size of the field>
 *
 * The offsets are the same on every target the library is built for.
 */
#include "vornelfocus.h"

#include <stddef.h>
#include <stdio.h>

/* sizeof counts padding after the last field too, so the printed size is the distance between
   neighbours in an array of these records. #type turns the argument into text as written, which
   keeps the printed name equal to the one the compiler measures. The cast is needed because %u
   reads an unsigned int, while size_t is wider on many 64-bit targets. */
#define RECORD(type) printf("%s - 0 %u\n", #type, (unsigned)sizeof(type))
/* Gives the offset from the start of the record and the size of the whole member, so an array
   member counts with all its elements. The null pointer is never followed: sizeof only looks at
   the type of its operand here. A field that is renamed or removed in the header stops the build
   at its FIELD line. */
#define FIELD(type, field)                                                                         \
    printf("%s %s %u %u\n", #type, #field, (unsigned)offsetof(type, field),                        \
           (unsigned)sizeof(((type *)0)->field))

/* Calls nothing from the library: every number is a compile-time constant taken from the header,
   so the output describes the compiler and options this program was built with. A field added to a
   record does not appear by itself; it needs its own FIELD line here. */
int main(void)
{
    /* The record's line comes before those of its fields. Padding shows as a gap between them: a
       field at offset 12 with size 2, followed by one at offset 16, leaves bytes 14 and 15 unused. */
    RECORD(vornelfocus_image_header);
    /* The fuzz target for cal_fpal places the pixels this many bytes from the start of the block,
       so a wrong offset here would misplace the whole image. */
    FIELD(vornelfocus_image_header, biSize);
    FIELD(vornelfocus_image_header, biWidth);
    FIELD(vornelfocus_image_header, biHeight);
    FIELD(vornelfocus_image_header, biPlanes);
    FIELD(vornelfocus_image_header, biBitCount);
    FIELD(vornelfocus_image_header, biCompression);
    FIELD(vornelfocus_image_header, biSizeImage);
    FIELD(vornelfocus_image_header, biXPelsPerMeter);
    FIELD(vornelfocus_image_header, biYPelsPerMeter);
    FIELD(vornelfocus_image_header, biClrUsed);
    FIELD(vornelfocus_image_header, biClrImportant);

    RECORD(vornelfocus_capture_report);
    FIELD(vornelfocus_capture_report, size);
    FIELD(vornelfocus_capture_report, value);
    FIELD(vornelfocus_capture_report, width);
    FIELD(vornelfocus_capture_report, height);
    FIELD(vornelfocus_capture_report, rows_measured);
    FIELD(vornelfocus_capture_report, first_column);
    FIELD(vornelfocus_capture_report, last_column);
    FIELD(vornelfocus_capture_report, mean_green);
    FIELD(vornelfocus_capture_report, clipped_permille);
    FIELD(vornelfocus_capture_report, noise_value);
    FIELD(vornelfocus_capture_report, warnings);
    FIELD(vornelfocus_capture_report, verdict);
    FIELD(vornelfocus_capture_report, cause);
    FIELD(vornelfocus_capture_report, next_step);

    RECORD(vornelfocus_sweep_report);
    FIELD(vornelfocus_sweep_report, size);
    FIELD(vornelfocus_sweep_report, best_setting);
    FIELD(vornelfocus_sweep_report, has_peak);
    FIELD(vornelfocus_sweep_report, count);
    FIELD(vornelfocus_sweep_report, used_count);
    FIELD(vornelfocus_sweep_report, used);
    FIELD(vornelfocus_sweep_report, verdict);
    FIELD(vornelfocus_sweep_report, cause);
    FIELD(vornelfocus_sweep_report, next_step);
    FIELD(vornelfocus_sweep_report, next_from);
    FIELD(vornelfocus_sweep_report, next_to);
    FIELD(vornelfocus_sweep_report, confidence_permille);
    FIELD(vornelfocus_sweep_report, warnings);
    FIELD(vornelfocus_sweep_report, peak_index);
    FIELD(vornelfocus_sweep_report, highest_value);
    FIELD(vornelfocus_sweep_report, lowest_value);
    FIELD(vornelfocus_sweep_report, ratio_permille);

    RECORD(vornelfocus_band);
    FIELD(vornelfocus_band, start_line);
    /* Listed like any other field because a binding has to account for its bytes as well, or the
       fields after it may move. */
    FIELD(vornelfocus_band, reserved);
    FIELD(vornelfocus_band, brightness);
    FIELD(vornelfocus_band, sharpness);
    FIELD(vornelfocus_band, measured_weight);
    FIELD(vornelfocus_band, final_weight);

    RECORD(vornelfocus_scan_report);
    FIELD(vornelfocus_scan_report, size);
    FIELD(vornelfocus_scan_report, line);
    FIELD(vornelfocus_scan_report, verdict);
    FIELD(vornelfocus_scan_report, cause);
    FIELD(vornelfocus_scan_report, next_step);
    FIELD(vornelfocus_scan_report, warnings);
    FIELD(vornelfocus_scan_report, has_scan);
    FIELD(vornelfocus_scan_report, scan_open);
    FIELD(vornelfocus_scan_report, open_rows);
    FIELD(vornelfocus_scan_report, rows);
    FIELD(vornelfocus_scan_report, width);
    FIELD(vornelfocus_scan_report, rows_stored);
    FIELD(vornelfocus_scan_report, lines_dropped);
    FIELD(vornelfocus_scan_report, tiff_refused);
    FIELD(vornelfocus_scan_report, last_refusal);
    FIELD(vornelfocus_scan_report, band_count);
    FIELD(vornelfocus_scan_report, chosen_band);
    FIELD(vornelfocus_scan_report, sharpest_band);
    FIELD(vornelfocus_scan_report, sharpness_threshold);
    FIELD(vornelfocus_scan_report, mean_sharpness);
    /* One line covers the whole member; nothing is printed for single elements within it. */
    FIELD(vornelfocus_scan_report, bands);

    RECORD(vornelfocus_tiff_report);
    FIELD(vornelfocus_tiff_report, size);
    FIELD(vornelfocus_tiff_report, refusal);
    FIELD(vornelfocus_tiff_report, width);
    FIELD(vornelfocus_tiff_report, height);
    FIELD(vornelfocus_tiff_report, samples_per_pixel);
    FIELD(vornelfocus_tiff_report, bits_per_sample);
    FIELD(vornelfocus_tiff_report, rows);
    FIELD(vornelfocus_tiff_report, warnings);
    FIELD(vornelfocus_tiff_report, message);
    FIELD(vornelfocus_tiff_report, first_row_offset);

    /* These offsets count from the start of the region itself. For a region held inside another
       record, add the offset of that member: a member at 48 and a field at 4 put the field at 52. */
    RECORD(vornelfocus_region);
    FIELD(vornelfocus_region, left);
    FIELD(vornelfocus_region, top);
    FIELD(vornelfocus_region, width);
    FIELD(vornelfocus_region, height);

    RECORD(vornelfocus_autofocus_plan);
    FIELD(vornelfocus_autofocus_plan, size);
    FIELD(vornelfocus_autofocus_plan, first);
    FIELD(vornelfocus_autofocus_plan, last);
    FIELD(vornelfocus_autofocus_plan, lowest);
    FIELD(vornelfocus_autofocus_plan, highest);
    FIELD(vornelfocus_autofocus_plan, budget);
    FIELD(vornelfocus_autofocus_plan, measure);
    FIELD(vornelfocus_autofocus_plan, span_level);
    FIELD(vornelfocus_autofocus_plan, exposure_fixed);
    FIELD(vornelfocus_autofocus_plan, exposure_lowest_permille);
    FIELD(vornelfocus_autofocus_plan, exposure_highest_permille);
    FIELD(vornelfocus_autofocus_plan, resolution);
    FIELD(vornelfocus_autofocus_plan, region);

    RECORD(vornelfocus_autofocus_step);
    FIELD(vornelfocus_autofocus_step, size);
    FIELD(vornelfocus_autofocus_step, action);
    FIELD(vornelfocus_autofocus_step, setting);
    FIELD(vornelfocus_autofocus_step, exposure_permille);
    FIELD(vornelfocus_autofocus_step, captures);
    FIELD(vornelfocus_autofocus_step, budget);
    FIELD(vornelfocus_autofocus_step, phase);
    FIELD(vornelfocus_autofocus_step, ending);
    FIELD(vornelfocus_autofocus_step, verdict);
    FIELD(vornelfocus_autofocus_step, cause);
    FIELD(vornelfocus_autofocus_step, next_step);
    FIELD(vornelfocus_autofocus_step, next_from);
    FIELD(vornelfocus_autofocus_step, next_to);
    FIELD(vornelfocus_autofocus_step, best_setting);
    FIELD(vornelfocus_autofocus_step, confidence_permille);
    FIELD(vornelfocus_autofocus_step, warnings);
    FIELD(vornelfocus_autofocus_step, region);
    /* Nothing is compared here, so 0 does not mean that a binding matches; that shows only when
       its own numbers are set against these lines. */
    return 0;
}
