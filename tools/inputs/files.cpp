/*
 * Reads a whole file or the standard input into memory, up to read_cap bytes, and reports failure
 * through the return value and a read_failure. For a named file, read_file first has file_is_there
 * sort out missing names and directories, then checks a regular file's size, and only then opens
 * it. read_stream does the reading for both kinds of input and applies the cap again as the bytes
 * arrive.
 */
#include "inputs/files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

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
        // The room left is found by subtraction, which cannot wrap because bytes starts empty and
        // never grows past read_cap. A total of exactly read_cap is accepted, one byte more is
        // refused.
        if (got > read_cap - bytes->size()) {
            failure->reason = too_large;
            bytes->clear();
            bytes->shrink_to_fit();
            return false;
        }
        bytes->insert(bytes->end(), buffer, buffer + got);
    }
    // fread returns 0 at the end of the stream and on an error alike, and only ferror tells them
    // apart.
    if (std::ferror(stream)) {
        failure->reason = std::string("read error: ") + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool read_file(const std::string &path, std::vector<unsigned char> *bytes, read_failure *failure)
{
    *failure = read_failure();
    bytes->clear();
    if (path == "-") {
        // Room for the most the tool reads, taken from the system only as
        // it fills, so that growing the buffer never holds two copies.
        bytes->reserve(read_cap);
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
    // Only a regular file's st_size is its length. Pipes, devices and a file that grows after this
    // check meet the cap in read_stream.
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > read_cap) {
        failure->reason = too_large;
        return false;
    }
    const std::unique_ptr<std::FILE, file_closer> in(std::fopen(path.c_str(), "rb"));
    if (!in) {
        failure->reason = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    bytes->reserve(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : read_cap);
    return read_stream(in.get(), too_large, bytes, failure);
}

bool file_is_there(const std::string &path, read_failure *failure)
{
    *failure = read_failure();
    if (path == "-") {
        return true;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // ENOTDIR counts as missing too: in "a.tif/b", with a.tif a plain file, nothing can have
        // that name. Other errors, such as a denied permission, leave missing false.
        failure->missing = errno == ENOENT || errno == ENOTDIR;
        failure->reason = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        failure->reason = "is a directory";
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
