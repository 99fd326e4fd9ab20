// A host linked against the library at build time: on Windows through the
// import library, with the header's __declspec(dllimport) __stdcall
// declarations, so every call goes through the decorated import
// (f_set_pos@20) to the plain export.
//
//   host_linked [rounds]
#include "host_checks.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Direct calls of the imported functions.
struct linked_api {
    // Each member has the name of the export it calls, so the leading :: is needed: without it the
    // name would find the member itself and the call would recurse without end. The names match
    // the pointer fields of loaded_api in host_loader.cpp, which lets run_rounds write
    // api.f_set_pos(...) for either type.
    static int f_set_pos(int finish, const unsigned short *lines, int samples, int width, int count)
    {
        return ::f_set_pos(finish, lines, samples, width, count);
    }
    static int f_set_pos_tiff(int finish, const void *tiff)
    {
        return ::f_set_pos_tiff(finish, tiff);
    }
    static int f_set_pos_tiff_sized(int finish, const void *tiff, unsigned int size)
    {
        return ::f_set_pos_tiff_sized(finish, tiff, size);
    }
    static int f_set_pos_cal(const vornelfocus_image_header *image)
    {
        return ::f_set_pos_cal(image);
    }
    static int cal_fpal(int span_level, const vornelfocus_image_header *image)
    {
        return ::cal_fpal(span_level, image);
    }
    static int cal_f_peak(int p1, int v1, int p2, int v2, int p3, int v3, int p4, int v4, int p5,
                          int v5)
    {
        return ::cal_f_peak(p1, v1, p2, v2, p3, v3, p4, v4, p5, v5);
    }
    static int cal_fpal_report(int span_level, const vornelfocus_image_header *image,
                               vornelfocus_capture_report *report)
    {
        return ::cal_fpal_report(span_level, image, report);
    }
    // The argument order here must follow the header exactly: settings and values are both const
    // int pointers, so swapping them would still compile and would show up as wrong answers alone.
    static int cal_f_peak_report(int count, const int *settings, const int *values,
                                 const vornelfocus_capture_report *captures,
                                 vornelfocus_sweep_report *report)
    {
        return ::cal_f_peak_report(count, settings, values, captures, report);
    }
    static int f_set_pos_cal_report(const vornelfocus_image_header *image,
                                    vornelfocus_scan_report *report)
    {
        return ::f_set_pos_cal_report(image, report);
    }
    static int f_set_pos_report(vornelfocus_scan_report *report)
    {
        return ::f_set_pos_report(report);
    }
    static int f_set_pos_tiff_check(const void *tiff, unsigned int size,
                                    vornelfocus_tiff_report *report)
    {
        return ::f_set_pos_tiff_check(tiff, size, report);
    }
    static int f_set_pos_copy(vornelfocus_image_header *image, unsigned int size)
    {
        return ::f_set_pos_copy(image, size);
    }
    static int vornelfocus_version() { return ::vornelfocus_version(); }
    static const char *vornelfocus_code_name(int kind, int code)
    {
        return ::vornelfocus_code_name(kind, code);
    }
    static const char *vornelfocus_code_words(int kind, int code)
    {
        return ::vornelfocus_code_words(kind, code);
    }
    // loaded_api in host_loader.cpp has no autofocus members, so code shared by both types can use
    // these five functions only where it first makes sure that the type has them.
    static int vornelfocus_autofocus_begin(const vornelfocus_autofocus_plan *plan,
                                           vornelfocus_autofocus **run)
    {
        return ::vornelfocus_autofocus_begin(plan, run);
    }
    static int vornelfocus_autofocus_next(vornelfocus_autofocus *run,
                                          vornelfocus_autofocus_step *step)
    {
        return ::vornelfocus_autofocus_next(run, step);
    }
    static int vornelfocus_autofocus_feed(vornelfocus_autofocus *run, int setting,
                                          const vornelfocus_image_header *image)
    {
        return ::vornelfocus_autofocus_feed(run, setting, image);
    }
    static int vornelfocus_autofocus_report(vornelfocus_autofocus *run,
                                            vornelfocus_sweep_report *report)
    {
        return ::vornelfocus_autofocus_report(run, report);
    }
    // The one member without a result: it ends the run that vornelfocus_autofocus_begin handed out
    // through its second argument, so next, feed and report must come before it.
    static void vornelfocus_autofocus_end(vornelfocus_autofocus *run)
    {
        ::vornelfocus_autofocus_end(run);
    }
    static int vornelfocus_measure_report(int measure, int span_level,
                                          const vornelfocus_image_header *image,
                                          const vornelfocus_region *region,
                                          vornelfocus_capture_report *report)
    {
        return ::vornelfocus_measure_report(measure, span_level, image, region, report);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Without an argument 2000 rounds are run. atoi gives 0 for text that does not start with a
    // number, so such an argument asks for 0 rounds and not for the default.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    // The tally is handed to run_rounds by name and read again afterwards, so its counts of calls
    // and failures cover all the rounds together.
    host::tally t{"host_linked"};
    // Built once and const, so that every round is given the same pictures and files, and the cost
    // of making them is not repeated.
    const host::inputs in;
    host::run_rounds(linked_api{}, in, rounds, t);
    std::printf("host_linked: %lld calls, %d wrong answers\n", t.calls, t.failures);
    // The exit status depends on the failures alone; the number of calls is just printed.
    return t.failures == 0 ? 0 : 1;
}
