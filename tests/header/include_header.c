/*
 * Includes the public header the way a host does, as C (C89 on) or as C++
 * (C++98 on), and checks at compile time what a host relies on: the record
 * is the 40-byte BITMAPINFOHEADER, the report records have one layout, the
 * exports have their frozen signatures, and the version macros are plain
 * numbers. Compiled with warnings as errors; with
 * VORNELFOCUS_TEST_WINDOWS_BEFORE or _AFTER,
 * <windows.h> is included before or after the header and its own bitmap
 * types must agree with ours field by field.
 */
#if defined(VORNELFOCUS_TEST_WINDOWS_BEFORE)
#include <windows.h>
#endif

#include "vornelfocus.h"

#if defined(VORNELFOCUS_TEST_WINDOWS_AFTER)
#include <windows.h>
#endif

#include <stddef.h>

#if defined(VORNELFOCUS_TEST_WINDOWS_BEFORE) || defined(VORNELFOCUS_TEST_WINDOWS_AFTER)
#define VORNELFOCUS_TEST_WINDOWS 1
#endif

/* C89 has no static assertion: an array of negative size fails to compile. */
#define CHECK(name, condition) typedef char check_##name[(condition) ? 1 : -1]

#if !defined(VORNELFOCUS_VERSION_MAJOR) || !defined(VORNELFOCUS_VERSION_MINOR) ||                  \
    !defined(VORNELFOCUS_VERSION_PATCH) || !defined(VORNELFOCUS_VERSION_STRING)
#error "the header lacks a version macro"
#endif
#if VORNELFOCUS_VERSION_MAJOR < 1 || VORNELFOCUS_VERSION_MINOR < 0 || VORNELFOCUS_VERSION_PATCH < 0
#error "the version macros are not usable in #if"
#endif
CHECK(version_string, sizeof(VORNELFOCUS_VERSION_STRING) >= 6);

CHECK(header_size, sizeof(vornelfocus_image_header) == 40);
CHECK(bi_width, offsetof(vornelfocus_image_header, biWidth) == 4);
CHECK(bi_height, offsetof(vornelfocus_image_header, biHeight) == 8);
CHECK(bi_bit_count, offsetof(vornelfocus_image_header, biBitCount) == 14);
CHECK(bi_clr_important, offsetof(vornelfocus_image_header, biClrImportant) == 36);

/*
 * The report records are laid out alike on every target and by every
 * compiler: 32-bit ints, doubles at offsets that are multiples of 8, no
 * padding anywhere.
 */
CHECK(capture_size, sizeof(vornelfocus_capture_report) == 56);
CHECK(capture_value, offsetof(vornelfocus_capture_report, value) == 4);
CHECK(capture_noise_value, offsetof(vornelfocus_capture_report, noise_value) == 36);
CHECK(capture_next_step, offsetof(vornelfocus_capture_report, next_step) == 52);
CHECK(sweep_size, sizeof(vornelfocus_sweep_report) == 84);
CHECK(sweep_used, offsetof(vornelfocus_sweep_report, used) == 20);
CHECK(sweep_verdict, offsetof(vornelfocus_sweep_report, verdict) == 40);
CHECK(sweep_ratio, offsetof(vornelfocus_sweep_report, ratio_permille) == 80);
CHECK(band_size, sizeof(vornelfocus_band) == 40);
CHECK(band_brightness, offsetof(vornelfocus_band, brightness) == 8);
CHECK(band_final_weight, offsetof(vornelfocus_band, final_weight) == 32);
CHECK(scan_size, sizeof(vornelfocus_scan_report) == 88 + 80 * 40);
CHECK(scan_sharpest_band, offsetof(vornelfocus_scan_report, sharpest_band) == 68);
CHECK(scan_threshold, offsetof(vornelfocus_scan_report, sharpness_threshold) == 72);
CHECK(scan_bands, offsetof(vornelfocus_scan_report, bands) == 88);
CHECK(tiff_size, sizeof(vornelfocus_tiff_report) == 132);
CHECK(tiff_warnings, offsetof(vornelfocus_tiff_report, warnings) == 28);
CHECK(tiff_message, offsetof(vornelfocus_tiff_report, message) == 32);
CHECK(tiff_first_row, offsetof(vornelfocus_tiff_report, first_row_offset) == 128);

#if defined(VORNELFOCUS_TEST_WINDOWS)
CHECK(windows_size, sizeof(BITMAPINFOHEADER) == sizeof(vornelfocus_image_header));
CHECK(windows_bi_size,
      offsetof(BITMAPINFOHEADER, biSize) == offsetof(vornelfocus_image_header, biSize));
CHECK(windows_bi_width,
      offsetof(BITMAPINFOHEADER, biWidth) == offsetof(vornelfocus_image_header, biWidth));
CHECK(windows_bi_height,
      offsetof(BITMAPINFOHEADER, biHeight) == offsetof(vornelfocus_image_header, biHeight));
CHECK(windows_bi_bit_count,
      offsetof(BITMAPINFOHEADER, biBitCount) == offsetof(vornelfocus_image_header, biBitCount));
CHECK(windows_bi_clr_important, offsetof(BITMAPINFOHEADER, biClrImportant) ==
                                    offsetof(vornelfocus_image_header, biClrImportant));
#endif

/*
 * The signatures are frozen: each export must convert to a pointer of
 * exactly this type (in C++ a mismatch does not compile; in C it is a
 * constraint violation, an error under -Werror).
 */
#ifdef __cplusplus
extern "C" {
#endif
typedef int(VORNELFOCUS_CALL *f_set_pos_type)(int, const unsigned short *, int, int, int);
typedef int(VORNELFOCUS_CALL *f_set_pos_tiff_type)(int, const void *);
typedef int(VORNELFOCUS_CALL *f_set_pos_tiff_sized_type)(int, const void *, unsigned int);
typedef int(VORNELFOCUS_CALL *f_set_pos_cal_type)(const vornelfocus_image_header *);
typedef int(VORNELFOCUS_CALL *cal_fpal_type)(int, const vornelfocus_image_header *);
typedef int(VORNELFOCUS_CALL *cal_f_peak_type)(int, int, int, int, int, int, int, int, int, int);
typedef int(VORNELFOCUS_CALL *cal_fpal_report_type)(int, const vornelfocus_image_header *,
                                                    vornelfocus_capture_report *);
typedef int(VORNELFOCUS_CALL *cal_f_peak_report_type)(int, const int *, const int *,
                                                      const vornelfocus_capture_report *,
                                                      vornelfocus_sweep_report *);
typedef int(VORNELFOCUS_CALL *f_set_pos_cal_report_type)(const vornelfocus_image_header *,
                                                         vornelfocus_scan_report *);
typedef int(VORNELFOCUS_CALL *f_set_pos_report_type)(vornelfocus_scan_report *);
typedef int(VORNELFOCUS_CALL *f_set_pos_tiff_check_type)(const void *, unsigned int,
                                                         vornelfocus_tiff_report *);
typedef int(VORNELFOCUS_CALL *f_set_pos_copy_type)(vornelfocus_image_header *, unsigned int);
typedef int(VORNELFOCUS_CALL *vornelfocus_version_type)(void);
typedef const char *(VORNELFOCUS_CALL *vornelfocus_code_name_type)(int, int);
typedef const char *(VORNELFOCUS_CALL *vornelfocus_code_words_type)(int, int);
typedef int(VORNELFOCUS_CALL *vornelfocus_measure_report_type)(int, int,
                                                               const vornelfocus_image_header *,
                                                               const vornelfocus_region *,
                                                               vornelfocus_capture_report *);
#ifdef __cplusplus
}
#endif

f_set_pos_type use_f_set_pos = f_set_pos;
f_set_pos_tiff_type use_f_set_pos_tiff = f_set_pos_tiff;
f_set_pos_tiff_sized_type use_f_set_pos_tiff_sized = f_set_pos_tiff_sized;
f_set_pos_cal_type use_f_set_pos_cal = f_set_pos_cal;
cal_fpal_type use_cal_fpal = cal_fpal;
cal_f_peak_type use_cal_f_peak = cal_f_peak;
cal_fpal_report_type use_cal_fpal_report = cal_fpal_report;
cal_f_peak_report_type use_cal_f_peak_report = cal_f_peak_report;
f_set_pos_cal_report_type use_f_set_pos_cal_report = f_set_pos_cal_report;
f_set_pos_report_type use_f_set_pos_report = f_set_pos_report;
f_set_pos_tiff_check_type use_f_set_pos_tiff_check = f_set_pos_tiff_check;
f_set_pos_copy_type use_f_set_pos_copy = f_set_pos_copy;
vornelfocus_version_type use_vornelfocus_version = vornelfocus_version;
vornelfocus_code_name_type use_vornelfocus_code_name = vornelfocus_code_name;
vornelfocus_code_words_type use_vornelfocus_code_words = vornelfocus_code_words;
vornelfocus_measure_report_type use_vornelfocus_measure_report = vornelfocus_measure_report;

#if defined(VORNELFOCUS_TEST_WINDOWS)
/* A host holding a Windows bitmap header passes it with a cast. */
int measure_windows_bitmap(const BITMAPINFOHEADER *bitmap);
int measure_windows_bitmap(const BITMAPINFOHEADER *bitmap)
{
    return cal_fpal(70, (const vornelfocus_image_header *)(const void *)bitmap);
}
#endif
