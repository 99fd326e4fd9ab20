#include "measure/reader_form.h"

#include "decode/tiff_form.h"
#include "inputs/files.h"

#include <cstdint>
#include <cstring>

namespace vftool {

namespace {

// A file refused for rows outside it, whose form libtiff finds nothing
// wrong with: its header claims more pixels than the file holds, or
// nothing can be said.
std::string claim_cause(const std::vector<unsigned char> &file, const vornelfocus_tiff_report &tiff)
{
    if (tiff.width < 1 || tiff.height < 1) {
        return std::string();
    }
    const std::uint64_t claimed =
        6ull * static_cast<std::uint64_t>(tiff.width) * static_cast<std::uint64_t>(tiff.height);
    if (claimed <= file.size()) {
        return std::string();
    }
    return "the header claims " + std::to_string(tiff.width) + " x " + std::to_string(tiff.height) +
           " pixels, " + std::to_string(claimed) + " bytes, more than the " +
           std::to_string(file.size()) + "-byte file holds";
}

} // namespace

vornelfocus_tiff_report check_tiff(const std::vector<unsigned char> &file)
{
    vornelfocus_tiff_report tiff{};
    tiff.size = sizeof tiff;
    // Clamped rather than just cast: a cast alone would turn 4294967297 bytes into a length of 1.
    const auto size = file.size() > 0xffffffffu ? 0xffffffffu : static_cast<unsigned>(file.size());
    f_set_pos_tiff_check(file_bytes(file), size, &tiff);
    return tiff;
}

std::string refusal_message(const vornelfocus_tiff_report &tiff)
{
    std::string text(tiff.message, strnlen(tiff.message, sizeof tiff.message));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

std::string refusal_cause(const std::string &form, const std::vector<unsigned char> &file,
                          const vornelfocus_tiff_report &tiff)
{
    // The code says that the file's form is one the reader does not take,
    // not which form (the compression's name, the byte order, tiles, the
    // samples a pixel the file declares): libtiff names it.
    if (file.empty()) {
        return "the file is empty";
    }
    if (!form.empty() || tiff.refusal != VORNELFOCUS_TIFF_OUTSIDE) {
        return form;
    }
    // Rows outside a file of a form the reader takes: the record's figures
    // say what the header claims.
    return claim_cause(file, tiff);
}

std::string refusal_cause(const std::vector<unsigned char> &file,
                          const vornelfocus_tiff_report &tiff)
{
    return refusal_cause(tiff_form_cause(file), file, tiff);
}

std::string reader_failure_cause(const std::string &form, const std::vector<unsigned char> &file,
                                 const vornelfocus_tiff_report &tiff)
{
    if (tiff.refusal != VORNELFOCUS_TIFF_ACCEPTED) {
        return refusal_cause(form, file, tiff);
    }
    // Accepted: without rows nothing is to be said; rows that run past the
    // end of the file may be of another form than the reader takes.
    return tiff.width < 1 || tiff.height < 1 ? std::string() : form;
}

bool load_reader_form(const std::vector<unsigned char> &file, image48 *image,
                      vornelfocus_tiff_report *tiff, input_error *error)
{
    *tiff = check_tiff(file);
    if (tiff->refusal != VORNELFOCUS_TIFF_ACCEPTED) {
        error->message = refusal_message(*tiff);
        error->refused = true;
        return false;
    }
    const int width = tiff->width, length = tiff->height;
    if (length < 1 || width < 1) {
        error->message = "the file holds no pixel rows";
        return false;
    }
    // The reader has checked the rows a scan would take (768 at most); the
    // tool takes them all.
    const std::uint64_t bytes =
        6ull * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(length);
    const std::uint64_t offset = tiff->first_row_offset;
    if (offset > file.size() || bytes > file.size() - offset) {
        error->message = "the file ends inside its pixel rows (" + std::to_string(length) +
                         " rows of " + std::to_string(width) +
                         " pixels of 6 bytes; an 8-bit file is one)";
        return false;
    }
    *image = make_image48(width, length);
    std::memcpy(image->bytes.data() + image48_header_size, file.data() + offset,
                static_cast<std::size_t>(bytes));
    return true;
}

} // namespace vftool
