/*
 * A host that loads vornelfocus by name at run time, as most acquisition
 * programs do: LoadLibrary and GetProcAddress on Windows, dlopen and dlsym
 * elsewhere. It needs the header only for the record and the constants;
 * every call goes through a pointer declared with the library's calling
 * convention (__stdcall on 32-bit Windows: a pointer declared without it
 * unbalances the stack on every call).
 *
 *   load_by_name [library]   default vornelfocus.dll / libvornelfocus.so.1
 *
 * It checks the version of the library it loaded, measures a small
 * synthetic capture, picks the best of five settings and scores a scan,
 * prints the answers and exits 0 when each is the one known for these
 * inputs.
 */
#include "vornelfocus.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#define DEFAULT_LIBRARY "vornelfocus.dll"
typedef HMODULE library;
typedef void (*any_function)(void);
static library open_library(const char *name)
{
    return LoadLibraryA(name);
}
static any_function find(library lib, const char *name)
{
    return (any_function)GetProcAddress(lib, name);
}
static void close_library(library lib)
{
    FreeLibrary(lib);
}
#else
#include <dlfcn.h>
#define DEFAULT_LIBRARY "libvornelfocus.so.1"
typedef void *library;
typedef void (*any_function)(void);
static library open_library(const char *name)
{
    return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}
/* dlsym answers an object pointer; ISO C has no cast from it to a function
 * pointer, so its bytes are copied (as POSIX guarantees they mean one). */
static any_function find(library lib, const char *name)
{
    void *address = dlsym(lib, name);
    any_function found;
    memcpy(&found, &address, sizeof found);
    return found;
}
static void close_library(library lib)
{
    dlclose(lib);
}
#endif

/* The exports as pointer types, with the calling convention. */
typedef int(VORNELFOCUS_CALL *cal_fpal_fn)(int, const vornelfocus_image_header *);
typedef int(VORNELFOCUS_CALL *cal_f_peak_fn)(int, int, int, int, int, int, int, int, int, int);
typedef int(VORNELFOCUS_CALL *f_set_pos_fn)(int, const unsigned short *, int, int, int);
typedef int(VORNELFOCUS_CALL *f_set_pos_cal_fn)(const vornelfocus_image_header *);
typedef int(VORNELFOCUS_CALL *version_fn)(void);

/* A 48-bit image of width x height pixels in one block: the 40-byte header,
 * then red, green, blue of each pixel. Every green sample is 0, except in
 * the odd columns, which hold odd_green. */
static unsigned short *new_image(int width, int height, unsigned short odd_green)
{
    const size_t samples = (size_t)width * (size_t)height * 3;
    unsigned short *block = calloc(1, sizeof(vornelfocus_image_header) + samples * 2);
    vornelfocus_image_header *header = (vornelfocus_image_header *)block;
    unsigned short *pixels;
    size_t p;
    if (block == NULL) {
        return NULL;
    }
    header->biSize = sizeof(vornelfocus_image_header);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 48;
    pixels = block + sizeof(vornelfocus_image_header) / 2;
    for (p = 1; p < (size_t)width * (size_t)height; p += 2) {
        pixels[3 * p + 1] = odd_green;
    }
    return block;
}

static int failures = 0;

static void expect(const char *what, int got, int known)
{
    printf("%-34s %d\n", what, got);
    if (got != known) {
        fprintf(stderr, "load_by_name: %s gave %d, expected %d\n", what, got, known);
        failures++;
    }
}

int main(int argc, char **argv)
{
    const char *name = argc > 1 ? argv[1] : DEFAULT_LIBRARY;
    library lib = open_library(name);
    cal_fpal_fn cal_fpal_at;
    cal_f_peak_fn cal_f_peak_at;
    f_set_pos_fn f_set_pos_at;
    f_set_pos_cal_fn f_set_pos_cal_at;
    version_fn version_at;
    unsigned short *capture;
    unsigned short *dark;
    if (lib == NULL) {
        fprintf(stderr, "load_by_name: cannot load %s\n", name);
        return 1;
    }
    /* Each found function is cast to its own pointer type. */
    cal_fpal_at = (cal_fpal_fn)find(lib, "cal_fpal");
    cal_f_peak_at = (cal_f_peak_fn)find(lib, "cal_f_peak");
    f_set_pos_at = (f_set_pos_fn)find(lib, "f_set_pos");
    f_set_pos_cal_at = (f_set_pos_cal_fn)find(lib, "f_set_pos_cal");
    version_at = (version_fn)find(lib, "vornelfocus_version");
    if (!cal_fpal_at || !cal_f_peak_at || !f_set_pos_at || !f_set_pos_cal_at || !version_at) {
        fprintf(stderr, "load_by_name: %s lacks an export\n", name);
        close_library(lib);
        return 1;
    }
    /* A library of another major version may answer otherwise; one of a
     * later minor version answers as this header says. */
    if (version_at() / 10000 != VORNELFOCUS_VERSION_MAJOR ||
        version_at() % 10000 < VORNELFOCUS_VERSION_MINOR * 100) {
        fprintf(stderr, "load_by_name: %s is version %d, not %s or a later %d.x\n", name,
                version_at(), VORNELFOCUS_VERSION_STRING, VORNELFOCUS_VERSION_MAJOR);
        close_library(lib);
        return 1;
    }
    printf("%-34s %d\n", "vornelfocus_version()", version_at());

    /* Columns of green 0 and 1000 in turn: neighbouring column means differ
     * by 1000 samples, 10,000 tenths. */
    capture = new_image(256, 100, 1000);
    dark = new_image(256, 192, 0);
    if (capture == NULL || dark == NULL) {
        fprintf(stderr, "load_by_name: out of memory\n");
        return 1;
    }
    expect("cal_fpal(70, columns)", cal_fpal_at(70, (const vornelfocus_image_header *)capture),
           10000);
    expect("cal_f_peak(interior peak)", cal_f_peak_at(0, 10, 10, 50, 20, 90, 30, 60, 40, 20), 21);
    expect("f_set_pos_cal(dark 192 rows)", f_set_pos_cal_at((const vornelfocus_image_header *)dark),
           94);

    /* The same dark rows as a scan of two calls: 100 lines, then 92 and the
     * finish. */
    {
        const unsigned short *rows = dark + sizeof(vornelfocus_image_header) / 2;
        expect("f_set_pos(100 lines, open)", f_set_pos_at(0, rows, 3, 256, 100),
               VORNELFOCUS_SCAN_OPEN);
        expect("f_set_pos(92 lines, finish)", f_set_pos_at(1, rows + 100 * 256 * 3, 3, 256, 92),
               94);
    }
    free(capture);
    free(dark);
    close_library(lib);
    return failures == 0 ? 0 : 1;
}
