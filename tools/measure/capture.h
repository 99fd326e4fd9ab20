// One capture measured through the library's report function: the file
// read, taken in the reader's form (or decoded), cut to its region, and
// handed to cal_fpal_report. Nothing here writes anything.
#ifndef VORNELFOCUS_TOOL_MEASURE_CAPTURE_H
#define VORNELFOCUS_TOOL_MEASURE_CAPTURE_H

#include "decode/image48.h"
#include "vornelfocus.h"

#include <functional>
#include <string>

namespace vftool {

// A part of the image to measure instead of all of it.
struct region {
    bool set = false;
    int x = 0, y = 0, w = 0, h = 0;
};

struct capture_options {
    int span = 0; // handed to cal_fpal
    // How the file is read. By default the library's reader takes the file
    // where it takes it as it is (three 16-bit samples a pixel), and the
    // tool's decoders read every other file. decode: the decoders alone;
    // library_reader: the reader alone, to check what the library accepts.
    bool decode = false;
    bool library_reader = false;
    region roi;
};

// Kinds of failure, as the JSON names them.
extern const char *const kind_missing;    // no file of that name
extern const char *const kind_unreadable; // there, but not to be read or decoded
extern const char *const kind_refused;    // the library's reader refuses it
extern const char *const kind_region;     // the region does not lie inside the image
extern const char *const kind_too_narrow; // cal_fpal answers -10
extern const char *const kind_no_memory;  // cal_fpal answers -1

struct capture_measurement {
    std::string file;
    bool ok = false;     // measured: report holds cal_fpal_report's figures
    int value = 0;       // cal_fpal's result when ok
    std::string error;   // one line, without the file's name
    std::string kind;    // of error
    std::string cause;   // of a refusal, in plain words
    int image_width = 0; // the whole image, before any region
    int image_height = 0;
    region roi;                          // the region measured, when set
    int images = 0;                      // the images a TIFF file holds (its first is measured)
    bool decoded = false;                // read through the tool's decoders
    bool reader_refused = false;         // the reader refused it (the decoders read it)
    vornelfocus_tiff_report tiff{};      // the reader's view of the file, when not decoded
    vornelfocus_capture_report report{}; // the library's, when ok
};

// The two failures of cal_fpal in words: "the image is 200 pixels wide,
// narrower than the 256 ..." (region: the part measured is a region of it,
// --roi), and no memory for its working buffer.
std::string too_narrow_message(int width, bool region);
std::string no_memory_message();

// look, when given, sees the whole image once it is read (a picture's
// thumbnail is taken there: the image itself is not kept).
capture_measurement measure_capture(const std::string &path, const capture_options &options,
                                    const std::function<void(const image48 &)> &look = {});

} // namespace vftool

#endif
