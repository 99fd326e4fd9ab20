/*
 * vornelfocus - focus measures for an image-acquisition host.
 *
 * The library answers two questions about captured images:
 *
 *   - where a long focus-scan capture is sharpest (the position scan:
 *     f_set_pos, f_set_pos_tiff, f_set_pos_tiff_sized, f_set_pos_cal), and
 *   - how sharp one capture is, and which of five focus settings is best
 *     (the single-capture measures: cal_fpal, cal_f_peak).
 *
 * Every argument and result is a 32-bit signed integer or a pointer. The
 * functions use the Windows standard calling convention on 32-bit x86
 * Windows (VORNELFOCUS_CALL) and the platform's default elsewhere, and are
 * exported under their plain, undecorated names.
 *
 * Images cross the boundary as the 48-bit image: a 40-byte header laid out
 * as the Windows BITMAPINFOHEADER (vornelfocus_image_header below), followed
 * by pixels of three unsigned 16-bit little-endian samples (red, green,
 * blue). Rows of biWidth pixels follow one another with no gap, the first
 * row in memory first; a positive biHeight does not mean bottom-up.
 *
 * Limits:
 *   - the scan keeps at most 768 rows of 256 pixels; later lines are dropped;
 *   - a finished scan, or an image passed to f_set_pos_cal, needs at least
 *     192 rows (else -10);
 *   - cal_fpal needs an image at least 256 pixels wide (else -10) and reads
 *     at most its first 100 rows.
 *
 * Results: -1 out of memory, -10 too few pixels or rows, -9999 no usable
 * peak sample. A TIFF file that the reader refuses is reported by one line
 * on the standard error stream; nothing else is ever written.
 *
 * The scan state is process-wide and unguarded: calls of the f_set_pos
 * family must not overlap. f_set_pos_cal, cal_fpal and cal_f_peak share no
 * state and may be called from any thread.
 */
#ifndef VORNELFOCUS_H
#define VORNELFOCUS_H

#define VORNELFOCUS_VERSION_MAJOR 1
#define VORNELFOCUS_VERSION_MINOR 0
#define VORNELFOCUS_VERSION_PATCH 0
#define VORNELFOCUS_VERSION_STRING "1.0.0"

/* The calling convention of every export. */
#if defined(_WIN32) && (defined(_M_IX86) || defined(__i386__))
#define VORNELFOCUS_CALL __stdcall
#else
#define VORNELFOCUS_CALL
#endif

/*
 * How the declarations are linked. While the library itself is built,
 * VORNELFOCUS_BUILDING is defined; a host that links a static copy defines
 * VORNELFOCUS_STATIC. On Windows the exported names come from the
 * module-definition file, so the library needs no dllexport.
 */
#if defined(VORNELFOCUS_STATIC)
#define VORNELFOCUS_API
#elif defined(_WIN32)
#if defined(VORNELFOCUS_BUILDING)
#define VORNELFOCUS_API
#else
#define VORNELFOCUS_API __declspec(dllimport)
#endif
#elif defined(VORNELFOCUS_BUILDING) && defined(__GNUC__)
#define VORNELFOCUS_API __attribute__((visibility("default")))
#else
#define VORNELFOCUS_API
#endif

/*
 * Results. Every export answers a plain int; these are the values with a
 * meaning of their own. Compare with the names, never with the numbers.
 */
#define VORNELFOCUS_SCAN_OPEN 0     /* a scan call that left the scan open */
#define VORNELFOCUS_NO_MEMORY (-1)  /* the heap refused the scan image or a buffer */
#define VORNELFOCUS_TOO_SMALL (-10) /* too few pixels (cal_fpal) or rows (scan) */
#define VORNELFOCUS_NO_PEAK (-9999) /* cal_f_peak: no value above -9999 */

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The header of a 48-bit image, byte for byte the 40-byte BITMAPINFOHEADER.
 * int is 32 bits and short 16 bits on every target this library is built
 * for. Of the fields, the library reads biSize (cal_fpal only: the byte
 * offset from the start of the header to the first pixel), biWidth and
 * biHeight, and writes biWidth, biHeight and biBitCount of its own scan
 * image. f_set_pos_cal takes the first pixel at 40 bytes whatever biSize
 * holds.
 */
typedef struct vornelfocus_image_header {
    unsigned int biSize;         /* offset 0 */
    int biWidth;                 /* offset 4 */
    int biHeight;                /* offset 8 */
    unsigned short biPlanes;     /* offset 12 */
    unsigned short biBitCount;   /* offset 14 */
    unsigned int biCompression;  /* offset 16 */
    unsigned int biSizeImage;    /* offset 20 */
    int biXPelsPerMeter;         /* offset 24 */
    int biYPelsPerMeter;         /* offset 28 */
    unsigned int biClrUsed;      /* offset 32 */
    unsigned int biClrImportant; /* offset 36 */
} vornelfocus_image_header;

/*
 * f_set_pos appends raw lines to the position scan.
 *
 * A scan is the run of f_set_pos / f_set_pos_tiff / f_set_pos_tiff_sized
 * calls from the first call after load (or after the previous scan
 * finished) up to the call whose finish is exactly 1; the entry points
 * share the one scan, and rows accumulate in call order.
 *
 *   finish             1 finishes the scan once this call's lines are
 *                      stored; any other value leaves it open.
 *   lines              line_count lines, each directly after the one
 *                      before, of width pixels; a pixel is 4 samples when
 *                      samples_per_pixel is 4 (the fourth is skipped) and
 *                      3 samples (red, green, blue) otherwise. Only read.
 *   samples_per_pixel  4, or anything else for 3.
 *   width              pixels per line, 1 or more; a call with a smaller
 *                      width, or with lines null, stores nothing.
 *   line_count         number of lines; 0 or less stores nothing.
 *
 * Every line is resampled to 256 pixels and stored until the scan holds 768
 * rows; later lines are dropped without being read.
 *
 * Returns -1 when the call had to open a scan and memory ran out (nothing
 * is read, the scan stays closed); 0 when the scan stays open; otherwise,
 * on finishing, the result of f_set_pos_cal over the stored rows (the focus
 * line, or -10 for fewer than 192 rows).
 */
VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos(int finish, const unsigned short *lines,
                                               int samples_per_pixel, int width, int line_count);

/*
 * f_set_pos_tiff appends the rows of a TIFF file held in memory to the
 * position scan; finish and the results are as for f_set_pos.
 *
 * The file must be complete: its offsets and counts are trusted. Accepted
 * are little-endian, uncompressed, single-plane RGB or BlackIsZero files
 * whose pixels are three 16-bit samples, rows following one another from
 * the first strip; only the first image of the file is read. A file of
 * another form is refused with one line on the standard error stream, the
 * scan is left as it was and the call goes on to its finish step.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_tiff(int finish, const void *tiff);

/*
 * f_set_pos_tiff_sized is f_set_pos_tiff for a host that knows the size of
 * the file: every byte the reader needs (header, directory, values at
 * offsets, the pixel rows it will store) is checked against size first. A
 * file whose needed bytes lie outside it is refused with
 * "TIFF data lies outside the file.\n" on the standard error stream and
 * nothing of it is stored. A file that fits behaves exactly as with
 * f_set_pos_tiff.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_tiff_sized(int finish, const void *tiff,
                                                          unsigned int size);

/*
 * f_set_pos_cal returns the focus line of a 48-bit image: the start line of
 * the best of 80 bands placed along the middle of its height, each scored on
 * its start line over the middle third of the columns for brightness and
 * sharpness. The image must hold biHeight rows of biWidth pixels behind its
 * 40-byte header; it is only read. Returns -10 when biHeight is below 192
 * (or image is null).
 */
VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_cal(const vornelfocus_image_header *image);

/*
 * cal_fpal returns the focus value of one capture: the mean absolute
 * difference between neighbouring column means (in tenths of a sample unit)
 * of the green samples of the first min(biHeight, 100) rows, over the middle
 * four fifths of the width (span_level 70 or less) or the middle third
 * (span_level above 70). Larger is sharper; the value is 0 to 655,350.
 *
 * The pixels begin biSize bytes after the start of the header. Returns -1
 * when the working buffer cannot be had (also for a negative width), -10
 * when the image is narrower than 256 pixels (or image is null).
 *
 * The working buffer is 4 x biWidth bytes, asked of the heap once a call
 * (for any width of 0 or more, before the width is checked) and released
 * before the call returns. On a 32-bit target a width of 2^30 or more
 * cannot be held by the address space and answers -1; on a 64-bit target
 * every width up to 2^31 - 1 (8 GiB) is asked for, and the heap decides.
 * Only the entries of the compared columns are written, and only when a
 * row is read: an image with biHeight 0 or less answers 0 (or -1, -10 as
 * above) without touching the buffer, however wide it says it is.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL cal_fpal(int span_level,
                                              const vornelfocus_image_header *image);

/*
 * cal_f_peak returns the focus setting of best focus from five samples,
 * each a position followed by the focus value measured there, in any order
 * of position. A value of -9999 or less marks an unusable sample, which is
 * never taken as the peak. The peak at either end of the sampled range is
 * returned as its position; otherwise the result is interpolated from two
 * chords across the peak, and it always lies between the smallest and the
 * largest position. Returns -9999 when no value is above -9999.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL cal_f_peak(int p1, int v1, int p2, int v2, int p3, int v3,
                                                int p4, int v4, int p5, int v5);

#ifdef __cplusplus
}
#endif

#endif /* VORNELFOCUS_H */
