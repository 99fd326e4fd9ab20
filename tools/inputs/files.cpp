#include "inputs/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <sys/stat.h>

namespace vftool {

namespace {

struct file_closer {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// Reads stream in blocks, up to read_cap: a device or a pipe has no size
// to check beforehand.
bool read_stream(std::FILE *stream, const std::string &too_large, std::vector<unsigned char> *bytes,
                 read_failure *failure)
{
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        if (got > read_cap - bytes->size()) {
            failure->reason = too_large;
            bytes->clear();
            bytes->shrink_to_fit();
            return false;
        }
        // The buffer grows as the stream fills it (doubling, never past
        // the cap), so that a short stream costs its own size only.
        if (bytes->size() + got > bytes->capacity()) {
            bytes->reserve(
                std::min(read_cap, std::max(bytes->capacity() * 2, bytes->size() + got)));
        }
        bytes->insert(bytes->end(), buffer, buffer + got);
    }
    if (std::ferror(stream)) {
        failure->reason = std::string("read error: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool read_whole(const std::string &path, std::vector<unsigned char> *bytes, read_failure *failure)
{
    if (path == "-") {
        return read_stream(stdin,
                           "the standard input runs on past the " + std::to_string(read_cap) +
                               " bytes this tool reads",
                           bytes, failure);
    }
    struct stat info {};
    if (!file_is_there(path, failure) || stat(path.c_str(), &info) != 0) {
        return false;
    }
    const std::string too_large =
        "larger than the " + std::to_string(read_cap) + " bytes this tool reads";
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > read_cap) {
        failure->reason = too_large;
        return false;
    }
    const std::unique_ptr<std::FILE, file_closer> in(std::fopen(path.c_str(), "rb"));
    if (!in) {
        failure->reason = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    if (S_ISREG(info.st_mode)) {
        bytes->reserve(static_cast<std::size_t>(info.st_size));
    }
    return read_stream(in.get(), too_large, bytes, failure);
}

// Whether path names the file the standard input is (/dev/stdin, or the
// FIFO the shell opened for it).
bool is_standard_input(const struct stat &info)
{
#ifdef _WIN32
    (void)info;
    return false; // its files have no numbers to compare
#else
    struct stat in {};
    return fstat(0, &in) == 0 && in.st_dev == info.st_dev && in.st_ino == info.st_ino;
#endif
}

} // namespace

bool read_file(const std::string &path, std::vector<unsigned char> *bytes, read_failure *failure)
{
    *failure = read_failure();
    bytes->clear();
    // However large the input, running short of memory is one line: the
    // system may refuse the buffer well before the cap (a limit on the
    // address space, a 32-bit process).
    try {
        return read_whole(path, bytes, failure);
    } catch (const std::bad_alloc &) {
        const std::size_t had = bytes->size();
        bytes->clear();
        bytes->shrink_to_fit();
        failure->missing = false;
        failure->reason = "not enough memory to read it (" + std::to_string(had) +
                          " bytes read when the system refused more)";
        return false;
    }
}

namespace {

// The shell's words for a folder's TIFF files, as the user gave the folder.
std::string folder_files(std::string folder)
{
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) {
        folder.pop_back();
    }
    return folder + "/*.tif";
}

} // namespace

bool file_is_there(const std::string &path, read_failure *failure)
{
    *failure = read_failure();
    if (path == "-") {
        return true;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        failure->missing = errno == ENOENT || errno == ENOTDIR;
        failure->reason = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        // value and scan take files; a newcomer's first try is often the
        // folder the captures are in.
        failure->reason = "is a directory: name the captures in it (" + folder_files(path) +
                          "); sweep and autofocus take a folder";
        return false;
    }
    // A FIFO or a device could block or run on forever: read only when it
    // is the standard input itself.
    if (!S_ISREG(info.st_mode) && !is_standard_input(info)) {
        failure->reason = "is not a regular file (a FIFO or a device is read only as the "
                          "standard input, -)";
        return false;
    }
    return true;
}

const unsigned char *file_bytes(const std::vector<unsigned char> &file)
{
    // data() of an empty vector may be null. The byte is static so that the pointer outlives the
    // call, and the size to go with it is still 0.
    static const unsigned char nothing = 0;
    return file.empty() ? &nothing : file.data();
}

} // namespace vftool
