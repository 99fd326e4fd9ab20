/*
 * vornelfocus - focus measures for an image-acquisition host.
 *
 * The library answers two questions about captured images:
 *
 *   - where a long focus-scan capture is sharpest (the position scan:
 *     f_set_pos, f_set_pos_tiff, f_set_pos_tiff_sized, f_set_pos_cal), and
 *   - how sharp one capture is, and which of five focus settings is best
 *     (the single-capture measures: cal_fpal, cal_f_peak),
 *
 * says what each answer means and what to do next (the reports), and can
 * lead a whole autofocus from the host's own loop (the autofocus run).
 *
 * The header is in six sections:
 *
 *   1. The six functions: the position scan and the single-capture measures.
 *   2. Reports: what an answer means, verdicts, warnings and next steps.
 *   3. The TIFF check: whether the scan's reader takes a file, and why not.
 *   4. Measures over a region, and the images of the newer functions.
 *   5. The autofocus run.
 *   6. Names and version: every code's name and words, the version loaded.
 *
 * Each function's block says what it does, what each parameter takes ([in])
 * or gives back ([out]), and what it returns.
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
 * row in memory first; a positive biHeight does not mean bottom-up. The
 * newer functions (sections 4 and 5) also take grey and 8-bit images.
 *
 * Limits:
 *   - the scan keeps at most 768 rows of 256 pixels; later lines are dropped;
 *   - a finished scan, or an image passed to f_set_pos_cal, needs at least
 *     192 rows (else -10);
 *   - cal_fpal needs an image at least 256 pixels wide (else -10) and reads
 *     at most its first 100 rows.
 *
 * Results: -1 out of memory, -10 too few pixels or rows, -9999 no usable
 * peak sample; the newer functions refuse bad arguments with -20 to -27. A
 * TIFF file that the reader refuses is reported by one line on the standard
 * error stream; nothing else is ever written. A scan whose files were
 * refused holds too few rows and finishes with -10 as well.
 *
 * The scan state is process-wide and unguarded: calls of the f_set_pos
 * family (f_set_pos_report and f_set_pos_copy among them) must not overlap.
 * f_set_pos_cal, cal_fpal, cal_f_peak, their reports,
 * f_set_pos_tiff_check, vornelfocus_measure_report and the names share no
 * state and may be called from any thread; an autofocus run is used from
 * one thread at a time.
 *
 * For a host with a graphical interface, on Windows above all:
 *   - declare every function pointer, DllImport or library node with the
 *     standard calling convention on 32-bit Windows (VORNELFOCUS_CALL; C#
 *     CallingConvention.Winapi or StdCall, LabVIEW "stdcall (WINAPI)", Python
 *     ctypes.WinDLL): any other unbalances the stack on every call;
 *   - make the scan's calls from one thread (LabVIEW: the UI thread);
 *   - the standard error stream, where a refusal is written, is not shown
 *     by a GUI program: check each file with f_set_pos_tiff_check first, or
 *     read f_set_pos_report after the scan;
 *   - move to a result only when its report's verdict is not
 *     VORNELFOCUS_VERDICT_FAILED;
 *   - show a code's words with vornelfocus_code_words rather than numbers.
 */
#ifndef VORNELFOCUS_H
#define VORNELFOCUS_H

#define VORNELFOCUS_VERSION_MAJOR 1
#define VORNELFOCUS_VERSION_MINOR 2
#define VORNELFOCUS_VERSION_PATCH 0
#define VORNELFOCUS_VERSION_STRING "1.2.0"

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

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * 1. The six functions: the position scan and the single-capture measures.
 * ====================================================================== */

/*
 * Results. Every export answers a plain int; these are the values with a
 * meaning of their own. Compare with the names, never with the numbers.
 */
/* codes results: written by scripts/codes from src/codes/codes.inc */
/* clang-format off */
#define VORNELFOCUS_SCAN_OPEN 0       /* a scan call that left the scan open */
#define VORNELFOCUS_NO_MEMORY (-1)    /* the heap refused the scan image or a buffer */
#define VORNELFOCUS_TOO_SMALL (-10)   /* too few pixels (a capture) or rows (a scan) */
#define VORNELFOCUS_NO_PEAK   (-9999) /* no best setting: no value above -9999 */
/* clang-format on */

/* Fixed sizes the records and the exports share. */
#define VORNELFOCUS_MEASURED_ROWS 100    /* cal_fpal reads at most this many rows */
#define VORNELFOCUS_NARROWEST_IMAGE 256  /* cal_fpal: narrower images answer -10 */
#define VORNELFOCUS_PEAK_SAMPLES 5       /* cal_f_peak takes five samples */
#define VORNELFOCUS_SCAN_WIDTH 256       /* a scan row holds 256 pixels */
#define VORNELFOCUS_SCAN_MAX_ROWS 768    /* the scan keeps at most 768 rows */
#define VORNELFOCUS_SCAN_FEWEST_ROWS 192 /* fewer rows score -10 */
#define VORNELFOCUS_BAND_COUNT 80        /* bands of the scan's scoring */
/* The scoring's brightness windows (mean green sample of a band's start
 * line, strictly inside): the wide one adds 1 to a band's weight, the
 * narrow one sets its base to 5 instead of 1. */
#define VORNELFOCUS_BAND_WIDE_LOW 600
#define VORNELFOCUS_BAND_WIDE_HIGH 40000
#define VORNELFOCUS_BAND_NARROW_LOW 3276
#define VORNELFOCUS_BAND_NARROW_HIGH 30000

/*
 * The header of a 48-bit image, byte for byte the 40-byte BITMAPINFOHEADER.
 * int is 32 bits and short 16 bits on every target this library is built
 * for. Of the fields, the library reads biSize (cal_fpal only: the byte
 * offset from the start of the header to the first pixel), biWidth and
 * biHeight, and writes biWidth, biHeight and biBitCount of its own scan
 * image. f_set_pos_cal takes the first pixel at 40 bytes whatever biSize
 * holds. The newer functions also read biBitCount (section 4).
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
 * f_set_pos: append raw lines to the position scan.
 *
 * A scan is the run of f_set_pos / f_set_pos_tiff / f_set_pos_tiff_sized
 * calls from the first call after load (or after the previous scan
 * finished) up to the call whose finish is exactly 1; the entry points
 * share the one scan, and rows accumulate in call order. Every line is
 * resampled to 256 pixels and stored until the scan holds 768 rows; later
 * lines are dropped without being read.
 *
 *   [in] finish             1 finishes the scan once this call's lines are
 *                           stored; any other value leaves it open.
 *   [in] lines              line_count lines, each directly after the one
 *                           before, of width pixels; a pixel is 4 samples
 *                           when samples_per_pixel is 4 (the fourth is
 *                           skipped) and 3 samples (red, green, blue)
 *                           otherwise. Only read.
 *   [in] samples_per_pixel  4, or anything else for 3.
 *   [in] width              pixels per line, 1 or more; a call with a
 *                           smaller width, or with lines null, stores
 *                           nothing.
 *   [in] line_count         number of lines; 0 or less stores nothing.
 *
 * Returns VORNELFOCUS_NO_MEMORY (-1) when the call had to open a scan and
 * memory ran out (nothing is read, the scan stays closed);
 * VORNELFOCUS_SCAN_OPEN (0) when the scan stays open; otherwise, on
 * finishing, the result of f_set_pos_cal over the stored rows: the focus
 * line, or VORNELFOCUS_TOO_SMALL (-10) for fewer than 192 rows.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos(int finish, const unsigned short *lines,
                                               int samples_per_pixel, int width, int line_count);

/*
 * f_set_pos_tiff: append the rows of a TIFF file held in memory to the
 * position scan.
 *
 * The file must be complete: its offsets and counts are trusted. Accepted
 * are little-endian, uncompressed, single-plane RGB or BlackIsZero files
 * whose pixels are three 16-bit samples, rows following one another from
 * the first strip; only the first image of the file is read. A file of
 * another form is refused with one line on the standard error stream, the
 * scan is left as it was and the call goes on to its finish step.
 *
 *   [in] finish  as for f_set_pos.
 *   [in] tiff    the whole file. Only read.
 *
 * Returns as f_set_pos does.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_tiff(int finish, const void *tiff);

/*
 * f_set_pos_tiff_sized: f_set_pos_tiff for a host that knows the size of
 * the file.
 *
 * Every byte the reader needs (header, directory, values at offsets, the
 * pixel rows it will store) is checked against size first. A file whose
 * needed bytes lie outside it is refused with
 * "TIFF data lies outside the file.\n" on the standard error stream and
 * nothing of it is stored. A file that fits behaves exactly as with
 * f_set_pos_tiff.
 *
 *   [in] finish  as for f_set_pos.
 *   [in] tiff    the file's size bytes. Only read.
 *   [in] size    the bytes at tiff.
 *
 * Returns as f_set_pos does.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_tiff_sized(int finish, const void *tiff,
                                                          unsigned int size);

/*
 * f_set_pos_cal: the focus line of a 48-bit image.
 *
 * The start line of the best of 80 bands placed along the middle of its
 * height, each scored on its start line over the middle third of the
 * columns for brightness and sharpness.
 *
 *   [in] image  biHeight rows of biWidth pixels behind its 40-byte header
 *               (whatever biSize holds). Only read.
 *
 * Returns the focus line (0 to biHeight - 1), or VORNELFOCUS_TOO_SMALL
 * (-10) when biHeight is below 192 or image is null.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_cal(const vornelfocus_image_header *image);

/*
 * cal_fpal: the focus value of one capture.
 *
 * The mean absolute difference between neighbouring column means (in
 * tenths of a sample unit) of the green samples of the first
 * min(biHeight, 100) rows, over the middle four fifths of the width
 * (span_level 70 or less) or the middle third (span_level above 70).
 * Larger is sharper; the value is 0 to 655,350.
 *
 *   [in] span_level  70 or less: the middle four fifths; above: the third.
 *   [in] image       the capture; its pixels begin biSize bytes after the
 *                    start of the header. Only read.
 *
 * Returns the value (0 or more); VORNELFOCUS_NO_MEMORY (-1) when the
 * working buffer cannot be had (also for a negative width);
 * VORNELFOCUS_TOO_SMALL (-10) when the image is narrower than 256 pixels
 * (or image is null).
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
 * cal_f_peak: the focus setting of best focus from five samples.
 *
 * The peak at either end of the sampled range is returned as its position;
 * otherwise the result is interpolated from two chords across the peak,
 * and it always lies between the smallest and the largest position.
 *
 *   [in] p1, v1 ... p5, v5  five samples, each a position followed by the
 *                           focus value measured there, in any order of
 *                           position. A value of -9999 or less marks an
 *                           unusable sample, never taken as the peak.
 *
 * Returns the setting, or VORNELFOCUS_NO_PEAK (-9999) when no value is
 * above -9999.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL cal_f_peak(int p1, int v1, int p2, int v2, int p3, int v3,
                                                int p4, int v4, int p5, int v5);

/* ======================================================================
 * 2. Reports: what an answer means, for the host that acts on it.
 *
 * Each report function answers exactly the integer of the export it
 * reports on, and fills a record with the figures behind it, a verdict,
 * its main cause and the next step. A host moves to a result only when the
 * verdict is not VORNELFOCUS_VERDICT_FAILED.
 *
 * Every record begins with int size, which the caller sets to the size of
 * the record it was built with (sizeof). The library fills only the fields
 * that lie wholly within size bytes, so a host built against this version
 * keeps working when a later one adds fields at the end. A null report, or
 * a size below sizeof(int), fills nothing; the result is the same.
 *
 * The records are plain C: int and unsigned int fields of 32 bits, double
 * fields of 64 bits at offsets that are multiples of 8, so that every
 * target (32- and 64-bit, any compiler) lays them out alike. The report
 * functions take no heap beyond what the export they report on takes,
 * write nothing on the standard error stream (f_set_pos_report and
 * f_set_pos_cal_report write nothing at all but the record), open no file
 * and start no thread.
 * ====================================================================== */

/* Verdicts: clear (act on the result), doubtful (act on it with care, or
 * follow the next step first), failed (do not move to the result). */
/* codes verdicts: written by scripts/codes from src/codes/codes.inc */
/* clang-format off */
#define VORNELFOCUS_VERDICT_CLEAR    0 /* act on the result */
/* act on the result with care, or follow the next step first */
#define VORNELFOCUS_VERDICT_DOUBTFUL 1
#define VORNELFOCUS_VERDICT_FAILED   2 /* do not move to the result */
/* clang-format on */

/* Next steps. With each extend, widen and refine the record gives the range
 * of settings the next sweep should cover (next_from to next_to). */
/* codes next_steps: written by scripts/codes from src/codes/codes.inc */
/* clang-format off */
#define VORNELFOCUS_NEXT_NONE           0 /* nothing to do: the result stands */
#define VORNELFOCUS_NEXT_EXTEND_LOWER   1 /* the focus may lie below the sweep */
#define VORNELFOCUS_NEXT_EXTEND_HIGHER  2 /* the focus may lie above the sweep */
#define VORNELFOCUS_NEXT_RAISE_EXPOSURE 3 /* raise the exposure */
#define VORNELFOCUS_NEXT_LOWER_EXPOSURE 4 /* lower the exposure */
/* the measured rows hold no detail: measure another region */
#define VORNELFOCUS_NEXT_MOVE_REGION    5
#define VORNELFOCUS_NEXT_WIDEN          6 /* no clear peak: sweep a wider range */
#define VORNELFOCUS_NEXT_REFINE         7 /* sweep around the best setting, half the step */
/* clang-format on */

/* Warnings, one bit each; a record's cause is one of them (0: none). */
/* codes warnings: written by scripts/codes from src/codes/codes.inc */
/* clang-format off */
/* A capture (over the rows cal_fpal measures and the columns of its span): */
#define VORNELFOCUS_WARN_CLIPPED         0x00000001u /* too many green samples at 65535 */
#define VORNELFOCUS_WARN_DARK            0x00000002u /* mean green sample too low */
/* the value not clearly above what noise alone gives */
#define VORNELFOCUS_WARN_NO_DETAIL       0x00000004u
#define VORNELFOCUS_WARN_FEW_ROWS        0x00000008u /* fewer rows than the focus value measures */
#define VORNELFOCUS_WARN_TOO_NARROW      0x00000010u /* narrower than 256 pixels: -10 */
#define VORNELFOCUS_WARN_NO_MEMORY       0x00000020u /* the working buffer was refused: -1 */
/* A TIFF file (f_set_pos_tiff_check): its form, which the reader takes as
 * three 16-bit samples whatever it declares: */
#define VORNELFOCUS_WARN_SAMPLES         0x00000040u /* not 3 samples a pixel */
#define VORNELFOCUS_WARN_BITS            0x00000080u /* not 16 bits a sample */
/* A sweep (values in setting order): */
#define VORNELFOCUS_WARN_FLAT            0x00000100u /* highest / lowest below the flat ratio */
#define VORNELFOCUS_WARN_WEAK_PEAK       0x00000200u /* highest / lowest below the weak ratio */
/* the highest value at the first or last setting */
#define VORNELFOCUS_WARN_AT_END          0x00000400u
#define VORNELFOCUS_WARN_TIE             0x00000800u /* two or more share the highest value */
#define VORNELFOCUS_WARN_NOT_SINGLE_PEAK 0x00001000u /* the values rise and fall more than once */
#define VORNELFOCUS_WARN_FEW_SAMPLES     0x00002000u /* fewer than three usable values */
#define VORNELFOCUS_WARN_ALL_ZERO        0x00004000u /* every value is 0 */
/* A scan: */
/* the chosen band is not sharper than the mean */
#define VORNELFOCUS_WARN_NO_SHARP_BAND   0x00010000u
#define VORNELFOCUS_WARN_TOO_FEW_ROWS    0x00020000u /* fewer than 192 rows: -10 */
#define VORNELFOCUS_WARN_LINES_DROPPED   0x00040000u /* lines offered after 768 rows were stored */
#define VORNELFOCUS_WARN_TIFF_REFUSED    0x00080000u /* a TIFF file of the scan was refused */
/* clang-format on */

/* The thresholds behind the warnings, set from the accuracy evaluation. */
#define VORNELFOCUS_LIMIT_CLIPPED_PERMILLE 990 /* clipped: more than this */
#define VORNELFOCUS_LIMIT_DARK_MEAN 400        /* dark: mean green below this */
#define VORNELFOCUS_LIMIT_NOISE_PERCENT 125    /* no_detail: value at most this % of noise_value */
#define VORNELFOCUS_LIMIT_FLAT_PERMILLE 1070   /* flat: highest / lowest below this / 1000 */
#define VORNELFOCUS_LIMIT_WEAK_PERMILLE 1120   /* weak_peak: below this / 1000 */
#define VORNELFOCUS_LIMIT_WIGGLE_PERMILLE                                                          \
    30 /* not_single_peak: fall and rise each above this                                           \
          share of the highest value */

/* One capture, as cal_fpal_report measures it. */
typedef struct vornelfocus_capture_report {
    int size;          /* set by the caller */
    int value;         /* cal_fpal's result */
    int width;         /* biWidth */
    int height;        /* biHeight */
    int rows_measured; /* min(height, 100), 0 for none */
    int first_column;  /* the span's columns that enter the value, -1 when none is read */
    int last_column;
    int mean_green;        /* mean green sample over those rows and columns, 0 to 65535,
                              truncated */
    int clipped_permille;  /* per thousand at 65535, of the green samples of those rows
                              in the columns the noise estimate looks at */
    int noise_value;       /* the value this capture's own noise would give alone */
    unsigned int warnings; /* VORNELFOCUS_WARN_ bits of a capture */
    int verdict;           /* VORNELFOCUS_VERDICT_ */
    unsigned int cause;    /* the warning that decided the verdict, 0 when clear */
    int next_step;         /* VORNELFOCUS_NEXT_ */
} vornelfocus_capture_report;

/* A sweep, as cal_f_peak_report judges it. */
typedef struct vornelfocus_sweep_report {
    int size;           /* set by the caller */
    int best_setting;   /* cal_f_peak's result on the five used */
    int has_peak;       /* 1 when a used value is above -9999 (even if best_setting is -9999) */
    int count;          /* samples given */
    int used_count;     /* samples of the caller's used (up to 5; the rest filled unusable) */
    int used[5];        /* their indexes in setting order; -1 for a fill */
    int verdict;        /* VORNELFOCUS_VERDICT_ */
    unsigned int cause; /* the warning that decided the verdict, 0 when clear */
    int next_step;      /* VORNELFOCUS_NEXT_ */
    int next_from;      /* the range the next sweep should cover, for extend, widen, refine */
    int next_to;        /* (both 0 for the other next steps) */
    int confidence_permille; /* 1000 x (1 - higher end value / highest value) over the usable
                                values of the five used, 0 to 1000; 0 with fewer than three */
    unsigned int warnings;   /* the sweep's, and those of the used captures when given */
    int peak_index;          /* index of the highest used value in the caller's arrays, -1: none */
    int highest_value;       /* of the used usable values */
    int lowest_value;
    int ratio_permille; /* 1000 x highest / lowest, 0 when lowest is 0 or less */
} vornelfocus_sweep_report;

/* One band of the scan's scoring. */
typedef struct vornelfocus_band {
    int start_line;         /* the line it is measured on, and the result if chosen */
    int reserved;           /* 0 */
    double brightness;      /* mean green sample of the start line's middle third */
    double sharpness;       /* mean absolute difference of neighbouring green samples */
    double measured_weight; /* the weight the measures give */
    double final_weight;    /* after smoothing and the window: the one compared */
} vornelfocus_band;

/* A scored image or a finished scan. */
typedef struct vornelfocus_scan_report {
    int size;                   /* set by the caller */
    int line;                   /* the result: the chosen band's start line, or -10 */
    int verdict;                /* VORNELFOCUS_VERDICT_ */
    unsigned int cause;         /* the warning that decided the verdict, 0 when clear */
    int next_step;              /* VORNELFOCUS_NEXT_ */
    unsigned int warnings;      /* VORNELFOCUS_WARN_ bits of a scan */
    int has_scan;               /* f_set_pos_report: 1 when a finished scan is reported */
    int scan_open;              /* f_set_pos_report: 1 while a scan is open */
    int open_rows;              /* f_set_pos_report: rows the open scan holds so far */
    int rows;                   /* rows scored (biHeight; 0 for a null image) */
    int width;                  /* biWidth */
    int rows_stored;            /* a finished scan: rows stored */
    int lines_dropped;          /* a finished scan: lines offered after 768 rows */
    int tiff_refused;           /* a finished scan: TIFF files refused */
    int last_refusal;           /* a finished scan: the last refusal's VORNELFOCUS_TIFF_ code */
    int band_count;             /* 80 when scored, else 0 */
    int chosen_band;            /* the band whose start line is the result, -1 when not scored */
    int sharpest_band;          /* the band of the highest sharpness, -1 when not scored */
    double sharpness_threshold; /* a band sharper than this gains weight: the bands' sharpness
                                   added up in band order, times 0.0125 */
    double mean_sharpness;      /* the same sum divided by 80 (it may differ in the last bit) */
    vornelfocus_band bands[80];
} vornelfocus_scan_report;

/*
 * cal_fpal_report: cal_fpal's value of one capture, with its figures, its
 * warnings and its verdict.
 *
 * Computed by the same code as cal_fpal, with the same one heap request.
 * The verdict:
 *
 *   failed     -1 (cause no_memory), -10 (too_narrow), or no_detail: a value
 *              of at most VORNELFOCUS_LIMIT_NOISE_PERCENT % of noise_value
 *              (so a flat capture without noise, value 0, has none); the
 *              next step raises the exposure when the capture is also
 *              dark, lowers it when clipped, else moves the region measured
 *              (the detail is elsewhere, or only in horizontal edges);
 *   doubtful   clipped (lower the exposure), else dark (raise it);
 *   clear      otherwise; few_rows is a warning only.
 *
 * noise_value is 20 sigma / sqrt(pi x rows_measured) in tenths: the mean
 * absolute difference of two neighbouring column means of rows_measured
 * samples with a noise of sigma each. sigma is estimated from the capture:
 * the median absolute difference of the green samples of rows 0 and 1, 2
 * and 3, ... within each column, over all columns of the span up to 128,
 * else over 8 runs of 16 adjacent ones spread over it, divided by
 * 0.6745 x sqrt(2). Edges between rows barely move a median; texture finer
 * than the measure can see counts as noise.
 *
 *   [in]  span_level  as for cal_fpal.
 *   [in]  image       as for cal_fpal. Only read.
 *   [out] report      the capture's record (its size set by the caller), or
 *                     null.
 *
 * Returns exactly cal_fpal(span_level, image).
 */
VORNELFOCUS_API int VORNELFOCUS_CALL cal_fpal_report(int span_level,
                                                     const vornelfocus_image_header *image,
                                                     vornelfocus_capture_report *report);

/*
 * cal_f_peak_report: a sweep of any number of samples judged, and
 * cal_f_peak on the five it uses.
 *
 * The five used are the highest value (the first in setting order among
 * equals) and its neighbours in setting order, the window of five moved
 * inward at the ends (samples of equal setting keep their order; with fewer
 * than five, the rest are unusable fills at the last setting, or at the
 * first when the highest value is at the last, so that a peak at an end is
 * answered as that end's setting). For exactly five samples the answer is
 * cal_f_peak's on them in the order given.
 *
 * The captures' causes come first: when the peak's capture failed the
 * sweep fails with its cause and next step; when most of the used captures
 * are dark and the peak lies at an end or stands out weakly (at_end, flat,
 * weak_peak) it fails with dark (raise the exposure); in neither case is it
 * told to extend. A clear peak of dark captures that stand above their
 * noise is judged by its shape.
 *
 * Then, over the usable values of the five used in setting order: failed
 * for all_zero or few_samples (fewer than three usable: widen around the
 * best setting when there is one); doubtful when the peak's capture is
 * clipped (lower the exposure); doubtful at_end, extending by the sweep's
 * width W (highest minus lowest usable setting) below or above it
 * ([lowest - W, lowest] or [highest, highest + W]; with both ends at the
 * highest value, widen instead); doubtful flat or weak_peak, widening to
 * [best - W, best + W]; doubtful tie or not_single_peak, refining over
 * [best - W/4, best + W/4]; clear otherwise. Ranges are clamped to int.
 * warnings holds every warning of the sweep and of the used captures.
 *
 *   [in]  count     samples, 1 or more.
 *   [in]  settings  count settings, in any order. Only read.
 *   [in]  values    count focus values, the same order; -9999 or less is
 *                   unusable. Only read.
 *   [in]  captures  null, or the capture reports of the same samples in
 *                   the same order, records as many bytes apart as the
 *                   first one's size says (which must hold next_step, else
 *                   they are not read). Only read.
 *   [out] report    the sweep's record (its size set by the caller), or
 *                   null.
 *
 * Returns the best setting: cal_f_peak on the five used, or
 * VORNELFOCUS_NO_PEAK (-9999) when no used value is usable (has_peak 0),
 * and with a failed verdict when count is below 1 or settings or values
 * are null. cal_f_peak also answers -9999 when the best setting is -9999
 * itself; has_peak tells the two apart. The function takes no heap: the
 * five are found in a few passes over the samples.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL cal_f_peak_report(int count, const int *settings,
                                                       const int *values,
                                                       const vornelfocus_capture_report *captures,
                                                       vornelfocus_sweep_report *report);

/*
 * f_set_pos_cal_report: f_set_pos_cal's focus line of an image, with the
 * scoring behind it.
 *
 * The record holds every band's start line, measures and weights, the
 * chosen and the sharpest band (the highest sharpness, the lowest band
 * among equals), and the verdict: failed for -10 (too_few_rows; no band is
 * scored, band_count 0, chosen_band and sharpest_band -1); doubtful when
 * the chosen band is not sharper than sharpness_threshold (no_sharp_band:
 * the window chose it, not its detail; the next step moves the region);
 * clear otherwise.
 *
 *   [in]  image   as for f_set_pos_cal. Only read.
 *   [out] report  the scan record (its size set by the caller), or null.
 *
 * Returns exactly f_set_pos_cal(image).
 */
VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_cal_report(const vornelfocus_image_header *image,
                                                          vornelfocus_scan_report *report);

/*
 * f_set_pos_report: the last finished scan, and the one open now.
 *
 * The record holds the last finished scan's scoring, as
 * f_set_pos_cal_report gives it, and what the protocol saw from the call
 * that opened that scan to the one that finished it: rows stored, lines
 * dropped (raw lines and TIFF rows offered after 768 rows were stored;
 * warning lines_dropped), TIFF files refused and the last refusal's code
 * (warning tiff_refused); has_scan is 0 before any scan has finished since
 * the library was loaded. scan_open and open_rows describe a scan open now.
 * Like the scan's entry points it must not overlap them.
 *
 *   [out] report  the scan record (its size set by the caller), or null.
 *
 * Returns the result of the last finished scan (its finishing call's, the
 * same line), or 0 before any scan has finished.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_report(vornelfocus_scan_report *report);

/*
 * f_set_pos_copy: the open scan's image, for a host that shows it.
 *
 * Copies the open scan's image (a 40-byte header and the rows stored so
 * far, as f_set_pos_cal will score them) into image when size bytes hold
 * it. A host that wants to show the scan copies it before the finishing
 * call (which may carry no lines: f_set_pos(1, 0, 3, 0, 0)).
 *
 *   [out] image  room for the copy, or null to ask its size.
 *   [in]  size   the bytes at image.
 *
 * Returns the bytes the copy needs, 40 + rows x 256 x 6, whether or not it
 * was made; 0, copying nothing, when no scan is open.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_copy(vornelfocus_image_header *image,
                                                    unsigned int size);

/* ======================================================================
 * 3. The TIFF check: whether the scan's reader takes a file, and why not.
 * ====================================================================== */

/* Refusals of a TIFF file (f_set_pos_tiff_check), one per message the
 * reader writes (the record's message holds it):
 *   not_tiff          "This file isn't TIFF format."
 *   too_many_colors   "Too many colors. This file %d colors"
 *   bits_not_short    "BitsPerSample: Data Type isn't SHORT. This file %d."
 *   bit_sizes_differ  "Bit size mis much."
 *   compressed        "This file compressed."
 *   not_rgb           "This Image is not RGB or normal BW."
 *   strip_format      "STRIP_BYTE_COUNTS: format error"
 *   planes            "Image planes are not single."
 *   no_strip_offset   "This file has no StripOffsets for its rows."
 *   no_width          "This file's ImageWidth is less than 1."
 *   outside           "TIFF data lies outside the file." */
/* codes tiff_refusals: written by scripts/codes from src/codes/codes.inc */
/* clang-format off */
#define VORNELFOCUS_TIFF_ACCEPTED         0  /* the reader takes the file */
#define VORNELFOCUS_TIFF_NOT_TIFF         1  /* not a little-endian TIFF file */
#define VORNELFOCUS_TIFF_TOO_MANY_COLORS  2  /* more than 3 samples a pixel */
#define VORNELFOCUS_TIFF_BITS_NOT_SHORT   3  /* BitsPerSample is not of the SHORT type */
#define VORNELFOCUS_TIFF_BIT_SIZES_DIFFER 4  /* the samples are not all of one bit size */
#define VORNELFOCUS_TIFF_COMPRESSED       5  /* the pixels are compressed */
#define VORNELFOCUS_TIFF_NOT_RGB          6  /* neither RGB nor BlackIsZero */
#define VORNELFOCUS_TIFF_STRIP_FORMAT     7  /* StripByteCounts in a form it does not take */
#define VORNELFOCUS_TIFF_PLANES           8  /* the samples are not in one plane */
#define VORNELFOCUS_TIFF_NO_STRIP_OFFSET  9  /* no StripOffsets for the rows */
#define VORNELFOCUS_TIFF_NO_WIDTH         10 /* ImageWidth is less than 1 */
#define VORNELFOCUS_TIFF_OUTSIDE          11 /* TIFF data lies outside the file */
/* clang-format on */

/* A TIFF file, as f_set_pos_tiff_check reads it. */
typedef struct vornelfocus_tiff_report {
    int size;              /* set by the caller */
    int refusal;           /* the result: VORNELFOCUS_TIFF_ACCEPTED or a refusal */
    int width;             /* ImageWidth, as far as the directory was read */
    int height;            /* ImageLength */
    int samples_per_pixel; /* the count of BitsPerSample */
    int bits_per_sample;   /* its first value */
    int rows;              /* rows the file would give an empty scan (at most 768), 0 refused */
    unsigned int warnings; /* VORNELFOCUS_WARN_SAMPLES, _BITS (none without BitsPerSample) */
    char message[96];      /* the refusal's message as the reader writes it, line feed and
                              all, "" when accepted; one field: filled whole or not at all */
    unsigned int first_row_offset; /* accepted: the byte offset of the first pixel row in the
                                      file (the first strip's), 0 when refused */
} vornelfocus_tiff_report;

/*
 * f_set_pos_tiff_check: whether f_set_pos_tiff_sized(finish, tiff, size)
 * would take the file into a scan with room for 768 rows, and if not,
 * which of its refusals it would make.
 *
 * A scan that is already full reads no rows, so it also takes a file whose
 * rows lie outside it. The check writes nothing on the standard error
 * stream, asks no heap, touches no scan, and may be called from any thread.
 *
 *   [in]  tiff    the file's size bytes. Only read.
 *   [in]  size    the bytes at tiff.
 *   [out] report  what the directory gives, the message the reader would
 *                 write, and where an accepted file's rows begin
 *                 (first_row_offset); its size set by the caller, or null.
 *
 * Returns VORNELFOCUS_TIFF_ACCEPTED (0), or the VORNELFOCUS_TIFF_ code of
 * the refusal.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_tiff_check(const void *tiff, unsigned int size,
                                                          vornelfocus_tiff_report *report);

/* ======================================================================
 * 4. Measures over a region, and the images of the newer functions.
 *
 * vornelfocus_measure_report and the autofocus run take the image in more
 * forms than the 48-bit one, chosen by biBitCount: 16 is one unsigned
 * 16-bit little-endian grey sample a pixel, 8 one 8-bit grey sample, 24
 * and 32 three or four 8-bit samples with green the second; any other
 * value is the 48-bit image (green the second of three 16-bit samples), so
 * a host that leaves biBitCount unset is read as cal_fpal reads it. As for
 * cal_fpal, the pixels begin biSize bytes after the start of the header, and
 * rows follow one another with no gap. An 8-bit sample counts as sample x 257,
 * so every figure (means, clipping, the thresholds) is on the 16-bit scale.
 * ====================================================================== */

/* The measures. */
/* codes measures: written by scripts/codes from src/codes/codes.inc */
/* clang-format off */
#define VORNELFOCUS_MEASURE_FIXED    0 /* the focus value: neighbouring column means */
#define VORNELFOCUS_MEASURE_GRADIENT 1 /* detail in both directions, squared, noise taken off */
/* clang-format on */

/* Results of the newer functions, beside those of section 1. */
/* codes newer_results: written by scripts/codes from src/codes/codes.inc */
/* clang-format off */
#define VORNELFOCUS_BAD_ARGUMENT (-20) /* a null record or run, or a size too small for it */
#define VORNELFOCUS_BAD_MEASURE  (-21) /* not a VORNELFOCUS_MEASURE_ */
#define VORNELFOCUS_BAD_REGION   (-22) /* a region outside the image, or empty */
#define VORNELFOCUS_BAD_TRAVEL   (-23) /* plan: lowest above highest */
#define VORNELFOCUS_BAD_RANGE    (-24) /* plan: first above last, or outside the travel */
#define VORNELFOCUS_BAD_BUDGET   (-25) /* plan: fewer than 5 captures, or more than the most */
#define VORNELFOCUS_BAD_EXPOSURE (-26) /* plan: exposure bounds that do not hold 1000 */
#define VORNELFOCUS_RUN_OVER     (-27) /* feed: the run has ended, or holds all it can */
/* clang-format on */

/* A part of an image: columns left to left + width - 1, rows top to
 * top + height - 1. */
typedef struct vornelfocus_region {
    int left;
    int top;
    int width;
    int height;
} vornelfocus_region;

/*
 * vornelfocus_measure_report: one capture measured by the given measure
 * over a region, with its figures, warnings and verdict as cal_fpal_report
 * gives them. With VORNELFOCUS_MEASURE_FIXED and a null region it is
 * exactly cal_fpal_report(span_level, image, report).
 *
 * The fixed measure over a region is cal_fpal's value of the region's first
 * min(height, 100) rows taken as an image of their own (the grey sample
 * standing in for green), its columns told in the image's.
 *
 * The gradient measure: over the region's pixels but its border, the Sobel
 * responses across and down, squared and added, in 16 x 16 blocks; beside
 * them the same at a coarse scale, the region binned 4 x 4 (each bin the
 * sum of its 16 samples) and the second differences of the bins both ways
 * ([1 -2 1] x [1 2 1]), squared, at a quarter of their energy while the
 * region's mean sample is at most 40 % of full scale, sliding to none at
 * 60 %: slow, faint detail that the noise of single samples buries counts
 * there, and a slope of light counts nowhere. Blocks within two blocks of
 * clipped light that spreads as focus is lost (a block half at 65535, or
 * clipped with the rest below half of full scale) are left out, or count
 * in part where clipping is everywhere. From the total the energy the
 * capture's own noise gives is taken off; the value is the root of what
 * remains per pixel, a quarter of it (a step of one sample unit gives a
 * response of 4), in tenths, 0 or more. The noise is the variance of one
 * sample as a function of brightness (photon and read noise, and what
 * clipping at 0 leaves of them), estimated in bins of brightness from the
 * capture's flattest blocks (the least Sobel energy, measured by the
 * checkerboard response [1 -2 1] x [1 -2 1], which texture seen through a
 * lens barely reaches); a bin's estimate is held down to that of any
 * brighter bin and to the chord of any darker and brighter pair, beyond
 * their deviation by chance (the noise never falls with brightness and
 * grows along a line), and taken between bins along straight lines; each
 * block's pixels (and bins) add the noise of the block's mean brightness,
 * samples at 65535 none. noise_value is the value the noise alone can
 * leave when its estimate is off by a twentieth of the noise's energy, or
 * by four of the estimate's deviations by chance when they are more (a
 * small region, few flat blocks), and at least 1: no_detail (a value at
 * most 125 % of it) is detail of at most about a twentieth of the noise's
 * energy, or not told from chance. rows_measured and the columns are the
 * region's; mean_green and clipped_permille count every sample of it. The
 * region must be at least 16 x 16 pixels.
 *
 *   [in]  measure     a VORNELFOCUS_MEASURE_.
 *   [in]  span_level  the fixed measure: chooses the columns within the
 *                     region as for cal_fpal; the gradient one measures every
 *                     column of the region.
 *   [in]  image       the capture, in any of the forms above. Only read.
 *   [in]  region      the part measured, or null: the whole image for the
 *                     gradient measure, the first 100 rows for the fixed
 *                     one. Only read.
 *   [out] report      the capture's record (its size set by the caller), or
 *                     null. A refused measure or region fills it with the
 *                     code as value, the image's size, no rows or columns
 *                     (-1) and a failed verdict without a cause.
 *
 * Returns the value (0 or more), or VORNELFOCUS_NO_MEMORY,
 * VORNELFOCUS_TOO_SMALL (narrower than 256 pixels for the fixed measure,
 * below 16 pixels on a side for the gradient one, or a null image),
 * VORNELFOCUS_BAD_MEASURE, VORNELFOCUS_BAD_REGION.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL
vornelfocus_measure_report(int measure, int span_level, const vornelfocus_image_header *image,
                           const vornelfocus_region *region, vornelfocus_capture_report *report);

/* ======================================================================
 * 5. The autofocus run: the library decides where to capture next, the
 * host captures and hands back what it got, until the run answers where to
 * move or that it failed. No callback and no thread: the host asks with
 * vornelfocus_autofocus_next, does what the step says, and feeds each
 * capture with vornelfocus_autofocus_feed, from its own loop.
 *
 *     vornelfocus_autofocus *run;
 *     vornelfocus_autofocus_step step = {sizeof step};
 *     if (vornelfocus_autofocus_begin(&plan, &run) != 0) ...;
 *     while (vornelfocus_autofocus_next(run, &step) == VORNELFOCUS_AUTOFOCUS_CAPTURE)
 *         vornelfocus_autofocus_feed(run, step.setting,
 *                                    capture_at(step.setting, step.exposure_permille));
 *     if (step.action == VORNELFOCUS_AUTOFOCUS_MOVE) move_to(step.setting);
 *     vornelfocus_autofocus_end(run);
 *
 * A run holds its own state (no global): runs may go on side by side, each
 * from one thread at a time.
 * ====================================================================== */

/* What the host is to do (a step's action). */
/* codes actions: written by scripts/codes from src/codes/codes.inc */
/* clang-format off */
#define VORNELFOCUS_AUTOFOCUS_CAPTURE 1 /* capture at setting with exposure_permille, feed it */
#define VORNELFOCUS_AUTOFOCUS_MOVE    2 /* done: move the focus to setting */
#define VORNELFOCUS_AUTOFOCUS_FAILED  3 /* done: leave the focus; ending and cause say why */
/* clang-format on */

/* Where the run is (a step's phase). */
/* codes phases: written by scripts/codes from src/codes/codes.inc */
/* clang-format off */
#define VORNELFOCUS_PHASE_COARSE   1 /* the first sweep, over the plan's range */
#define VORNELFOCUS_PHASE_EXTEND   2 /* the focus lies beyond the sweep: going toward it */
#define VORNELFOCUS_PHASE_WIDEN    3 /* no clear peak: a wider sweep */
#define VORNELFOCUS_PHASE_FINE     4 /* around the best setting, a finer step */
#define VORNELFOCUS_PHASE_EXPOSURE 5 /* the captures were too dark or clipped: again */
#define VORNELFOCUS_PHASE_REGION   6 /* no detail where it measured: another part */
#define VORNELFOCUS_PHASE_DONE     7 /* moved or failed */
/* clang-format on */

/* How a run ended (a step's ending; 0 while it goes on). */
/* codes endings: written by scripts/codes from src/codes/codes.inc */
/* clang-format off */
#define VORNELFOCUS_ENDING_NONE      0 /* the run goes on */
#define VORNELFOCUS_ENDING_FOCUSED   1 /* a clear answer */
#define VORNELFOCUS_ENDING_BUDGET    2 /* the captures ran out: the verdict says how sure */
#define VORNELFOCUS_ENDING_TRAVEL    3 /* the focus lies beyond the end of the travel */
#define VORNELFOCUS_ENDING_EXPOSURE  4 /* too dark or clipped at the exposure's bound */
#define VORNELFOCUS_ENDING_NO_DETAIL 5 /* no part of the frame holds detail */
#define VORNELFOCUS_ENDING_NO_PEAK   6 /* the values show no peak a move could trust */
/* clang-format on */

#define VORNELFOCUS_AUTOFOCUS_DEFAULT_BUDGET 30 /* captures, when the plan's budget is 0 */
#define VORNELFOCUS_AUTOFOCUS_MOST_BUDGET 1000  /* the largest budget a plan may set */

/* What the host asks of a run. Fields left 0 take the default named. */
typedef struct vornelfocus_autofocus_plan {
    int size;                      /* set by the caller */
    int first;                     /* the first sweep's lowest setting: the host's guess */
    int last;                      /* ... and its highest (above first) */
    int lowest;                    /* the motor's travel: nothing is asked outside it, */
    int highest;                   /* and every range the run reports is clamped to it */
    int budget;                    /* captures at most, 5 to 1000 (0: 30) */
    int measure;                   /* VORNELFOCUS_MEASURE_ */
    int span_level;                /* the columns measured, as for cal_fpal */
    int exposure_fixed;            /* 1: the host cannot change the exposure */
    int exposure_lowest_permille;  /* the exposure's bounds, per mille of the first */
    int exposure_highest_permille; /* capture's (0: 1000 / 16 and 1000 x 16) */
    int resolution;                /* the motor's finest step worth taking, 1 or more (0: 1) */
    vornelfocus_region region;     /* where to measure first (width 0: the measure's own) */
} vornelfocus_autofocus_plan;

/* What the host is to do next, and the run's state. */
typedef struct vornelfocus_autofocus_step {
    int size;              /* set by the caller */
    int action;            /* VORNELFOCUS_AUTOFOCUS_ */
    int setting;           /* where to capture, or where to move (failed: the best so far) */
    int exposure_permille; /* the capture's exposure, per mille of the first capture's */
    int captures;          /* captures fed so far */
    int budget;            /* captures at most */
    int phase;             /* VORNELFOCUS_PHASE_ */
    int ending;            /* VORNELFOCUS_ENDING_, 0 while the run goes on */
    int verdict;           /* VORNELFOCUS_VERDICT_ of the run's judgement so far */
    unsigned int cause;    /* the warning that decided it, 0 when clear */
    int next_step;         /* VORNELFOCUS_NEXT_ of that judgement */
    int next_from;         /* its range, clamped to the travel */
    int next_to;
    int best_setting;          /* the best setting so far (-9999: none yet) */
    int confidence_permille;   /* as in the sweep report */
    unsigned int warnings;     /* of the judgement */
    vornelfocus_region region; /* the part of the frame measured; before the first capture,
                                  with the measure's own, width 0 (the frame not known yet)
                                  and height 100 for the fixed measure, 0 for the gradient */
} vornelfocus_autofocus_step;

/* A run, held by the host between begin and end; its fields are private. */
typedef struct vornelfocus_autofocus vornelfocus_autofocus;

/*
 * vornelfocus_autofocus_begin: a new run of plan.
 *
 * The run takes all the heap it will need here, once.
 *
 *   [in]  plan  what the host asks (its size set by the caller). Only read.
 *   [out] run   set to the new run; null on every refusal.
 *
 * Returns 0, VORNELFOCUS_NO_MEMORY, or the plan's refusal:
 * VORNELFOCUS_BAD_ARGUMENT (null plan or run, or a size that does not hold
 * the plan up to resolution), VORNELFOCUS_BAD_TRAVEL, VORNELFOCUS_BAD_RANGE,
 * VORNELFOCUS_BAD_BUDGET, VORNELFOCUS_BAD_MEASURE, VORNELFOCUS_BAD_EXPOSURE,
 * VORNELFOCUS_BAD_REGION.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL
vornelfocus_autofocus_begin(const vornelfocus_autofocus_plan *plan, vornelfocus_autofocus **run);

/*
 * vornelfocus_autofocus_next: what the host is to do next. Asking again
 * before feeding answers the same step; once the run has ended, every ask
 * answers its last step. With VORNELFOCUS_AUTOFOCUS_FAILED the step's
 * verdict is failed and its setting the best one so far, which the host
 * does not move to.
 *
 *   [in]  run   a run from vornelfocus_autofocus_begin.
 *   [out] step  what to do and the run's state (its size set by the
 *               caller, holding at least setting).
 *
 * Returns the step's action (VORNELFOCUS_AUTOFOCUS_CAPTURE, _MOVE or
 * _FAILED), or VORNELFOCUS_BAD_ARGUMENT for a null run or step, or a step
 * whose size does not hold setting.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL vornelfocus_autofocus_next(vornelfocus_autofocus *run,
                                                                vornelfocus_autofocus_step *step);

/*
 * vornelfocus_autofocus_feed: a capture handed to the run.
 *
 * The run measures the region it chose. A host may also feed captures the
 * run did not ask for; a refused capture is not counted. A capture refused
 * at the setting the run asks for ends the run: the next step is
 * VORNELFOCUS_AUTOFOCUS_FAILED with the ending VORNELFOCUS_ENDING_NO_DETAIL
 * and, as its cause, why the captures cannot be measured
 * (VORNELFOCUS_WARN_TOO_NARROW, _FEW_ROWS or _NO_MEMORY), so a loop that
 * feeds whatever it captured ends too. Settings closer than the plan's
 * resolution to one fed count as that one.
 *
 *   [in] run      a run from vornelfocus_autofocus_begin.
 *   [in] setting  the setting the capture was taken at.
 *   [in] image    the whole capture, taken with the exposure of the step
 *                 that asked for it, in any of the forms of section 4.
 *                 Only read.
 *
 * Returns the capture's focus value by the run's measure, or
 * VORNELFOCUS_BAD_ARGUMENT, VORNELFOCUS_TOO_SMALL (also a capture smaller
 * than the region the run measures), VORNELFOCUS_NO_MEMORY (the measure's
 * own buffer), VORNELFOCUS_RUN_OVER.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL vornelfocus_autofocus_feed(
    vornelfocus_autofocus *run, int setting, const vornelfocus_image_header *image);

/*
 * vornelfocus_autofocus_report: the run's judgement so far, as
 * cal_f_peak_report gives it over the captures of the current exposure and
 * region.
 *
 *   [in]  run     a run from vornelfocus_autofocus_begin.
 *   [out] report  the sweep's record (its size set by the caller), or null.
 *
 * Returns its best setting, or VORNELFOCUS_BAD_ARGUMENT for a null run.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL vornelfocus_autofocus_report(vornelfocus_autofocus *run,
                                                                  vornelfocus_sweep_report *report);

/*
 * vornelfocus_autofocus_end: frees a run.
 *
 *   [in] run  a run from vornelfocus_autofocus_begin, or null.
 */
VORNELFOCUS_API void VORNELFOCUS_CALL vornelfocus_autofocus_end(vornelfocus_autofocus *run);

/* ======================================================================
 * 6. Names and version: a host that loads the library by name shows the
 * library's own words, and can ask which version it loaded.
 * ====================================================================== */

/* The kinds of code, for vornelfocus_code_name and vornelfocus_code_words. */
#define VORNELFOCUS_KIND_RESULT 1  /* results: VORNELFOCUS_NO_MEMORY ... */
#define VORNELFOCUS_KIND_VERDICT 2 /* VORNELFOCUS_VERDICT_ */
#define VORNELFOCUS_KIND_NEXT 3    /* VORNELFOCUS_NEXT_ */
#define VORNELFOCUS_KIND_WARNING 4 /* VORNELFOCUS_WARN_ (one bit) */
#define VORNELFOCUS_KIND_TIFF 5    /* VORNELFOCUS_TIFF_ */
#define VORNELFOCUS_KIND_MEASURE 6 /* VORNELFOCUS_MEASURE_ */
#define VORNELFOCUS_KIND_ACTION 7  /* VORNELFOCUS_AUTOFOCUS_ actions */
#define VORNELFOCUS_KIND_PHASE 8   /* VORNELFOCUS_PHASE_ */
#define VORNELFOCUS_KIND_ENDING 9  /* VORNELFOCUS_ENDING_ */

/*
 * vornelfocus_version: the library's version as loaded (which may be newer
 * than the header a host was built with).
 *
 * Returns VORNELFOCUS_VERSION_MAJOR x 10000 + VORNELFOCUS_VERSION_MINOR x
 * 100 + VORNELFOCUS_VERSION_PATCH of the library: 10200 for 1.2.0.
 */
VORNELFOCUS_API int VORNELFOCUS_CALL vornelfocus_version(void);

/*
 * vornelfocus_code_name and vornelfocus_code_words: a code's short name,
 * as scripts and JSON spell it ("extend_lower"), and its plain words, for a
 * person ("the focus may lie below the sweep").
 *
 *   [in] kind  a VORNELFOCUS_KIND_.
 *   [in] code  a code of that kind: a result, a verdict, a next step, one
 *              warning bit (cast to int), a TIFF refusal, a measure, an
 *              action, a phase or an ending.
 *
 * Returns static text, never null, to be neither changed nor freed: "" for
 * an unknown kind, and for a code the kind does not have (a warning of no
 * bit or of two bits among them).
 */
VORNELFOCUS_API const char *VORNELFOCUS_CALL vornelfocus_code_name(int kind, int code);
VORNELFOCUS_API const char *VORNELFOCUS_CALL vornelfocus_code_words(int kind, int code);

#ifdef __cplusplus
}
#endif

#endif /* VORNELFOCUS_H */
