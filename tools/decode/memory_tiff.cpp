#include "decode/memory_tiff.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vftool {

namespace {

tmsize_t memory_read(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *file = static_cast<memory_file *>(handle);
    const toff_t total = file->bytes->size();
    // Tested before the subtraction below, which is unsigned and would wrap for a position past
    // the end.
    if (size <= 0 || file->at >= total) {
        return 0;
    }
    // A request beyond the end is cut short: at 90 in a 100-byte file, asking for 20 gives 10.
    const toff_t n = std::min<toff_t>(static_cast<toff_t>(size), total - file->at);
    std::memcpy(buffer, file->bytes->data() + file->at, static_cast<std::size_t>(n));
    file->at += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t memory_write(thandle_t, void *, tmsize_t)
{
    return 0;
}

toff_t memory_seek(thandle_t handle, toff_t offset, int whence)
{
    auto *file = static_cast<memory_file *>(handle);
    const toff_t base = whence == SEEK_CUR   ? file->at
                        : whence == SEEK_END ? static_cast<toff_t>(file->bytes->size())
                                             : 0;
    // A position past the end is accepted here; memory_read then returns 0. The sum is unsigned,
    // so a negative offset cast to toff_t still lands right by wrapping.
    file->at = base + offset;
    return file->at;
}

int memory_close(thandle_t)
{
    // Nothing to release: the bytes belong to the caller's vector.
    return 0;
}

toff_t memory_size(thandle_t handle)
{
    return static_cast<memory_file *>(handle)->bytes->size();
}

// The file is already in memory: libtiff reads it in place, as it reads a
// file mapped into memory (its unmapped path misreads some tiled files).
int memory_map(thandle_t handle, void **base, toff_t *size)
{
    auto *file = static_cast<memory_file *>(handle);
    *base = const_cast<unsigned char *>(file->bytes->data());
    *size = file->bytes->size();
    return 1;
}

void memory_unmap(thandle_t, void *, toff_t) {}

// libtiff's first error of one open file, kept instead of printed.
int keep_first_error(TIFF *, void *user_data, const char *module, const char *format, va_list args)
{
    auto *kept = static_cast<std::string *>(user_data);
    if (kept->empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        // The module is libtiff's function, or the name the file was
        // opened by ("input"), which says nothing to a reader.
        const bool named = module != nullptr && std::string(module) != "input";
        *kept = named ? std::string(module) + ": " + text : std::string(text);
        // One line, whatever libtiff wrote.
        std::replace_if(
            kept->begin(), kept->end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    }
    return 1; // handled: the process-wide handlers stay silent
}

int ignore_warning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

void ignore_global(const char *, const char *, va_list) {}

} // namespace

void silence_libtiff()
{
    TIFFSetErrorHandler(ignore_global);
    TIFFSetWarningHandler(ignore_global);
}

bool open_memory_tiff(const std::vector<unsigned char> &file, tmsize_t max_alloc, memory_tiff *out)
{
    silence_libtiff();
    out->source = memory_file{&file, 0};
    out->error.clear();
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        out->error = "no memory for libtiff's options";
        return false;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, max_alloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options, keep_first_error, &out->error);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignore_warning, nullptr);
    out->tiff.reset(TIFFClientOpenExt("input", "r", &out->source, memory_read, memory_write,
                                      memory_seek, memory_close, memory_size, memory_map,
                                      memory_unmap, options));
    // libtiff has taken over the settings by now, so the options are freed whether or not the open
    // succeeded.
    TIFFOpenOptionsFree(options);
    return out->tiff != nullptr;
}

} // namespace vftool
