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

// Reads the file at tiff and appends its rows to the scan image. Its
// offsets and counts are trusted: the caller hands in a complete file.
// The scan image is started when new_scan is exactly 1 and the file is
// accepted; a refused file leaves it exactly as it was.
void read_tiff(unsigned char *scan_image, int new_scan, const unsigned char *tiff);

// As read_tiff, but every byte needed is checked against the file's size
// first; a file whose needed bytes lie outside it is refused.
void read_tiff_sized(unsigned char *scan_image, int new_scan, const unsigned char *tiff,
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

} // namespace vornelfocus

#endif
