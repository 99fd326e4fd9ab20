// The TIFF input of the position scan: reads the first directory of a TIFF
// file held in memory, refuses with one line on the standard error stream
// every file whose form it does not accept, and appends the image's rows to
// the scan image.
#ifndef VORNELFOCUS_TIFF_READ_H
#define VORNELFOCUS_TIFF_READ_H

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

// The description of one file, as the directory gives it.
struct tiff_info {
    std::int32_t samples_per_pixel; // the count of BitsPerSample
    std::int32_t bits_per_sample;   // its first value
    std::int32_t image_width;
    std::int32_t image_length;
};

// A new record from the heap, every field 0; null when the heap refuses.
tiff_info *new_tiff_info();

// Bytes of one value of TIFF field type type (1 to 12), else 0.
std::int32_t tiff_type_size(std::uint16_t type);

// What reading one file did: its refusal (VORNELFOCUS_TIFF_ACCEPTED, or the
// code of the message written), the rows it offered and the rows stored.
// skipped: the heap refused the reader's record, and the file was passed
// over without a word.
struct tiff_read_result {
    int refusal;
    std::int32_t rows_offered;
    std::int32_t rows_stored;
    bool skipped;
};

// Reads the file at tiff and appends its rows to the scan image. Its
// offsets and counts are trusted: the caller hands in a complete file.
// The scan image is started when new_scan is exactly 1 and the file is
// accepted; a refused file leaves it exactly as it was.
tiff_read_result read_tiff(unsigned char *scan_image, int new_scan, const unsigned char *tiff);

// As read_tiff, but every byte needed is checked against the file's size
// first; a file whose needed bytes lie outside it is refused.
tiff_read_result read_tiff_sized(unsigned char *scan_image, int new_scan, const unsigned char *tiff,
                                 std::size_t size);

// Where an accepted file keeps its pixels, as the directory says.
struct tiff_layout {
    tiff_info info;
    bool has_strip;             // StripOffsets gave a first offset
    std::uint32_t strip_offset; // the first strip's, when has_strip
};

// Reads the directory of a file of size bytes exactly as read_tiff_sized
// does, touching no scan: true when the reader accepts the directory, with
// *layout filled in; a refusal writes its message as read_tiff would. The
// rows themselves are not looked at: whether they lie inside the file, and
// the refusals of a file with rows but no StripOffsets or no width, are the
// caller's to check. This is the one place outside the scan where a
// directory is read (the tool asks it where an accepted file's pixels are).
bool describe_tiff(const unsigned char *tiff, std::size_t size, tiff_layout *layout);

// The quiet reading of a file of size bytes as read_tiff_sized reads it
// into an empty scan: the refusal it would make (every one, also those of
// the rows), the number its message carries, the directory's description
// and the rows it would store, and where the rows begin in the file (the
// first strip's offset; 0 when refused or when the directory gives none).
// Writes nothing, asks no heap, touches no scan.
struct tiff_check_result {
    int refusal;
    int refusal_value;
    tiff_info info;
    std::int32_t rows;
    std::uint32_t first_row_offset;
};
tiff_check_result check_tiff(const unsigned char *tiff, std::size_t size);

// The message a refusal writes, formatted with value where it carries a
// number, into text (always terminated, cut at capacity); "" for
// VORNELFOCUS_TIFF_ACCEPTED.
void tiff_refusal_message(int refusal, int value, char *text, std::size_t capacity);

} // namespace vornelfocus

#endif
