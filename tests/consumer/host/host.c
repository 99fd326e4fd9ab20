/*
 * A host program that takes the installed library as any host project
 * would: the header from the install's include folder, the library through
 * the CMake package, pkg-config or the Windows import library. It checks
 * answers known from first principles, and on Windows also what the real
 * host does: load the DLL and resolve the plain export names.
 *
 * Exit status 0 when every answer is right.
 */
#include <vornelfocus.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#endif

static int failures = 0;

static void expect(const char *what, int got, int want)
{
    if (got != want) {
        printf("FAIL %s: %d, expected %d\n", what, got, want);
        failures++;
    } else {
        printf("ok   %s: %d\n", what, got);
    }
}

enum {
    width = 256,
    height = 192,
    samples = width * height * 3
};

#if defined(_WIN32)
typedef int(VORNELFOCUS_CALL *peak_function)(int, int, int, int, int, int, int, int, int, int);

/* The host resolves the exports by their plain names, undecorated. */
static void check_exports_by_name(void)
{
    static const char *const names[] = {"f_set_pos",
                                        "f_set_pos_tiff",
                                        "f_set_pos_tiff_sized",
                                        "f_set_pos_cal",
                                        "cal_fpal",
                                        "cal_f_peak",
                                        "cal_fpal_report",
                                        "cal_f_peak_report",
                                        "f_set_pos_cal_report",
                                        "f_set_pos_report",
                                        "f_set_pos_tiff_check",
                                        "f_set_pos_copy",
                                        "vornelfocus_version",
                                        "vornelfocus_code_name",
                                        "vornelfocus_code_words",
                                        "vornelfocus_measure_report"};
    HMODULE library = LoadLibraryA("vornelfocus.dll");
    size_t i;
    if (library == NULL) {
        printf("FAIL LoadLibrary(vornelfocus.dll)\n");
        failures++;
        return;
    }
    for (i = 0; i < sizeof names / sizeof names[0]; i++) {
        if (GetProcAddress(library, names[i]) == NULL) {
            printf("FAIL no export %s\n", names[i]);
            failures++;
        } else {
            printf("ok   export %s\n", names[i]);
        }
    }
    expect("no decorated export cal_f_peak@40", GetProcAddress(library, "cal_f_peak@40") == NULL,
           1);
    {
        peak_function peak = (peak_function)(void (*)(void))GetProcAddress(library, "cal_f_peak");
        if (peak != NULL) {
            expect("cal_f_peak by name", peak(0, 10, 10, 50, 20, 90, 30, 60, 40, 20), 21);
        }
    }
    FreeLibrary(library);
}

/* The DLL's version resource carries the header's version. */
static void check_version_resource(void)
{
    char path[MAX_PATH];
    DWORD ignored = 0;
    DWORD size;
    void *data;
    VS_FIXEDFILEINFO *info = NULL;
    UINT length = 0;
    HMODULE library = GetModuleHandleA("vornelfocus.dll");
    if (library == NULL || GetModuleFileNameA(library, path, sizeof path) == 0 ||
        (size = GetFileVersionInfoSizeA(path, &ignored)) == 0 || (data = malloc(size)) == NULL) {
        printf("FAIL no version resource in vornelfocus.dll\n");
        failures++;
        return;
    }
    if (GetFileVersionInfoA(path, 0, size, data) &&
        VerQueryValueA(data, "\\", (void **)&info, &length) && info != NULL) {
        expect("file version major", (int)HIWORD(info->dwFileVersionMS), VORNELFOCUS_VERSION_MAJOR);
        expect("file version minor", (int)LOWORD(info->dwFileVersionMS), VORNELFOCUS_VERSION_MINOR);
        expect("file version patch", (int)HIWORD(info->dwFileVersionLS), VORNELFOCUS_VERSION_PATCH);
    } else {
        printf("FAIL unreadable version resource\n");
        failures++;
    }
    free(data);
}
#endif

int main(void)
{
    unsigned char *image;
    unsigned short *lines;
    vornelfocus_image_header header;

#if defined(VORNELFOCUS_HOST_EXPECTED_VERSION)
    /* The package's version (CMake, pkg-config) is the header's. */
    if (strcmp(VORNELFOCUS_VERSION_STRING, VORNELFOCUS_HOST_EXPECTED_VERSION) != 0) {
        printf("FAIL header version %s, package version %s\n", VORNELFOCUS_VERSION_STRING,
               VORNELFOCUS_HOST_EXPECTED_VERSION);
        failures++;
    }
#endif

    expect("cal_f_peak", cal_f_peak(0, 10, 10, 50, 20, 90, 30, 60, 40, 20), 21);

    /* An all-dark 256 x 192 image: every band alike, the window decides. */
    image = (unsigned char *)calloc(1, sizeof header + (size_t)samples * 2);
    lines = (unsigned short *)calloc((size_t)samples, sizeof *lines);
    if (image == NULL || lines == NULL) {
        printf("FAIL out of memory\n");
        return 1;
    }
    memset(&header, 0, sizeof header);
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 48;
    memcpy(image, &header, sizeof header);
    expect("f_set_pos_cal", f_set_pos_cal((const vornelfocus_image_header *)(const void *)image),
           94);
    expect("cal_fpal", cal_fpal(70, (const vornelfocus_image_header *)(const void *)image), 0);

    /* The same image as raw lines over a scan of two calls. */
    expect("f_set_pos open", f_set_pos(0, lines, 3, width, height / 2), 0);
    expect("f_set_pos finish", f_set_pos(1, lines + samples / 2, 3, width, height / 2), 94);

    /* The reports: a dark image is doubtful, and so is the scan of it. */
    {
        static const int settings[5] = {0, 10, 20, 30, 40};
        static const int values[5] = {10, 50, 90, 60, 20};
        vornelfocus_sweep_report sweep;
        vornelfocus_scan_report scan;
        memset(&sweep, 0, sizeof sweep);
        sweep.size = (int)sizeof sweep;
        expect("cal_f_peak_report", cal_f_peak_report(5, settings, values, NULL, &sweep), 21);
        expect("cal_f_peak_report verdict", sweep.verdict, VORNELFOCUS_VERDICT_CLEAR);
        memset(&scan, 0, sizeof scan);
        scan.size = (int)sizeof scan;
        expect("f_set_pos_report", f_set_pos_report(&scan), 94);
        expect("f_set_pos_report rows", scan.rows_stored, height);
        expect("f_set_pos_report verdict", scan.verdict, VORNELFOCUS_VERDICT_DOUBTFUL);
    }

#if defined(_WIN32)
    check_exports_by_name();
    check_version_resource();
#endif

    free(lines);
    free(image);
    return failures == 0 ? 0 : 1;
}
