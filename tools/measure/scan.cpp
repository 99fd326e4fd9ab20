#include "measure/scan.h"

#include "inputs/files.h"
#include "inputs/raw_lines.h"
#include "measure/reader_form.h"

#include <algorithm>

namespace vftool {

namespace {

// A PNG or JPEG file is no TIFF file at all to the reader: what to do
// instead, where the reader's own message only says it is not TIFF.
std::string other_format(const std::vector<unsigned char> &bytes)
{
    const char *kind = nullptr;
    if (bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' &&
        bytes[3] == 'G') {
        kind = "a PNG file";
    } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        kind = "a JPEG file";
    }
    return kind == nullptr
               ? std::string()
               : std::string(kind) + ": a scan is fed TIFF files as a host feeds them, 16-bit "
                                     "RGB and uncompressed, or raw lines with --raw";
}

// Rows the open scan holds now.
int open_rows()
{
    vornelfocus_scan_report report{};
    report.size = sizeof report;
    f_set_pos_report(&report);
    return report.scan_open != 0 ? report.open_rows : 0;
}

// Ends an open scan without using it: the state is the process's, and
// must not leak into the next scan.
void abandon_scan()
{
    f_set_pos(1, nullptr, 3, 0, 0);
}

void note_rows(scan_file *file, int before)
{
    file->rows_before = before;
    file->rows_after = open_rows();
    const int stored = file->rows_after - file->rows_before;
    file->not_read = file->rows_offered > 0 && stored == 0;
    file->partly_read = stored > 0 && stored < file->rows_offered;
}

// Copies the open scan's rows, finishes it and takes its report.
void finish_scan(scan_run *run)
{
    const int needed = f_set_pos_copy(nullptr, 0);
    if (needed > 0) {
        run->image.assign(static_cast<std::size_t>(needed), 0);
        f_set_pos_copy(reinterpret_cast<vornelfocus_image_header *>(run->image.data()),
                       static_cast<unsigned int>(run->image.size()));
    }
    // The finish carries no lines, so the copy holds every row it scores.
    run->result = f_set_pos(1, nullptr, 3, 0, 0);
    run->report.size = sizeof run->report;
    f_set_pos_report(&run->report);
}

// Feeds one file read whole; false with *error when it cannot be.
bool feed_file(const std::vector<unsigned char> &bytes, const scan_form &form, scan_file *file,
               std::string *error)
{
    const int before = open_rows();
    int answer = 0;
    if (form.raw_width > 0) {
        if (!count_raw_lines(bytes.size(), form.raw_width, form.samples, &file->rows_offered,
                             error)) {
            *error = file->name + ": " + *error;
            return false;
        }
        answer = f_set_pos(0, reinterpret_cast<const unsigned short *>(file_bytes(bytes)),
                           form.samples, form.raw_width, file->rows_offered);
    } else {
        file->is_tiff = true;
        file->tiff = check_tiff(bytes);
        if (file->tiff.refusal != VORNELFOCUS_TIFF_ACCEPTED) {
            // Fed, it would only be refused, with the reader's message on
            // the standard error stream: the tool says it, with the name.
            file->refused = true;
            file->refusal = refusal_message(file->tiff);
            file->cause = refusal_cause(bytes, file->tiff);
            if (file->cause.empty()) {
                file->cause = other_format(bytes);
            }
            file->rows_before = file->rows_after = before;
            return true;
        }
        file->rows_offered = file->tiff.height;
        answer =
            f_set_pos_tiff_sized(0, file_bytes(bytes), static_cast<unsigned int>(bytes.size()));
    }
    if (answer == VORNELFOCUS_NO_MEMORY) {
        *error = "the library could not get memory for the scan image (result -1)";
        return false;
    }
    note_rows(file, before);
    return true;
}

} // namespace

bool run_scan(const std::vector<std::string> &names, const scan_form &form, scan_run *run,
              std::string *error)
{
    *run = scan_run();
    read_failure failure;
    for (const std::string &name : names) {
        if (!file_is_there(name, &failure)) {
            *error = name + ": " + failure.reason;
            return false;
        }
    }
    for (const std::string &name : names) {
        scan_file file;
        file.name = name;
        std::vector<unsigned char> bytes;
        if (!read_file(name, &bytes, &failure)) {
            *error = name + ": " + failure.reason;
            abandon_scan();
            return false;
        }
        if (bytes.size() > 0xffffffffu) {
            *error = name + ": larger than 4 GiB, which the reader cannot take";
            abandon_scan();
            return false;
        }
        if (!feed_file(bytes, form, &file, error)) {
            abandon_scan();
            return false;
        }
        run->files.push_back(file);
    }
    finish_scan(run);
    return true;
}

bool run_line_scan(const std::vector<line_piece> &pieces, scan_run *run, std::string *error)
{
    *run = scan_run();
    for (const line_piece &piece : pieces) {
        scan_file file;
        file.name = piece.name;
        file.rows_offered = piece.line_count;
        const int before = open_rows();
        if (f_set_pos(0, piece.lines, piece.samples, piece.width, piece.line_count) ==
            VORNELFOCUS_NO_MEMORY) {
            *error = "the library could not get memory for the scan image (result -1)";
            return false;
        }
        note_rows(&file, before);
        run->files.push_back(file);
    }
    finish_scan(run);
    return true;
}

} // namespace vftool
