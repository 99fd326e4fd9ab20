// libtiff on a file held in memory: the client procedures, and libtiff's
// messages kept instead of printed.
#ifndef VORNELFOCUS_TOOL_MEMORY_TIFF_H
#define VORNELFOCUS_TOOL_MEMORY_TIFF_H

#include <tiffio.h>

#include <memory>
#include <string>
#include <vector>

namespace vftool {

struct tiff_closer {
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

// A file held in memory, as libtiff's client procedures see it.
struct memory_file {
    const std::vector<unsigned char> *bytes;
    toff_t at;
};

// An open file held in memory, with libtiff's first error as one line.
struct memory_tiff {
    memory_file source;
    std::string error;
    std::unique_ptr<TIFF, tiff_closer> tiff;
};

// Opens file (which must outlive *out) and reads its first directory.
// Every block libtiff asks for is capped at max_alloc bytes. False, with
// out->error set when libtiff said why, when libtiff cannot read it.
bool open_memory_tiff(const std::vector<unsigned char> &file, tmsize_t max_alloc, memory_tiff *out);

// Sends libtiff's process-wide messages (those raised before a file is
// known, and those of files opened without handlers of their own) nowhere.
void silence_libtiff();

} // namespace vftool

#endif
