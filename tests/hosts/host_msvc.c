/*
 * A host built the way a Visual C++ project builds it: compiled by clang for
 * the *-pc-windows-msvc target and linked by lld-link, against an import
 * library in the Microsoft format (vornelfocus.lib from the zip, or the
 * mingw-w64 libvornelfocus.dll.a). No C runtime of that toolchain is at
 * hand, so the program uses none: it declares the few KERNEL32 functions it
 * needs, writes its own output and starts at host_main.
 *
 * It calls every export through the import library (direct calls of the
 * header's declarations) and through pointers that GetProcAddress finds by
 * the plain names, many rounds over, against the answers that the other
 * host programs check (host_checks.h). On 32-bit x86 a wrong calling
 * convention or a wrongly decorated import would unbalance the stack or
 * fail to load long before the rounds are done.
 *
 *   host_msvc.exe [rounds]      exits 0 when every answer is right
 */
#include "vornelfocus.h"

#include <stddef.h>

#if defined(_M_IX86)
/* _M_IX86 is defined for 32-bit x86 targets alone. There the KERNEL32 functions are __stdcall,
   where the called function removes its arguments from the stack; 64-bit Windows has a single
   convention, so the macro is empty. */
#define HOST_WINAPI __stdcall
#else
#define HOST_WINAPI
#endif

/* The KERNEL32 functions used, as <windows.h> declares them. */
typedef void *host_handle;
typedef int(HOST_WINAPI *host_proc)(void);
__declspec(dllimport) host_handle HOST_WINAPI GetStdHandle(unsigned long which);
__declspec(dllimport) int HOST_WINAPI
    WriteFile(host_handle file, const void *data, unsigned long size, unsigned long *written,
              void *overlapped);
/* The noreturn matters to host_main: it is declared to return int but ends in this call, and its
   check of LoadLibraryA relies on the program stopping here. */
__declspec(dllimport) __declspec(noreturn) void HOST_WINAPI ExitProcess(unsigned int code);
__declspec(dllimport) host_handle HOST_WINAPI LoadLibraryA(const char *name);
__declspec(dllimport) host_proc HOST_WINAPI GetProcAddress(host_handle module, const char *name);
__declspec(dllimport) int HOST_WINAPI FreeLibrary(host_handle module);
__declspec(dllimport) const char *HOST_WINAPI GetCommandLineA(void);

/*
 * The compiler may turn loops into calls of these two, which the missing C
 * runtime would otherwise provide. The volatile stores keep it from turning
 * them into calls of themselves.
 */
void *memset(void *target, int value, size_t size);
/* No line of this program calls memcpy by name. A compiler may still emit a call for it, for
   example to fill the local table in make_tiff from its constant initializer, and the link would
   then fail without this definition. */
void *memcpy(void *target, const void *source, size_t size);
void *memset(void *target, int value, size_t size)
{
    volatile unsigned char *t = (volatile unsigned char *)target;
    /* The comparison sees the value from before the decrement, so a size of 0 stores nothing,
       although size_t then wraps round. */
    while (size-- > 0) {
        *t++ = (unsigned char)value;
    }
    return target;
}
void *memcpy(void *target, const void *source, size_t size)
{
    volatile unsigned char *t = (volatile unsigned char *)target;
    const unsigned char *s = (const unsigned char *)source;
    while (size-- > 0) {
        *t++ = *s++;
    }
    return target;
}

/* Output: plain text to the standard output, numbers in decimal. */
static void say(const char *text)
{
    unsigned long written = 0;
    unsigned long size = 0;
    /* The length is counted by hand because strlen belongs to the C runtime. The terminating zero
       is not written. */
    while (text[size] != '\0') {
        size++;
    }
    /* Minus 11 is the STD_OUTPUT_HANDLE of the Windows API. The address of written must be passed
       because the overlapped argument is NULL. The result is ignored, so output that cannot be
       written does not change the exit status. */
    WriteFile(GetStdHandle((unsigned long)-11), text, size, &written, NULL);
}

static void say_number(long value)
{
    /* A long has 32 bits on Windows: ten digits, a sign and the terminator need 12 bytes at most,
       so 16 are enough. */
    char digits[16];
    int at = 15;
    /* Negating in unsigned arithmetic is defined for every value; writing -value would overflow
       for the smallest long, whose magnitude does not fit a long. */
    unsigned long magnitude = value < 0 ? 0ul - (unsigned long)value : (unsigned long)value;
    digits[at] = '\0';
    /* Digits come out lowest first and are therefore stored from the end backwards. For -10 the
       terminator is at 15, '0' at 14, '1' at 13 and '-' at 12, and the text starts at 12. The do
       loop runs once even for 0, which gives "0" and not an empty text. */
    do {
        digits[--at] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) {
        digits[--at] = '-';
    }
    say(digits + at);
}

/* Both counters run through the whole program, over both routes. host_main reads failures between
   the routes to decide whether the second one may start. */
static long calls = 0;
static long failures = 0;

/* The exports are called in this function's argument list, so by the time it runs the call is over
   and just the answers are compared. The route text tells which of the two ways to the library
   gave the wrong answer. */
static void expect(const char *route, const char *what, int got, int expected)
{
    calls++;
    if (got != expected) {
        /* Only the first 20 failures are printed, since one wrong answer tends to come back in
           each round; all of them are counted. Failures counted by find_export use up the same
           limit. */
        if (failures < 20) {
            say("host_msvc: ");
            say(route);
            say(" ");
            say(what);
            say(" gave ");
            say_number(got);
            say(", expected ");
            say_number(expected);
            say("\n");
        }
        failures++;
    }
}

/* The inputs, in static storage: a program without a runtime has no heap
 * routines and should not grow its stack by megabytes. */
enum {
    /* The size of the image header, which is also the offset of the first pixel: make_image,
       set_green and IMAGE_BYTES all build on it. */
    header_bytes = 40,
    scan_width = 256,
    max_lines = 768
};

/* Writes the low byte first, one byte at a time, so the offset needs no alignment. Bits above the
   low 16 are dropped. Pixels and TIFF fields both go through here. */
static void put_u16(unsigned char *bytes, size_t at, unsigned value)
{
    bytes[at] = (unsigned char)(value & 0xFF);
    bytes[at + 1] = (unsigned char)((value >> 8) & 0xFF);
}

static void put_u32(unsigned char *bytes, size_t at, unsigned long value)
{
    int i;
    /* The lowest byte goes first: 0x12345678 is stored as 78 56 34 12. */
    for (i = 0; i < 4; i++) {
        bytes[at + (size_t)i] = (unsigned char)((value >> (8 * i)) & 0xFF);
    }
}

/* A 48-bit image: header, then width x height pixels of green `green`. */
static void make_image(unsigned char *bytes, int width, int height, unsigned green)
{
    size_t p;
    /* The offsets are those of a Windows BITMAPINFOHEADER: its own size, width, height, one plane,
       48 bits per pixel. The other header fields are not written and are 0 because the image
       arrays are static. */
    put_u32(bytes, 0, header_bytes);
    put_u32(bytes, 4, (unsigned long)width);
    put_u32(bytes, 8, (unsigned long)height);
    put_u16(bytes, 12, 1);
    put_u16(bytes, 14, 48);
    /* Three 16-bit samples make 6 bytes a pixel, and green is the middle one, 2 bytes in. Red and
       blue are left at the 0 of static storage. Rows follow one another without padding. */
    for (p = 0; p < (size_t)width * (size_t)height; p++) {
        put_u16(bytes, header_bytes + 6 * p + 2, green);
    }
}

static void set_green(unsigned char *image, int width, int x, int y, unsigned value)
{
    /* The offset of a pixel's green sample. For x 1 and y 78 in a picture 256 wide it is 40 + 6 *
       (78 * 256 + 1) + 2 = 119856. Nothing checks x and y against the picture, so the caller must
       keep them inside. */
    put_u16(image, header_bytes + 6 * ((size_t)y * (size_t)width + (size_t)x) + 2, value);
}

/* Line y becomes the sharpest and brightest line: 5000 and 15000 in turn. */
static void make_sharp(unsigned char *image, int width, int y)
{
    int x;
    /* Neighbours differ by 10000 and the line's mean is 10000, against the even 1000 that
       sharp_at_78 has elsewhere, so this line stands out by contrast and by brightness at once. */
    for (x = 0; x < width; x++) {
        set_green(image, width, x, y, x % 2 == 0 ? 5000u : 15000u);
    }
}

/* Raw lines: green as given, red and blue 7, a skipped fourth sample. */
static void make_lines(unsigned short *data, int width, int count, int samples, unsigned green)
{
    /* p counts pixels, not samples, so it is multiplied by samples to reach the pixel's first one. */
    size_t p;
    for (p = 0; p < (size_t)width * (size_t)count; p++) {
        unsigned short *px = data + p * (size_t)samples;
        px[0] = 7;
        px[1] = (unsigned short)green;
        px[2] = 7;
        /* With three samples, px[3] would be the next pixel's red, and for the last pixel it would
           lie past the end of the array. The high value makes a reader that mistakes the fourth
           sample for a colour give a wrong answer. */
        if (samples == 4) {
            px[3] = 0xFFFF;
        }
    }
}

/* A little-endian uncompressed RGB TIFF of 16-bit samples; its size. */
static size_t make_tiff(unsigned char *file, int width, int height, unsigned green)
{
    /* The whole layout is fixed at compile time: 8 bytes of file header, then a directory of 2 +
       12 * 9 + 4 = 114 bytes, then the three bit depths at 122 and the pixels at 128. Adding an
       entry moves everything behind it, and TIFF_BYTES has to change with it. */
    enum {
        entries = 9,
        directory = 8,
        bits = directory + 2 + 12 * entries + 4,
        pixels = bits + 6
    };
    /* 256 x 92 pixels take 141312 bytes. A height of 0 gives 0, which makes a file of directory
       and bit depths without rows. */
    const unsigned long pixel_bytes = 6ul * (unsigned long)width * (unsigned long)height;
    /* Tag, type, count, value; the values 0 depend on the size (below). */
    const unsigned long table[entries][4] = {
        {256, 4, 1, 0},      {257, 4, 1, 0}, {258, 3, 3, bits}, {259, 3, 1, 1}, {262, 3, 1, 2},
        {273, 4, 1, pixels}, {277, 3, 1, 3}, {278, 4, 1, 0},    {279, 4, 1, 0},
    };
    size_t i;
    /* "II" marks little-endian order, which is how put_u16 and put_u32 write; 42 is the number
       that identifies a TIFF file. */
    file[0] = 'I';
    file[1] = 'I';
    put_u16(file, 2, 42);
    put_u32(file, 4, directory);
    put_u16(file, directory, entries);
    for (i = 0; i < entries; i++) {
        /* Directory entries are 12 bytes each and start after the 2-byte entry count. The table
           lists the tags in ascending order, as TIFF requires, so a new one must go in at its
           place. */
        const size_t at = directory + 2 + 12 * i;
        unsigned long value = table[i][3];
        /* Tags 256 and 257 are width and height. All pixels form one strip, so the rows per strip
           (278) equal the height and the strip's byte count (279) is that of all the pixels. */
        if (table[i][0] == 256) {
            value = (unsigned long)width;
        } else if (table[i][0] == 257 || table[i][0] == 278) {
            value = (unsigned long)height;
        } else if (table[i][0] == 279) {
            value = pixel_bytes;
        }
        put_u16(file, at, (unsigned)table[i][0]);
        put_u16(file, at + 2, (unsigned)table[i][1]);
        put_u32(file, at + 4, table[i][2]);
        /* A single 16-bit value belongs in the first two bytes of the 4-byte field, and writing it
           as a little-endian 32-bit number puts it there. The three bit depths of tag 258 need 6
           bytes and do not fit, so its entry holds their offset, 122. */
        put_u32(file, at + 8, value);
    }
    /* The 4 bytes between the last entry and these, from 118 on, are the offset of a next
       directory. They are left at the 0 of static storage, which means there is none. */
    for (i = 0; i < 3; i++) {
        put_u16(file, bits + 2 * i, 16);
    }
    for (i = 0; i < pixel_bytes / 6; i++) {
        put_u16(file, pixels + 6 * i, 7);
        put_u16(file, pixels + 6 * i + 2, green);
        put_u16(file, pixels + 6 * i + 4, 7);
    }
    /* This equals TIFF_BYTES for the same width and height, so a file fills its array exactly. The
       checks on cut files pass one byte less than this size. */
    return pixels + pixel_bytes;
}

/* These two give the array sizes at compile time. IMAGE_BYTES must agree with the offsets in
   make_image, and TIFF_BYTES with the layout in make_tiff, because neither function is told how
   large its array is. */
#define IMAGE_BYTES(w, h) (header_bytes + 6 * (w) * (h))
#define TIFF_BYTES(w, h) (8 + 2 + 12 * 9 + 4 + 6 + 6 * (w) * (h))

static unsigned char dark_192[IMAGE_BYTES(256, 192)];
static unsigned char dark_768[IMAGE_BYTES(256, max_lines)];
static unsigned char bright_300[IMAGE_BYTES(256, 300)];
static unsigned char sharp_at_78[IMAGE_BYTES(256, 192)];
static unsigned char narrow[IMAGE_BYTES(255, 100)];
static unsigned char columns[IMAGE_BYTES(256, 100)];
static unsigned char thirds[IMAGE_BYTES(256, 3)];
/* Not filled by make_inputs: make_autofocus_capture draws it anew for each setting that the
   autofocus run asks for. */
static unsigned char autofocus_image[IMAGE_BYTES(256, 4)];
/* These lines are 300 pixels wide, more than the 256 columns that the expected size of
   f_set_pos_copy counts for each row. */
static unsigned short dark_lines[300 * 192 * 3];
static unsigned short lines_with_sharp_78[256 * 100 * 4];
static unsigned char tiff_dark_192[TIFF_BYTES(256, 192)];
static unsigned char tiff_rest_92[TIFF_BYTES(256, 92)];
static unsigned char tiff_no_rows[TIFF_BYTES(256, 0)];
/* The three sizes are 0 until make_inputs has run. */
static size_t tiff_dark_192_size;
static size_t tiff_rest_92_size;
static size_t tiff_no_rows_size;

/* Runs once, before either route. Apart from autofocus_image the inputs are not written again by
   this program, so both routes are checked on the same bytes. */
static void make_inputs(void)
{
    int x;
    int y;
    make_image(dark_192, 256, 192, 0);
    make_image(dark_768, 256, max_lines, 0);
    make_image(bright_300, 256, 300, 65535);
    /* The background of 1000 is also that of lines_with_sharp_78 and tiff_rest_92, so 100 raw
       lines followed by 92 TIFF rows have the same green samples as this picture. */
    make_image(sharp_at_78, 256, 192, 1000);
    make_sharp(sharp_at_78, 256, 78);
    make_image(narrow, 255, 100, 0);
    /* Columns of green 0 and 1000 in turn: neighbouring column means differ
     * by 10,000 tenths everywhere. */
    make_image(columns, 256, 100, 0);
    for (y = 0; y < 100; y++) {
        /* Only the odd columns are written; the even ones keep the 0 from make_image. */
        for (x = 1; x < 256; x += 2) {
            set_green(columns, 256, x, y, 1000);
        }
    }
    /* Column sums that are not multiples of three. */
    make_image(thirds, 256, 3, 0);
    /* Three patterns with different periods, one for each row. Column 2, for example, sums to 74 +
       1 + 2 = 77, and a third of that is no whole number, so rounding shows in the answer: 155 at
       span level 70 and 156 at 71. */
    for (x = 0; x < 256; x++) {
        set_green(thirds, 256, x, 0, (unsigned)((x * 37) % 101));
        set_green(thirds, 256, x, 1, (unsigned)((x * 11) % 7));
        set_green(thirds, 256, x, 2, (unsigned)(x % 5));
    }
    make_lines(dark_lines, 300, 192, 3, 0);
    make_lines(lines_with_sharp_78, 256, 100, 4, 1000);
    for (x = 0; x < 256; x++) {
        lines_with_sharp_78[(78 * 256 + (size_t)x) * 4 + 1] =
            (unsigned short)(x % 2 == 0 ? 5000 : 15000);
    }
    tiff_dark_192_size = make_tiff(tiff_dark_192, 256, 192, 0);
    tiff_rest_92_size = make_tiff(tiff_rest_92, 256, 92, 1000);
    /* With no rows this file can finish an open scan without adding anything to it. */
    tiff_no_rows_size = make_tiff(tiff_no_rows, 256, 0, 0);
}

#define IMAGE(bytes) ((const vornelfocus_image_header *)(const void *)(bytes))

/* The exports, reached one way or the other. */
struct api {
    /* Printed in front of each failure of this route. */
    const char *route;
    /* Both routes fill the same fields, so one set of checks serves both. Each type repeats the
       header's declaration together with VORNELFOCUS_CALL, and has to be changed along with it. */
    int(VORNELFOCUS_CALL *f_set_pos)(int, const unsigned short *, int, int, int);
    int(VORNELFOCUS_CALL *f_set_pos_tiff)(int, const void *);
    int(VORNELFOCUS_CALL *f_set_pos_tiff_sized)(int, const void *, unsigned int);
    int(VORNELFOCUS_CALL *f_set_pos_cal)(const vornelfocus_image_header *);
    int(VORNELFOCUS_CALL *cal_fpal)(int, const vornelfocus_image_header *);
    int(VORNELFOCUS_CALL *cal_f_peak)(int, int, int, int, int, int, int, int, int, int);
    int(VORNELFOCUS_CALL *cal_fpal_report)(int, const vornelfocus_image_header *,
                                           vornelfocus_capture_report *);
    int(VORNELFOCUS_CALL *cal_f_peak_report)(int, const int *, const int *,
                                             const vornelfocus_capture_report *,
                                             vornelfocus_sweep_report *);
    int(VORNELFOCUS_CALL *f_set_pos_cal_report)(const vornelfocus_image_header *,
                                                vornelfocus_scan_report *);
    int(VORNELFOCUS_CALL *f_set_pos_report)(vornelfocus_scan_report *);
    int(VORNELFOCUS_CALL *f_set_pos_tiff_check)(const void *, unsigned int,
                                                vornelfocus_tiff_report *);
    int(VORNELFOCUS_CALL *f_set_pos_copy)(vornelfocus_image_header *, unsigned int);
    int(VORNELFOCUS_CALL *vornelfocus_version)(void);
    const char *(VORNELFOCUS_CALL *vornelfocus_code_name)(int, int);
    const char *(VORNELFOCUS_CALL *vornelfocus_code_words)(int, int);
    /* The five autofocus fields drop the vornelfocus_ prefix that the exports have; the lookups in
       host_main need the full name. */
    int(VORNELFOCUS_CALL *autofocus_begin)(const vornelfocus_autofocus_plan *,
                                           vornelfocus_autofocus **);
    int(VORNELFOCUS_CALL *autofocus_next)(vornelfocus_autofocus *, vornelfocus_autofocus_step *);
    int(VORNELFOCUS_CALL *autofocus_feed)(vornelfocus_autofocus *, int,
                                          const vornelfocus_image_header *);
    int(VORNELFOCUS_CALL *autofocus_report)(vornelfocus_autofocus *, vornelfocus_sweep_report *);
    void(VORNELFOCUS_CALL *autofocus_end)(vornelfocus_autofocus *);
    int(VORNELFOCUS_CALL *vornelfocus_measure_report)(int, int, const vornelfocus_image_header *,
                                                      const vornelfocus_region *,
                                                      vornelfocus_capture_report *);
};

/* Through the import library: direct calls of the declarations. */
static int VORNELFOCUS_CALL linked_f_set_pos(int finish, const unsigned short *lines, int samples,
                                             int width, int count)
{
    /* The wrapper gives struct api an address to hold, while the call in it is a direct one to the
       imported declaration. Storing the export's own address in the field would make this a call
       through a pointer, as in the other route. */
    return f_set_pos(finish, lines, samples, width, count);
}
static int VORNELFOCUS_CALL linked_f_set_pos_tiff(int finish, const void *tiff)
{
    return f_set_pos_tiff(finish, tiff);
}
static int VORNELFOCUS_CALL linked_f_set_pos_tiff_sized(int finish, const void *tiff,
                                                        unsigned int size)
{
    return f_set_pos_tiff_sized(finish, tiff, size);
}
static int VORNELFOCUS_CALL linked_f_set_pos_cal(const vornelfocus_image_header *image)
{
    return f_set_pos_cal(image);
}
static int VORNELFOCUS_CALL linked_cal_fpal(int span_level, const vornelfocus_image_header *image)
{
    return cal_fpal(span_level, image);
}
/* Ten ints are 40 bytes of arguments on 32-bit x86, hence the decorated name ending in @40 that
   host_main expects not to find among the exports. */
static int VORNELFOCUS_CALL linked_cal_f_peak(int p1, int v1, int p2, int v2, int p3, int v3,
                                              int p4, int v4, int p5, int v5)
{
    return cal_f_peak(p1, v1, p2, v2, p3, v3, p4, v4, p5, v5);
}

static int VORNELFOCUS_CALL linked_cal_fpal_report(int span_level,
                                                   const vornelfocus_image_header *image,
                                                   vornelfocus_capture_report *report)
{
    return cal_fpal_report(span_level, image, report);
}
static int VORNELFOCUS_CALL linked_cal_f_peak_report(int count, const int *settings,
                                                     const int *values,
                                                     const vornelfocus_capture_report *captures,
                                                     vornelfocus_sweep_report *report)
{
    return cal_f_peak_report(count, settings, values, captures, report);
}
static int VORNELFOCUS_CALL linked_f_set_pos_cal_report(const vornelfocus_image_header *image,
                                                        vornelfocus_scan_report *report)
{
    return f_set_pos_cal_report(image, report);
}
static int VORNELFOCUS_CALL linked_f_set_pos_report(vornelfocus_scan_report *report)
{
    return f_set_pos_report(report);
}
static int VORNELFOCUS_CALL linked_f_set_pos_tiff_check(const void *tiff, unsigned int size,
                                                        vornelfocus_tiff_report *report)
{
    return f_set_pos_tiff_check(tiff, size, report);
}
static int VORNELFOCUS_CALL linked_f_set_pos_copy(vornelfocus_image_header *image,
                                                  unsigned int size)
{
    return f_set_pos_copy(image, size);
}
static int VORNELFOCUS_CALL linked_vornelfocus_version(void)
{
    return vornelfocus_version();
}
static const char *VORNELFOCUS_CALL linked_vornelfocus_code_name(int kind, int code)
{
    return vornelfocus_code_name(kind, code);
}
static const char *VORNELFOCUS_CALL linked_vornelfocus_code_words(int kind, int code)
{
    return vornelfocus_code_words(kind, code);
}
static int VORNELFOCUS_CALL linked_autofocus_begin(const vornelfocus_autofocus_plan *plan,
                                                   vornelfocus_autofocus **run)
{
    return vornelfocus_autofocus_begin(plan, run);
}
static int VORNELFOCUS_CALL linked_autofocus_next(vornelfocus_autofocus *run,
                                                  vornelfocus_autofocus_step *step)
{
    return vornelfocus_autofocus_next(run, step);
}
static int VORNELFOCUS_CALL linked_autofocus_feed(vornelfocus_autofocus *run, int setting,
                                                  const vornelfocus_image_header *image)
{
    return vornelfocus_autofocus_feed(run, setting, image);
}
static int VORNELFOCUS_CALL linked_autofocus_report(vornelfocus_autofocus *run,
                                                    vornelfocus_sweep_report *report)
{
    return vornelfocus_autofocus_report(run, report);
}
static void VORNELFOCUS_CALL linked_autofocus_end(vornelfocus_autofocus *run)
{
    vornelfocus_autofocus_end(run);
}
static int VORNELFOCUS_CALL linked_vornelfocus_measure_report(int measure, int span_level,
                                                              const vornelfocus_image_header *image,
                                                              const vornelfocus_region *region,
                                                              vornelfocus_capture_report *report)
{
    return vornelfocus_measure_report(measure, span_level, image, region, report);
}

/* Whether the double at value holds the IEEE bits high:low, read byte by
 * byte: the program does no floating point, which would need the C
 * runtime's _fltused. */
static int double_bits_are(const double *value, unsigned long high, unsigned long low)
{
    /* x86 keeps the lowest byte first, so bytes 0 to 3 are the low word and 4 to 7 the high one,
       and reading from the top index down rebuilds each. For 8.0 bytes 7 and 6 are 0x40 and 0x20,
       which gives a high word of 0x40200000. The comparison is exact, without tolerance. */
    const unsigned char *bytes = (const unsigned char *)(const void *)value;
    unsigned long got_low = 0;
    unsigned long got_high = 0;
    int i;
    for (i = 3; i >= 0; i--) {
        got_low = (got_low << 8) | bytes[i];
        got_high = (got_high << 8) | bytes[i + 4];
    }
    return got_high == high && got_low == low;
}

static int same_text(const char *a, const char *b)
{
    /* Stops at the first difference or at the end of a. The texts are equal when both have reached
       their terminator; if a is just the beginning of b, a zero meets a letter and the answer is
       0. Neither pointer may be NULL. */
    while (*a != '\0' && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

/* The report functions, with known answers in their records, as
 * host_checks.h has them: a record laid out otherwise by this compiler than
 * by the library's shows in its fields (the doubles of a band above all). */
static vornelfocus_capture_report capture;
/* These records are shared by all rounds and both routes, so they still hold the fields of an
   earlier call when the next one starts. */
static vornelfocus_sweep_report sweep;
static vornelfocus_scan_report scan;
static vornelfocus_tiff_report file_report;

static void run_report_round(const struct api *a)
{
    const char *r = a->route;
    static const int settings[6] = {0, 10, 20, 30, 40, 50};
    static const int peaked[6] = {10, 50, 90, 60, 20, 5};
    static const int rising[5] = {10, 20, 30, 40, 50};
    /* The same four sets, as setting and value in turn, that run_round passes to cal_f_peak with
       known answers. Here the two exports are compared with each other. */
    static const int peak_sets[4][10] = {{0, 10, 10, 50, 20, 90, 30, 60, 40, 20},
                                         {30, 60, 0, 10, 40, 20, 20, 90, 10, 50},
                                         {0, 100, 10, 50, 20, 40, 30, 30, 40, 20},
                                         {0, -9999, 10, -9999, 20, -10000, 30, -9999, 40, -20000}};
    const unsigned char *images[7];
    int i;
    int span;

    /* Each report answers its export's integer, on every input of the round. */
    images[0] = dark_192;
    images[1] = dark_768;
    images[2] = bright_300;
    images[3] = sharp_at_78;
    images[4] = narrow;
    images[5] = columns;
    images[6] = thirds;
    for (i = 0; i < 7; i++) {
        for (span = 70; span <= 71; span++) {
            /* Each record tells the library its own size, so the field is filled in before the
               record is passed. */
            capture.size = (int)sizeof capture;
            /* Both calls stand in one argument list, and C leaves open which of them runs first,
               so neither may depend on what the other leaves behind. */
            expect(r, "cal_fpal_report is cal_fpal",
                   a->cal_fpal_report(span, IMAGE(images[i]), &capture),
                   a->cal_fpal(span, IMAGE(images[i])));
        }
        scan.size = (int)sizeof scan;
        expect(r, "f_set_pos_cal_report is f_set_pos_cal",
               a->f_set_pos_cal_report(IMAGE(images[i]), &scan),
               a->f_set_pos_cal(IMAGE(images[i])));
    }
    for (i = 0; i < 4; i++) {
        const int *p = peak_sets[i];
        int five_settings[5];
        int five_values[5];
        int k;
        /* Splits the pairs: the set 30, 60, 0, 10, ... becomes settings 30, 0, 40, 20, 10 and
           values 60, 10, 20, 90, 50. */
        for (k = 0; k < 5; k++) {
            five_settings[k] = p[2 * k];
            five_values[k] = p[2 * k + 1];
        }
        /* Captures and report are optional: with NULL for both, the integer answer is still
           expected. */
        expect(r, "cal_f_peak_report is cal_f_peak",
               a->cal_f_peak_report(5, five_settings, five_values, NULL, NULL),
               a->cal_f_peak(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]));
    }

    capture.size = (int)sizeof capture;
    expect(r, "cal_fpal_report(70, columns)", a->cal_fpal_report(70, IMAGE(columns), &capture),
           10000);
    expect(r, "cal_fpal_report: value", capture.value, 10000);
    expect(r, "cal_fpal_report: mean_green", capture.mean_green, 497);
    expect(r, "cal_fpal_report: last_column", capture.last_column, 230);
    expect(r, "cal_fpal_report: verdict", capture.verdict, VORNELFOCUS_VERDICT_CLEAR);
    /* The picture is 255 columns wide, one less than the others. The return value is the bare
       error; the reason stands in the record's cause. */
    expect(r, "cal_fpal_report(narrow)", a->cal_fpal_report(70, IMAGE(narrow), &capture), -10);
    expect(r, "cal_fpal_report(narrow): cause", (int)capture.cause,
           (int)VORNELFOCUS_WARN_TOO_NARROW);
    {
        /* The region covers the whole picture, so the fixed measure must give what cal_fpal_report
           gave for it above: 10000, with 230 as the last column. */
        vornelfocus_region whole;
        whole.left = 0;
        whole.top = 0;
        whole.width = 256;
        whole.height = 100;
        expect(r, "vornelfocus_measure_report(fixed, columns)",
               a->vornelfocus_measure_report(VORNELFOCUS_MEASURE_FIXED, 70, IMAGE(columns), &whole,
                                             &capture),
               10000);
        expect(r, "vornelfocus_measure_report: last_column", capture.last_column, 230);
        /* NULL stands for no region. The same picture gives 0 here and 10000 with the fixed
           measure, so a library that mixed up the two measures would be noticed. */
        expect(r, "vornelfocus_measure_report(gradient, columns)",
               a->vornelfocus_measure_report(VORNELFOCUS_MEASURE_GRADIENT, 70, IMAGE(columns), NULL,
                                             &capture),
               0);
        /* 2 is neither of the two measures used above and has to be refused with its own code. */
        expect(r, "vornelfocus_measure_report(bad measure)",
               a->vornelfocus_measure_report(2, 70, IMAGE(columns), NULL, &capture),
               VORNELFOCUS_BAD_MEASURE);
    }

    sweep.size = (int)sizeof sweep;
    expect(r, "cal_f_peak_report(six)", a->cal_f_peak_report(6, settings, peaked, NULL, &sweep),
           21);
    expect(r, "cal_f_peak_report: used[4]", sweep.used[4], 4);
    expect(r, "cal_f_peak_report: confidence", sweep.confidence_permille, 777);
    /* The values rise to the last setting, so the best one may lie beyond it: the answer is that
       last setting, 40, and the report advises going on to higher settings, up to 80. */
    expect(r, "cal_f_peak_report(rising)", a->cal_f_peak_report(5, settings, rising, NULL, &sweep),
           40);
    expect(r, "cal_f_peak_report(rising): next_step", sweep.next_step,
           VORNELFOCUS_NEXT_EXTEND_HIGHER);
    expect(r, "cal_f_peak_report(rising): next_to", sweep.next_to, 80);
    expect(r, "cal_f_peak_report(rising): ratio", sweep.ratio_permille, 5000);

    scan.size = (int)sizeof scan;
    expect(r, "f_set_pos_cal_report(sharp line 78)",
           a->f_set_pos_cal_report(IMAGE(sharp_at_78), &scan), 78);
    /* The answer 78 is the start line of the chosen band, number 30. */
    expect(r, "f_set_pos_cal_report: chosen_band", scan.chosen_band, 30);
    expect(r, "f_set_pos_cal_report: start line", scan.bands[30].start_line, 78);
    /* The high word 0x40200000 with a low word of 0 is 8.0. */
    expect(r, "f_set_pos_cal_report: measured weight",
           double_bits_are(&scan.bands[30].measured_weight, 0x40200000ul, 0), 1);
    /* 0x408F4000 is 1000.0, the background green of this picture. */
    expect(r, "f_set_pos_cal_report: brightness",
           double_bits_are(&scan.bands[79].brightness, 0x408F4000ul, 0), 1);
    /* This reports the last scan that was finished through the scan entry points, the dark TIFF of
       192 rows at the end of run_round's own checks, hence 94. The picture measured just above
       gave 78 and must not have replaced it. */
    expect(r, "f_set_pos_report", a->f_set_pos_report(&scan), 94);
    expect(r, "f_set_pos_report: has_scan", scan.has_scan, 1);
    expect(r, "f_set_pos_report: rows_stored", scan.rows_stored, 192);
    /* 0x4053E000 is 79.5. */
    expect(r, "f_set_pos_report: final weight",
           double_bits_are(&scan.bands[39].final_weight, 0x4053E000ul, 0), 1);

    file_report.size = (int)sizeof file_report;
    expect(r, "f_set_pos_tiff_check(92 rows)",
           a->f_set_pos_tiff_check(tiff_rest_92, (unsigned int)tiff_rest_92_size, &file_report),
           VORNELFOCUS_TIFF_ACCEPTED);
    expect(r, "f_set_pos_tiff_check: rows", file_report.rows, 92);
    /* One byte short: the pixels end at 128 + 141312 = 141440, while the size passed is 141439. */
    expect(
        r, "f_set_pos_tiff_check(cut)",
        a->f_set_pos_tiff_check(tiff_rest_92, (unsigned int)(tiff_rest_92_size - 1), &file_report),
        VORNELFOCUS_TIFF_OUTSIDE);
    /* The text is compared to the letter, including its line feed. */
    expect(r, "f_set_pos_tiff_check: message",
           same_text(file_report.message, "TIFF data lies outside the file.\n"), 1);

    expect(r, "f_set_pos_copy(no scan)", a->f_set_pos_copy(NULL, 0), 0);
    expect(r, "f_set_pos(open for a copy)", a->f_set_pos(0, dark_lines, 3, 300, 10), 0);
    /* NULL and 0 ask for the size needed without copying. Ten rows of 256 columns at 6 bytes plus
       the 40-byte header make 15400, although the lines passed in were 300 wide. */
    expect(r, "f_set_pos_copy(10 rows)", a->f_set_pos_copy(NULL, 0), 40 + 10 * 256 * 6);
    /* 10 + 182 = 192 lines give the known 94. Finishing also closes the scan; left open, its rows
       would be counted into the first scan of the next round. */
    expect(r, "f_set_pos(finish the copied)", a->f_set_pos(1, dark_lines, 3, 300, 182), 94);

    /* Compares the header this program was compiled with against the DLL it runs with. A version
       1.2.3 would be 10203. */
    expect(r, "vornelfocus_version", a->vornelfocus_version(),
           VORNELFOCUS_VERSION_MAJOR * 10000 + VORNELFOCUS_VERSION_MINOR * 100 +
               VORNELFOCUS_VERSION_PATCH);
    expect(r, "vornelfocus_code_name(next, extend_lower)",
           same_text(a->vornelfocus_code_name(VORNELFOCUS_KIND_NEXT, VORNELFOCUS_NEXT_EXTEND_LOWER),
                     "extend_lower"),
           1);
    expect(
        r, "vornelfocus_code_words(warning, dark)",
        same_text(a->vornelfocus_code_words(VORNELFOCUS_KIND_WARNING, (int)VORNELFOCUS_WARN_DARK),
                  "mean green sample too low"),
        1);
    /* An unknown code is answered with an empty text and not with NULL, which same_text could not
       take. */
    expect(r, "vornelfocus_code_name(unknown)",
           same_text(a->vornelfocus_code_name(VORNELFOCUS_KIND_TIFF, 99), ""), 1);
}

/* The capture of host_checks.h's autofocus run: four rows of columns in
 * turn above and below 20000 by a contrast that falls away from 1234. */
static void make_autofocus_capture(int setting)
{
    /* The distance from the focus at 1234, without a sign, so the contrast falls off equally on
       both sides. */
    const int distance = setting > 1234 ? setting - 1234 : 1234 - setting;
    /* The product comes first: 1200000 divided by 150 plus the distance. That gives 8000 in focus,
       half of it 150 away, and 3125 at setting 1000, where the distance is 234. Green stays
       between 12000 and 28000, well inside 16 bits. */
    const int contrast = 8000 * 150 / (150 + distance);
    int x, y;
    make_image(autofocus_image, 256, 4, 20000);
    for (y = 0; y < 4; ++y) {
        for (x = 0; x < 256; ++x) {
            set_green(autofocus_image, 256, x, y,
                      (unsigned)(x % 2 == 0 ? 20000 + contrast : 20000 - contrast));
        }
    }
}

static void run_autofocus(const struct api *a)
{
    const char *r = a->route;
    vornelfocus_autofocus_plan plan;
    vornelfocus_autofocus_step step;
    /* A local record that hides the file's own sweep, so run_report_round's fields are left alone. */
    vornelfocus_sweep_report sweep;
    vornelfocus_autofocus *run = NULL;
    int asked = 0;
    /* Fields of the plan that are not set below are passed as 0. This calls the memset defined
       above. */
    memset(&plan, 0, sizeof plan);
    memset(&step, 0, sizeof step);
    memset(&sweep, 0, sizeof sweep);
    plan.size = (int)sizeof plan;
    /* The focus at 1234 lies inside the range from 1000 to 1400. */
    plan.first = 1000;
    plan.last = 1400;
    plan.highest = 3000;
    step.size = (int)sizeof step;
    sweep.size = (int)sizeof sweep;
    expect(r, "vornelfocus_autofocus_begin", a->autofocus_begin(&plan, &run), 0);
    /* The library decides which setting comes next and this loop supplies the picture for it.
       After 30 captures the loop gives up; step.action then still asks for a capture, so the check
       for a move fails instead of the program hanging. */
    while (a->autofocus_next(run, &step) == VORNELFOCUS_AUTOFOCUS_CAPTURE && asked < 30) {
        make_autofocus_capture(step.setting);
        /* The measured value differs from setting to setting, so the check just asks that it is
           not negative, that is, no error code. */
        expect(r, "vornelfocus_autofocus_feed",
               a->autofocus_feed(run, step.setting, IMAGE(autofocus_image)) >= 0, 1);
        ++asked;
    }
    expect(r, "vornelfocus_autofocus_next: action", step.action, VORNELFOCUS_AUTOFOCUS_MOVE);
    /* Accepts 1185 to 1283. The exact setting depends on the captures taken, so it is not pinned
       to one number. */
    expect(r, "vornelfocus_autofocus_next: near the focus",
           step.setting > 1234 - 50 && step.setting < 1234 + 50, 1);
    expect(r, "vornelfocus_autofocus_next: captures", step.captures, asked);
    /* The report and the last step must name the same setting. It has to be read before
       autofocus_end, after which run may not be used. */
    expect(r, "vornelfocus_autofocus_report", a->autofocus_report(run, &sweep), step.setting);
    a->autofocus_end(run);
    expect(r, "vornelfocus_autofocus_next(null)", a->autofocus_next(NULL, &step), -20);
}

static void run_round(const struct api *a, int first_round)
{
    const char *r = a->route;
    /* The highest value, 90, is at setting 20, and the neighbour at 30 has 60 against 50 at 10, so
       the peak lies a little above 20. A parabola through these three points has its top at about
       20.7, in keeping with 21. */
    expect(r, "cal_f_peak(interior peak)", a->cal_f_peak(0, 10, 10, 50, 20, 90, 30, 60, 40, 20),
           21);
    /* The same five pairs in another order: the answer must not depend on the order. */
    expect(r, "cal_f_peak(shuffled)", a->cal_f_peak(30, 60, 0, 10, 40, 20, 20, 90, 10, 50), 21);
    expect(r, "cal_f_peak(peak at the end)", a->cal_f_peak(0, 100, 10, 50, 20, 40, 30, 30, 40, 20),
           0);
    expect(r, "cal_f_peak(no usable value)",
           a->cal_f_peak(0, -9999, 10, -9999, 20, -10000, 30, -9999, 40, -20000), -9999);

    expect(r, "f_set_pos_cal(dark 192 rows)", a->f_set_pos_cal(IMAGE(dark_192)), 94);
    expect(r, "f_set_pos_cal(dark 768 rows)", a->f_set_pos_cal(IMAGE(dark_768)), 377);
    expect(r, "f_set_pos_cal(bright 300 rows)", a->f_set_pos_cal(IMAGE(bright_300)), 147);
    expect(r, "f_set_pos_cal(sharp line 78)", a->f_set_pos_cal(IMAGE(sharp_at_78)), 78);
    expect(r, "f_set_pos_cal(null)", a->f_set_pos_cal(NULL), -10);

    expect(r, "cal_fpal(70, columns)", a->cal_fpal(70, IMAGE(columns)), 10000);
    expect(r, "cal_fpal(71, columns)", a->cal_fpal(71, IMAGE(columns)), 10000);
    expect(r, "cal_fpal(70, thirds)", a->cal_fpal(70, IMAGE(thirds)), 155);
    expect(r, "cal_fpal(71, thirds)", a->cal_fpal(71, IMAGE(thirds)), 156);
    expect(r, "cal_fpal(narrow)", a->cal_fpal(70, IMAGE(narrow)), -10);

    expect(r, "f_set_pos(dark 192 lines)", a->f_set_pos(1, dark_lines, 3, 300, 192), 94);
    /* One line less than the scan above is too short and gives -10. The call finishes the scan all
       the same; if its lines were kept, the sharp line of the next scan would not be found at 78. */
    expect(r, "f_set_pos(dark 191 lines)", a->f_set_pos(1, dark_lines, 3, 300, 191), -10);

    /* One scan through all three entry points: 100 raw lines with line 78
     * sharp, 92 rows of a TIFF file, a refused file, an empty finishing one. */
    expect(r, "f_set_pos(open)", a->f_set_pos(0, lines_with_sharp_78, 4, 256, 100), 0);
    expect(r, "f_set_pos_tiff(append)", a->f_set_pos_tiff(0, tiff_rest_92), 0);
    if (first_round) {
        /* The file is cut by one byte. It must add no rows and leave the scan open, so that the
           finishing call still answers 78. Each route does this once, in its first round. */
        expect(r, "f_set_pos_tiff_sized(refused)",
               a->f_set_pos_tiff_sized(0, tiff_rest_92, (unsigned int)(tiff_rest_92_size - 1)), 0);
    }
    expect(r, "f_set_pos_tiff_sized(finish)",
           a->f_set_pos_tiff_sized(1, tiff_no_rows, (unsigned int)tiff_no_rows_size), 78);

    expect(r, "f_set_pos_tiff_sized(dark 192 rows)",
           a->f_set_pos_tiff_sized(1, tiff_dark_192, (unsigned int)tiff_dark_192_size), 94);
    /* This has to stay the last scan before run_report_round, which expects f_set_pos_report to
       describe it: 192 rows and the answer 94. */
    expect(r, "f_set_pos_tiff(dark 192 rows)", a->f_set_pos_tiff(1, tiff_dark_192), 94);

    run_report_round(a);
    run_autofocus(a);
}

static void run_rounds(const struct api *a, int rounds)
{
    int i;
    for (i = 0; i < rounds; i++) {
        run_round(a, i == 0);
    }
}

/* Looks an export up by its plain name; counts a failure when it is missing. */
static host_proc find_export(host_handle library, const char *name)
{
    /* A missing export adds a failure, and host_main does not start the second route once there is
       one, so a NULL returned here is not called. */
    host_proc found = GetProcAddress(library, name);
    if (found == NULL) {
        say("host_msvc: GetProcAddress found no ");
        say(name);
        say("\n");
        failures++;
    }
    return found;
}

/* The number after the program's name on the command line, or fallback. */
static int rounds_asked(int fallback)
{
    const char *line = GetCommandLineA();
    int quoted = 0;
    int value = 0;
    int digits = 0;
    /* Skips the program's name. Blanks inside quotes belong to it, so a path such as "C:\my
       tests\host_msvc.exe" is passed over as a whole. */
    while (*line != '\0' && (quoted || (*line != ' ' && *line != '\t'))) {
        if (*line == '"') {
            quoted = !quoted;
        }
        line++;
    }
    while (*line == ' ' || *line == '\t') {
        line++;
    }
    /* Reads up to the first character that is not a digit. A sign is not a digit, so -5 gives the
       fallback. */
    while (*line >= '0' && *line <= '9') {
        value = value * 10 + (*line - '0');
        line++;
        digits++;
    }
    /* Counting the digits tells an explicit 0, which runs no rounds, from a missing number. */
    return digits > 0 ? value : fallback;
}

int host_main(void);
/* This is the program's entry point and is given no argc and argv, which is why rounds_asked reads
   the command line itself. */
int host_main(void)
{
    const int rounds = rounds_asked(200);
    /* Neither record is initialized, so each field must be assigned below before run_rounds uses
       it. A new export needs a field, a linked_ wrapper and an assignment in both lists. */
    struct api linked;
    struct api loaded;
    host_handle library;

    /* Must come before the first round: until then the pictures have no header and the TIFF sizes
       are 0. */
    make_inputs();

    linked.route = "import library:";
    linked.f_set_pos = linked_f_set_pos;
    linked.f_set_pos_tiff = linked_f_set_pos_tiff;
    linked.f_set_pos_tiff_sized = linked_f_set_pos_tiff_sized;
    linked.f_set_pos_cal = linked_f_set_pos_cal;
    linked.cal_fpal = linked_cal_fpal;
    linked.cal_f_peak = linked_cal_f_peak;
    linked.cal_fpal_report = linked_cal_fpal_report;
    linked.cal_f_peak_report = linked_cal_f_peak_report;
    linked.f_set_pos_cal_report = linked_f_set_pos_cal_report;
    linked.f_set_pos_report = linked_f_set_pos_report;
    linked.f_set_pos_tiff_check = linked_f_set_pos_tiff_check;
    linked.f_set_pos_copy = linked_f_set_pos_copy;
    linked.vornelfocus_version = linked_vornelfocus_version;
    linked.vornelfocus_code_name = linked_vornelfocus_code_name;
    linked.vornelfocus_code_words = linked_vornelfocus_code_words;
    linked.autofocus_begin = linked_autofocus_begin;
    linked.autofocus_next = linked_autofocus_next;
    linked.autofocus_feed = linked_autofocus_feed;
    linked.autofocus_report = linked_autofocus_report;
    linked.autofocus_end = linked_autofocus_end;
    linked.vornelfocus_measure_report = linked_vornelfocus_measure_report;
    run_rounds(&linked, rounds);

    /* The DLL is loaded already (the import library named it); LoadLibrary
     * hands out the same module, and the plain names find the same code. */
    library = LoadLibraryA("vornelfocus.dll");
    if (library == NULL) {
        say("host_msvc: LoadLibraryA(vornelfocus.dll) failed\n");
        ExitProcess(1);
    }
    loaded.route = "GetProcAddress:";
    /* The cast turns the general pointer into the export's real type. The compiler cannot compare
       it with the DLL, and a wrong convention or argument list would show only when the call is
       made, so these types must follow the header. */
    loaded.f_set_pos = (int(VORNELFOCUS_CALL *)(int, const unsigned short *, int, int,
                                                int))find_export(library, "f_set_pos");
    loaded.f_set_pos_tiff =
        (int(VORNELFOCUS_CALL *)(int, const void *))find_export(library, "f_set_pos_tiff");
    loaded.f_set_pos_tiff_sized = (int(VORNELFOCUS_CALL *)(
        int, const void *, unsigned int))find_export(library, "f_set_pos_tiff_sized");
    loaded.f_set_pos_cal = (int(VORNELFOCUS_CALL *)(const vornelfocus_image_header *))find_export(
        library, "f_set_pos_cal");
    loaded.cal_fpal = (int(VORNELFOCUS_CALL *)(int, const vornelfocus_image_header *))find_export(
        library, "cal_fpal");
    loaded.cal_f_peak = (int(VORNELFOCUS_CALL *)(int, int, int, int, int, int, int, int, int,
                                                 int))find_export(library, "cal_f_peak");
    loaded.cal_fpal_report =
        (int(VORNELFOCUS_CALL *)(int, const vornelfocus_image_header *,
                                 vornelfocus_capture_report *))find_export(library,
                                                                           "cal_fpal_report");
    loaded.cal_f_peak_report =
        (int(VORNELFOCUS_CALL *)(int, const int *, const int *, const vornelfocus_capture_report *,
                                 vornelfocus_sweep_report *))find_export(library,
                                                                         "cal_f_peak_report");
    loaded.f_set_pos_cal_report =
        (int(VORNELFOCUS_CALL *)(const vornelfocus_image_header *, vornelfocus_scan_report *))
            find_export(library, "f_set_pos_cal_report");
    loaded.f_set_pos_report = (int(VORNELFOCUS_CALL *)(vornelfocus_scan_report *))find_export(
        library, "f_set_pos_report");
    loaded.f_set_pos_tiff_check =
        (int(VORNELFOCUS_CALL *)(const void *, unsigned int, vornelfocus_tiff_report *))find_export(
            library, "f_set_pos_tiff_check");
    loaded.f_set_pos_copy = (int(VORNELFOCUS_CALL *)(
        vornelfocus_image_header *, unsigned int))find_export(library, "f_set_pos_copy");
    loaded.vornelfocus_version =
        (int(VORNELFOCUS_CALL *)(void))find_export(library, "vornelfocus_version");
    loaded.vornelfocus_code_name =
        (const char *(VORNELFOCUS_CALL *)(int, int))find_export(library, "vornelfocus_code_name");
    loaded.vornelfocus_code_words =
        (const char *(VORNELFOCUS_CALL *)(int, int))find_export(library, "vornelfocus_code_words");
    /* The lookup uses the export's full name, while the field has the short one. */
    loaded.autofocus_begin =
        (int(VORNELFOCUS_CALL *)(const vornelfocus_autofocus_plan *, vornelfocus_autofocus **))
            find_export(library, "vornelfocus_autofocus_begin");
    loaded.autofocus_next =
        (int(VORNELFOCUS_CALL *)(vornelfocus_autofocus *, vornelfocus_autofocus_step *))find_export(
            library, "vornelfocus_autofocus_next");
    loaded.autofocus_feed =
        (int(VORNELFOCUS_CALL *)(vornelfocus_autofocus *, int, const vornelfocus_image_header *))
            find_export(library, "vornelfocus_autofocus_feed");
    loaded.autofocus_report =
        (int(VORNELFOCUS_CALL *)(vornelfocus_autofocus *, vornelfocus_sweep_report *))find_export(
            library, "vornelfocus_autofocus_report");
    loaded.autofocus_end = (void(VORNELFOCUS_CALL *)(vornelfocus_autofocus *))find_export(
        library, "vornelfocus_autofocus_end");
    loaded.vornelfocus_measure_report = (int(VORNELFOCUS_CALL *)(
        int, int, const vornelfocus_image_header *, const vornelfocus_region *,
        vornelfocus_capture_report *))find_export(library, "vornelfocus_measure_report");
    /* The names are plain: the decorated ones are not exported. */
    expect("GetProcAddress:", "cal_f_peak@40 found",
           GetProcAddress(library, "cal_f_peak@40") != NULL, 0);
    /* Any failure so far, be it in the linked route, in a lookup or in the check for the decorated
       name, skips the second route. Its pointers are therefore all set when it runs. */
    if (failures == 0) {
        run_rounds(&loaded, rounds);
    }
    /* Gives back just the reference that LoadLibraryA took. The import library's own reference
       keeps the DLL loaded until the process ends. */
    FreeLibrary(library);

    say("host_msvc: ");
    say_number(calls);
    say(" calls, ");
    say_number(failures);
    say(" wrong answers\n");
    /* There is no runtime around host_main to turn a return value into the exit status, so it is
       set here. */
    ExitProcess(failures == 0 ? 0u : 1u);
}
