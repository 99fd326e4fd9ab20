#include "measure/capture.h"

#include "decode/decode_capture.h"
#include "decode/tiff_decode.h"
#include "inputs/files.h"
#include "measure/reader_form.h"
#include "output/wording.h"

#include <algorithm>
#include <utility>

namespace vftool {

// A decoded pixel can take four 16-bit samples, 8 bytes, in an uncompressed file. Raising
// decode_pixel_cap without read_cap would have files refused for their size before the decoder saw
// them.
static_assert(read_cap >= 8 * decode_pixel_cap, "the tool reads every file it may decode");

// These words end up in the JSON, so changing one changes what scripts reading it have to match.
const char *const kind_missing = "missing";
const char *const kind_unreadable = "unreadable";
const char *const kind_refused = "refused";
const char *const kind_region = "region";
const char *const kind_too_narrow = "too_narrow";
const char *const kind_no_memory = "no_memory";

namespace {

std::string region_text(const region &g)
{
    return std::to_string(g.x) + "," + std::to_string(g.y) + "," + std::to_string(g.w) + "," +
           std::to_string(g.h);
}

// The rows cal_fpal reads of the image (of the region, with --roi); 0
// for all of them (a thumbnail is taken of the whole image).
int rows_measured(const capture_options &options, bool whole)
{
    if (whole) {
        return 0;
    }
    const long long rows = options.roi.set
                               ? static_cast<long long>(options.roi.y) +
                                     std::min<long long>(options.roi.h, VORNELFOCUS_MEASURED_ROWS)
                               : VORNELFOCUS_MEASURED_ROWS;
    return rows > 0x7fffffff ? 0 : static_cast<int>(rows);
}

// With form, what libtiff's open of a TIFF file found in its form that the
// library's reader does not take: a refusal is explained from it.
bool decode_image(const std::vector<unsigned char> &file, const capture_options &options,
                  bool whole, image48 *image, decode_error *failure, std::string *form = nullptr)
{
    return decode_capture(file, image, failure, rows_measured(options, whole), form);
}

// The reader alone (--library-reader): its refusal, and --decode as the
// remedy only where the decoders do read the file.
bool load_with_reader(const std::vector<unsigned char> &file, const capture_options &options,
                      bool whole, capture_measurement *m, image48 *image)
{
    input_error failure;
    if (load_reader_form(file, image, &m->tiff, &failure)) {
        return true;
    }
    image48 decoded;
    decode_error ignored;
    std::string form;
    const bool decodes = decode_image(file, options, whole, &decoded, &ignored, &form);
    failure.cause = reader_failure_cause(form, file, m->tiff);
    m->cause = failure.cause;
    m->kind = failure.refused ? kind_refused : kind_unreadable;
    m->error = failure.refused ? "refused by the reader: " + failure.message : failure.message;
    std::string notes = failure.cause;
    if (decodes) {
        notes += notes.empty() ? "" : "; ";
        notes += "the tool's decoders read it without --library-reader";
    }
    if (!notes.empty()) {
        m->error += " (" + notes + ")";
    }
    return false;
}

// The image the file holds, or why there is none: by the library's reader
// where it takes the file as it is, by the decoders otherwise (only the
// rows the measure reads where the format lets them be read alone).
bool load_image(const std::vector<unsigned char> &file, const capture_options &options, bool whole,
                capture_measurement *m, image48 *image)
{
    if (options.library_reader) {
        return load_with_reader(file, options, whole, m, image);
    }
    decode_error fault;
    if (options.decode) {
        m->decoded = true;
        if (decode_image(file, options, whole, image, &fault)) {
            return true;
        }
        m->kind = kind_unreadable; // whatever the decode_fault: the capture cannot be read
        m->error = fault.cause;
        return false;
    }
    input_error failure;
    const bool accepted = load_reader_form(file, image, &m->tiff, &failure);
    // A file the reader takes with fewer or more than three samples a
    // pixel, or samples of other than 16 bits, would be measured with
    // samples of neighbouring pixels mixed: the decoders read it as it is.
    constexpr unsigned int misread = VORNELFOCUS_WARN_SAMPLES | VORNELFOCUS_WARN_BITS;
    if (accepted && (m->tiff.warnings & misread) == 0) {
        return true;
    }
    image48 decoded;
    std::string form;
    if (decode_image(file, options, whole, &decoded, &fault, &form)) {
        *image = std::move(decoded);
        m->decoded = true;
        m->reader_refused = !accepted;
        return true;
    }
    if (accepted) {
        return true; // as the reader takes it, with its warnings
    }
    *image = image48();
    m->kind = kind_unreadable;
    m->error = fault.cause;
    failure.cause = reader_failure_cause(form, file, m->tiff);
    // (A header claiming more than the file holds is said once, by the
    // decoders.)
    if (failure.refused && fault.kind == decode_fault::unreadable && !failure.cause.empty()) {
        // Why the library's reader does not take it either, where it says.
        m->cause = failure.cause;
        m->error += " (" + failure.cause + ")";
    }
    return false;
}

} // namespace

std::string too_narrow_message(int width, bool region)
{
    return std::string(region ? "the region" : "the image") + " is " + counted(width, "pixel") +
           " wide, narrower than the " + std::to_string(VORNELFOCUS_NARROWEST_IMAGE) +
           " the focus value needs (result " + std::to_string(VORNELFOCUS_TOO_SMALL) + ")";
}

std::string no_memory_message()
{
    return "the library could not get memory for its working buffer (result " +
           std::to_string(VORNELFOCUS_NO_MEMORY) + ")";
}

capture_measurement measure_capture(const std::string &path, const capture_options &options,
                                    const std::function<void(const image48 &)> &look)
{
    capture_measurement m;
    m.file = path;
    m.roi = options.roi;
    image48 image;
    {
        // The file's bytes live only until the image is made.
        std::vector<unsigned char> file;
        read_failure failure;
        if (!read_file(path, &file, &failure)) {
            m.kind = failure.missing ? kind_missing : kind_unreadable;
            m.error = failure.reason;
            return m;
        }
        m.images = tiff_image_count(file);
        if (!load_image(file, options, static_cast<bool>(look), &m, &image)) {
            return m;
        }
    }
    m.image_width = image.width;
    m.image_height = image.height;
    if (look) {
        look(image);
    }
    if (options.roi.set) {
        const region &g = options.roi;
        if (static_cast<long long>(g.x) + g.w > image.width ||
            static_cast<long long>(g.y) + g.h > image.height) {
            m.kind = kind_region;
            m.error = "the region " + region_text(g) + " does not lie inside the image of " +
                      std::to_string(image.width) + " x " + std::to_string(image.height) +
                      " pixels";
            return m;
        }
        image = crop_image48(image, g.x, g.y, g.w, g.h);
    }
    m.report.size = sizeof m.report;
    const int result = cal_fpal_report(options.span, image.header(), &m.report);
    if (result == VORNELFOCUS_TOO_SMALL) {
        m.kind = kind_too_narrow;
        m.error = too_narrow_message(image.width, options.roi.set);
        return m;
    }
    if (result == VORNELFOCUS_NO_MEMORY) {
        m.kind = kind_no_memory;
        m.error = no_memory_message();
        return m;
    }
    m.ok = true;
    m.value = result;
    return m;
}

} // namespace vftool
